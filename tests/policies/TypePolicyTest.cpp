// TypePolicyTest.cpp - TypePolicy over real Tessel types: the element
// sequence and its two text forms.
#include "policies/TypePolicy.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/policies/ShapesFixture.hpp"

namespace {

using shapes_test::Collect;
using shapes_test::Printed;
using TypeData = TypePolicy::TypeData;
using Kind = TypePolicy::TypeType;

// Runs TypePolicy over `body` and hands back one owned record per reported type. The markup needs
// no wrapper here, because a type element can stand directly in the unit.
std::vector<std::unique_ptr<TypeData>> CollectTypes(const std::string& body) {
  return Collect<TypePolicy, TypeData>(body);
}

// Reduces a record to its kinds in sequence order. Payload addresses differ from run to run and
// are left to the payload test.
std::vector<Kind> KindsOf(const TypeData& data) {
  std::vector<Kind> kinds;
  for (const auto& element : data.elements) kinds.push_back(element.second);
  return kinds;
}

// A row expects two texts because the forms treat names differently: `printed` has the full name
// with its operators, arguments and indices, while `text` has only the parts of the name joined by
// spaces.
struct TypeCase {
  const char* what;
  const char* markup;  // one type element, as it stands in a unit
  std::vector<Kind> kinds;
  // Expected from Printed(), for example "std::vector<int *> &" where ToString() gives "std vector
  // &".
  const char* printed;
  const char* text;  // ToString()
};

// One space separates neighbouring elements in both forms, and an unresolved modifier adds no text
// but still gets its separator. That is why ^ after int gives "int " and ^ before int gives "
// int". Text that belongs to no element, such as the word struct before S, appears in neither
// form.
const TypeCase kTypeCases[] = {
    {"simple", "<type><name>int</name></type>", {Kind::Name}, "int", "int"},
    {"pointer",
     "<type><name>int</name> <modifier>*</modifier></type>",
     {Kind::Name, Kind::Pointer},
     "int *",
     "int *"},
    {"const std::string &",
     "<type><specifier>const</specifier> <name><name>std</name><operator>::</operator>"
     "<name>string</name></name> <modifier>&amp;</modifier></type>",
     {Kind::Specifier, Kind::Name, Kind::Reference},
     "const std::string &",
     "const std string &"},
    // "&&" reaches the policy as two runs of text, one per entity reference.
    {"rvalue reference",
     "<type><name>T</name> <modifier>&amp;&amp;</modifier></type>",
     {Kind::Name, Kind::RvalueReference},
     "T &&",
     "T &&"},
    {"two names in a row",
     "<type><name>unsigned</name> <name>long</name></type>",
     {Kind::Name, Kind::Name},
     "unsigned long",
     "unsigned long"},
    {"unresolved modifier",
     "<type><name>int</name> <modifier>^</modifier></type>",
     {Kind::Name, Kind::Modifier},
     "int ",
     "int "},
    {"unresolved modifier first",
     "<type><modifier>^</modifier><name>int</name></type>",
     {Kind::Modifier, Kind::Name},
     " int",
     " int"},
    {"two specifiers",
     "<type><specifier>static</specifier> <specifier>const</specifier> "
     "<name>int</name></type>",
     {Kind::Specifier, Kind::Specifier, Kind::Name},
     "static const int",
     "static const int"},
    // A specifier takes every run inside it, nested elements included.
    {"specifier with nested elements",
     "<type><specifier>alignas(<expr><literal type=\"number\">8</literal></expr>)</specifier> "
     "<name>int</name></type>",
     {Kind::Specifier, Kind::Name},
     "alignas(8) int",
     "alignas(8) int"},
    // Text between the type's children belongs to no element.
    {"text between children",
     "<type>struct <name>S</name> <modifier>*</modifier></type>",
     {Kind::Name, Kind::Pointer},
     "S *",
     "S *"},
    {"type of a later declarator",
     "<type ref=\"prev\"><modifier>*</modifier></type>",
     {Kind::Pointer},
     "*",
     "*"},
    // Names, modifiers and specifiers below the direct children belong to
    // the name's record.
    {"modifier inside a template argument",
     "<type><name><name>std</name><operator>::</operator><name>vector</name>"
     "<argument_list type=\"generic\">&lt;<argument><expr><name>int</name>"
     "<modifier>*</modifier></expr></argument>&gt;</argument_list></name> "
     "<modifier>&amp;</modifier></type>",
     {Kind::Name, Kind::Reference},
     "std::vector<int *> &",
     "std vector &"},
    {"indexed name",
     "<type><name><name>a</name><index>[<expr><literal type=\"number\">3</literal>"
     "</expr>]</index></name></type>",
     {Kind::Name},
     "a[3]",
     "a"},
};

TEST(TypePolicyTest, ElementsAndTextForms) {
  for (const TypeCase& c : kTypeCases) {
    SCOPED_TRACE(c.what);
    auto types = CollectTypes(c.markup);
    // Exactly one record also shows that a type element with several children, or with a template
    // argument inside its name, is not reported in pieces. The ASSERT protects the indexing below.
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(KindsOf(*types[0]), c.kinds);
    EXPECT_EQ(Printed(*types[0]), c.printed);
    EXPECT_EQ(types[0]->ToString(), c.text);
  }
}

// Each kind has its own payload: a Specifier points to its text, a Name to a NamePolicy::NameData,
// and a Reference has none. The casts below rely on the position of each element, so the size is
// checked first.
TEST(TypePolicyTest, PayloadsHoldTheNameRecordAndTheSpecifierText) {
  auto types = CollectTypes(
      "<type><specifier>const</specifier> <name><name>std</name><operator>::</operator>"
      "<name>string</name></name> <modifier>&amp;</modifier></type>");
  ASSERT_EQ(types.size(), 1u);
  const auto& elements = types[0]->elements;
  ASSERT_EQ(elements.size(), 3u);
  ASSERT_NE(elements[0].first, nullptr);
  EXPECT_EQ(*static_cast<const std::string*>(elements[0].first), "const");
  const auto* name = static_cast<const NamePolicy::NameData*>(elements[1].first);
  ASSERT_NE(name, nullptr);
  // Only the name parts are counted, std and string. The :: between them is not an entry in
  // `names`.
  ASSERT_EQ(name->names.size(), 2u);
  EXPECT_EQ(name->names[1]->name, "string");
  // The kind alone says everything about a resolved modifier, so its pointer is null. Code that
  // walks the elements must look at the kind before it dereferences `first`.
  EXPECT_EQ(elements[2].first, nullptr);
}

// A return type and two parameter types at different depths give three records in document order.
// The two equal int * types are both reported, not merged.
TEST(TypePolicyTest, ReportsEachTypeOfAFunctionOnItsOwn) {
  auto types = CollectTypes(
      "<function><type><name>int</name> <modifier>*</modifier></type> <name>pick</name>"
      "<parameter_list>(<parameter><decl><type><name>int</name> <modifier>*</modifier></type>"
      "<name>a</name></decl></parameter>, <parameter><decl><type><specifier>const</specifier> "
      "<name>int</name> <modifier>&amp;</modifier></type><name>n</name></decl></parameter>)"
      "</parameter_list>\n<block>{<block_content>\n  <return>return <expr><name>a</name></expr>;"
      "</return>\n</block_content>}</block></function>");
  std::vector<std::string> printed;
  for (const auto& type : types) printed.push_back(Printed(*type));
  // Comparing the whole vector checks count, order and text together, so no size check is needed
  // before it.
  EXPECT_EQ(printed, (std::vector<std::string>{"int *", "int *", "const int &"}));
}

// The copy is compared while the original still exists and used once it is gone. Both text forms
// are tried because each reads the payloads in its own way.
TEST(TypePolicyTest, CopyStandsOnItsOwn) {
  auto types = CollectTypes(
      "<type><specifier>const</specifier> <name><name>std</name><operator>::</operator>"
      "<name>string</name></name> <modifier>&amp;</modifier></type>");
  ASSERT_EQ(types.size(), 1u);
  TypeData copy = *types[0];
  // Equal pairs mean equal payload addresses: copying the record does not duplicate the name
  // record or the specifier text.
  EXPECT_EQ(copy.elements, types[0]->elements);
  // Destroys the original record. The copy must keep the payloads it shares with it alive, or the
  // two calls below would read freed memory.
  types.clear();
  EXPECT_EQ(Printed(copy), "const std::string &");
  EXPECT_EQ(copy.ToString(), "const std string &");
}

}  // namespace
