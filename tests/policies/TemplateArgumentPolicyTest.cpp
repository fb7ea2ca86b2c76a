// TemplateArgumentPolicyTest.cpp - TemplateArgumentPolicy over real Tessel
// template arguments: the element sequence and its text form.
#include "policies/TemplateArgumentPolicy.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "policies/NamePolicy.hpp"
#include "tests/policies/ShapesFixture.hpp"

namespace {

using shapes_test::Collect;
using shapes_test::Printed;
using ArgumentData = TemplateArgumentPolicy::TemplateArgumentData;
using Kind = TemplateArgumentPolicy::TemplateArgumentType;

// Runs the policy over `body` and hands back one owned record per reported argument. An argument
// that goes unreported leaves the vector short, so the tests check its size before they index it.
std::vector<std::unique_ptr<ArgumentData>> CollectArguments(const std::string& body) {
  return Collect<TemplateArgumentPolicy, ArgumentData>(body);
}

/// `arguments` as the generic argument list of a name A.
std::string Generic(const std::string& arguments) {
  // The angle brackets are entity references because a bare less-than sign in the text would open
  // a tag. `arguments` goes in unchanged, so it has to hold whole argument elements, together with
  // the commas between them when there are several.
  return "<name><name>A</name><argument_list type=\"generic\">&lt;" + arguments +
         "&gt;</argument_list></name>";
}

// Keeps the kind of each element in sequence order and drops the payload pointer, whose address no
// test can know in advance. One comparison with the result then checks the number, the kinds and
// the order of the elements.
std::vector<Kind> KindsOf(const ArgumentData& data) {
  std::vector<Kind> kinds;
  for (const auto& element : data.elements) kinds.push_back(element.second);
  return kinds;
}

// A row holds the markup and the two views of its record that are compared, the kinds and the
// printed text. `what` only labels a failure.
struct ArgumentCase {
  const char* what;
  const char* argument;  // one argument element
  std::vector<Kind> kinds;
  // The spacing comes from printing, not from the markup: char directly followed by its * modifier
  // still gives "char *".
  const char* printed;
};

// An unresolved ^ keeps its place in the sequence as Kind::Modifier but adds no text of its own,
// only the separator, so that row prints "T " with a trailing space. An operator that arrives in
// two runs must still make one element: a << 2 has three kinds, not four.
const ArgumentCase kArgumentCases[] = {
    {"type name", "<argument><expr><name>int</name></expr></argument>", {Kind::Name}, "int"},
    {"pointer",
     "<argument><expr><name>char</name><modifier>*</modifier></expr></argument>",
     {Kind::Name, Kind::Pointer},
     "char *"},
    {"reference",
     "<argument><expr><name>T</name><modifier>&amp;</modifier></expr></argument>",
     {Kind::Name, Kind::Reference},
     "T &"},
    // "&&" reaches the policy as two runs of text, one per entity reference.
    {"rvalue reference",
     "<argument><expr><name>T</name><modifier>&amp;&amp;</modifier></expr></argument>",
     {Kind::Name, Kind::RvalueReference},
     "T &&"},
    {"unresolved modifier",
     "<argument><expr><name>T</name><modifier>^</modifier></expr></argument>",
     {Kind::Name, Kind::Modifier},
     "T "},
    {"expression",
     "<argument><expr><name>N</name><operator>+</operator><literal type=\"number\">1</literal>"
     "</expr></argument>",
     {Kind::Name, Kind::Operator, Kind::Literal},
     "N + 1"},
    {"operator of two runs",
     "<argument><expr><name>a</name> <operator>&lt;&lt;</operator> <literal type=\"number\">2"
     "</literal></expr></argument>",
     {Kind::Name, Kind::Operator, Kind::Literal},
     "a << 2"},
    {"string literal",
     "<argument><expr><literal type=\"string\">\"a&lt;b\"</literal></expr></argument>",
     {Kind::Literal},
     "\"a<b\""},
    // A child of the argument itself counts as well as a child of its expr.
    {"without expr", "<argument><name>int</name></argument>", {Kind::Name}, "int"},
    // A call is one element holding all of its text; what is inside it is
    // not an element of the argument.
    {"call",
     "<argument><expr><call><name>f</name><argument_list>(<argument><expr><name>x</name></expr>"
     "</argument>, <argument><expr><literal type=\"number\">2</literal></expr></argument>)"
     "</argument_list></call></expr></argument>",
     {Kind::Call},
     "f(x, 2)"},
    // The name's own arguments and indices belong to the name's record.
    {"templated name",
     "<argument><expr><name><name>vector</name><argument_list type=\"generic\">&lt;<argument>"
     "<expr><name>int</name><modifier>*</modifier></expr></argument>&gt;</argument_list></name>"
     "</expr></argument>",
     {Kind::Name},
     "vector<int *>"},
    {"indexed name",
     "<argument><expr><name><name>a</name><index>[<expr><literal type=\"number\">0</literal>"
     "</expr>]</index></name></expr></argument>",
     {Kind::Name},
     "a[0]"},
    // Elements of a nested expression are deeper than argument level.
    {"nested expression",
     "<argument><expr><name>n</name> <operator>*</operator> <expr><name>m</name></expr></expr>"
     "</argument>",
     {Kind::Name, Kind::Operator},
     "n *"},
};

TEST(TemplateArgumentPolicyTest, ElementsAndTextForm) {
  for (const ArgumentCase& c : kArgumentCases) {
    SCOPED_TRACE(c.what);
    auto arguments = CollectArguments(Generic(c.argument));
    // An ASSERT, because an empty vector has no arguments[0]. It leaves the whole test, so the
    // rows after a failing one do not run.
    ASSERT_EQ(arguments.size(), 1u);
    EXPECT_EQ(KindsOf(*arguments[0]), c.kinds);
    EXPECT_EQ(Printed(*arguments[0]), c.printed);
  }
}

// The commas between the arguments belong to no record, and nothing carries over from one record
// to the next: the second prints "N + 1" without a trace of the int before it.
TEST(TemplateArgumentPolicyTest, ReportsEachArgumentOfAListSeparately) {
  auto arguments = CollectArguments(
      Generic("<argument><expr><name>int</name></expr></argument>, <argument><expr>"
              "<name>N</name><operator>+</operator><literal type=\"number\">1</literal></expr>"
              "</argument>, <argument><expr><name>char</name><modifier>*</modifier></expr>"
              "</argument>"));
  ASSERT_EQ(arguments.size(), 3u);
  EXPECT_EQ(Printed(*arguments[0]), "int");
  EXPECT_EQ(Printed(*arguments[1]), "N + 1");
  EXPECT_EQ(Printed(*arguments[2]), "char *");
  EXPECT_EQ(KindsOf(*arguments[0]), std::vector<Kind>{Kind::Name});
}

// The payload pointer is untyped, so the kind next to it decides the cast: a Name leads to a
// NamePolicy::NameData, an Operator or a Literal to a std::string. Casting to the other type would
// be undefined behaviour.
TEST(TemplateArgumentPolicyTest, PayloadsHoldTheNameRecordAndTheText) {
  auto arguments = CollectArguments(Generic(
      "<argument><expr><name><name>std</name><operator>::</operator><name>size_t</name></name>"
      "<operator>-</operator><literal type=\"number\">1</literal></expr></argument>"));
  ASSERT_EQ(arguments.size(), 1u);
  const auto& elements = arguments[0]->elements;
  ASSERT_EQ(elements.size(), 3u);
  const auto* name = static_cast<const NamePolicy::NameData*>(elements[0].first);
  ASSERT_NE(name, nullptr);
  // ToString() joins the parts of the name with a space and leaves out the :: operator between
  // them.
  EXPECT_EQ(name->ToString(), "std size_t");
  EXPECT_EQ(*static_cast<const std::string*>(elements[1].first), "-");
  EXPECT_EQ(*static_cast<const std::string*>(elements[2].first), "1");
}

TEST(TemplateArgumentPolicyTest, CopyStandsOnItsOwn) {
  auto arguments = CollectArguments(Generic(
      "<argument><expr><name>N</name><operator>+</operator><literal type=\"number\">1</literal>"
      "</expr></argument>"));
  ASSERT_EQ(arguments.size(), 1u);
  ArgumentData copy = *arguments[0];
  // The elements are pairs of pointer and kind, so equality here means that the copy refers to the
  // very same payload objects. This has to be compared before the clear below, which destroys the
  // original record.
  EXPECT_EQ(copy.elements, arguments[0]->elements);
  arguments.clear();
  // Printing follows the payload pointers, so the payloads must outlive the record they were first
  // reported in.
  EXPECT_EQ(Printed(copy), "N + 1");
}

}  // namespace
