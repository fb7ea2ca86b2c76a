// NamePolicyTest.cpp - NamePolicy over real Tessel names: the record tree
// and its two text forms.
#include "policies/NamePolicy.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/policies/ShapesFixture.hpp"

namespace {

using shapes_test::Collect;
using shapes_test::Printed;
using NameData = NamePolicy::NameData;
using ArgumentKind = TemplateArgumentPolicy::TemplateArgumentType;

// The result has one record per outermost name. Names that are parts of another name, or that sit
// in its template arguments or index, add none of their own, so std::vector<int> gives one record
// and not four. A parse error leaves this function as an exception.
std::vector<std::unique_ptr<NameData>> CollectNames(const std::string& body) {
  return Collect<NamePolicy, NameData>(body);
}

// The two expected texts differ on purpose: operator<< shows parts, template arguments and
// indices, while ToString() shows the parts alone.
struct NameCase {
  const char* what;
  const char* markup;  // one name element, as it stands in a unit
  const char* printed;
  const char* text;  // ToString()
};

// Worked example for the two-argument row: the arguments print as "int" and "char *" with nothing
// between them, which gives map<intchar *>, and ToString() gives just map. In the row with two
// indices both brackets are kept, but the second has no text, hence m[i][].
const NameCase kNameCases[] = {
    {"simple", "<name>x</name>", "x", "x"},
    // Compound names: "::" joins the parts whatever operator stood between
    // them, and ToString() separates them by spaces.
    {"qualified", "<name><name>std</name><operator>::</operator><name>vector</name></name>",
     "std::vector", "std vector"},
    {"member access", "<name><name>s</name><operator>.</operator><name>m</name></name>", "s::m",
     "s m"},
    {"three parts",
     "<name><name>a</name><operator>::</operator><name>b</name><operator>::</operator>"
     "<name>c</name></name>",
     "a::b::c", "a b c"},
    // Text directly inside a compound name counts only before its first part.
    {"text before a part", "<name>operator <name>=</name></name>", "operator =", "operator ="},
    {"text after a part",
     "<name><name>std</name> <operator>::</operator> <name>vector</name></name>", "std::vector",
     "std vector"},
    // Template arguments: printed back to back, left out of ToString().
    {"templated",
     "<name><name>vector</name><argument_list type=\"generic\">&lt;<argument><expr>"
     "<name>int</name></expr></argument>&gt;</argument_list></name>",
     "vector<int>", "vector"},
    {"two arguments",
     "<name><name>map</name><argument_list type=\"generic\">&lt;<argument><expr>"
     "<name>int</name></expr></argument>, <argument><expr><name>char</name>"
     "<modifier>*</modifier></expr></argument>&gt;</argument_list></name>",
     "map<intchar *>", "map"},
    {"qualified inside an argument inside a qualified name",
     "<name><name>std</name><operator>::</operator><name>vector</name>"
     "<argument_list type=\"generic\">&lt;<argument><expr><name><name>std</name>"
     "<operator>::</operator><name>string</name></name></expr></argument>&gt;</argument_list>"
     "</name>",
     "std::vector<std::string>", "std vector"},
    {"templated names in both arguments",
     "<name><name>std</name><operator>::</operator><name>map</name>"
     "<argument_list type=\"generic\">&lt;<argument><expr><name><name>std</name>"
     "<operator>::</operator><name>string</name></name></expr></argument>, <argument><expr>"
     "<name><name>std</name><operator>::</operator><name>vector</name>"
     "<argument_list type=\"generic\">&lt;<argument><expr><name>int</name></expr></argument>"
     "&gt;</argument_list></name></expr></argument>&gt;</argument_list></name>",
     "std::map<std::stringstd::vector<int>>", "std map"},
    // Indices: the expression's text without the brackets; only the first
    // index of a name collects it.
    {"indexed",
     "<name><name>a</name><index>[<expr><literal type=\"number\">0</literal></expr>]</index>"
     "</name>",
     "a[0]", "a"},
    {"index naming a variable",
     "<name><name>a</name><index>[<expr><name>i</name> <operator>+</operator> "
     "<literal type=\"number\">1</literal></expr>]</index></name>",
     "a[i + 1]", "a"},
    {"second index left empty",
     "<name><name>m</name><index>[<expr><name>i</name></expr>]</index><index>[<expr>"
     "<name>j</name></expr>]</index></name>",
     "m[i][]", "m"},
    {"qualified and indexed",
     "<name><name>s</name><operator>.</operator><name>buf</name><index>[<expr>"
     "<literal type=\"number\">2</literal></expr>]</index></name>",
     "s::buf[2]", "s buf"},
};

TEST(NamePolicyTest, TextForms) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.what);
    auto names = CollectNames(c.markup);
    // names[0] is read next, so a wrong count has to stop here. ASSERT_EQ leaves the whole test,
    // which means the remaining rows are not run either.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(Printed(*names[0]), c.printed);
    EXPECT_EQ(names[0]->ToString(), c.text);
  }
}

// Checks the structure behind the printed text, since a flat record could print the same. The
// compound name has no text of its own and keeps its parts as child records, and the template
// arguments hang on the outer record, not on the part "vector" they follow in the markup.
TEST(NamePolicyTest, QualifiedTemplatedNameIsATreeOfRecords) {
  auto names = CollectNames(
      "<name><name>std</name><operator>::</operator><name>vector</name>"
      "<argument_list type=\"generic\">&lt;<argument><expr><name><name>std</name>"
      "<operator>::</operator><name>string</name></name></expr></argument>&gt;</argument_list>"
      "</name>");
  ASSERT_EQ(names.size(), 1u);
  const NameData& outer = *names[0];
  EXPECT_EQ(outer.name, "");
  ASSERT_EQ(outer.names.size(), 2u);
  EXPECT_EQ(outer.names[0]->name, "std");
  EXPECT_EQ(outer.names[1]->name, "vector");
  EXPECT_TRUE(outer.names[1]->names.empty());
  EXPECT_TRUE(outer.arrayIndices.empty());

  // The argument holds one name element: the qualified std::string.
  ASSERT_EQ(outer.templateArguments.size(), 1u);
  const auto& elements = outer.templateArguments[0]->elements;
  ASSERT_EQ(elements.size(), 1u);
  // The second member of the pair tells what the first one points at. It must be checked before
  // the static_cast below, which does no check at run time.
  ASSERT_EQ(elements[0].second, ArgumentKind::Name);
  // This pointer is borrowed from the record tree: it is not deleted here and may be used only
  // while names still holds the tree.
  const auto* argument = static_cast<const NameData*>(elements[0].first);
  ASSERT_NE(argument, nullptr);
  ASSERT_EQ(argument->names.size(), 2u);
  EXPECT_EQ(argument->names[0]->name, "std");
  EXPECT_EQ(argument->names[1]->name, "string");
}

// The i in the index is a name element too, yet it must end up as text in arrayIndices and not as
// a second entry in names, where it would read as a qualified a::i.
TEST(NamePolicyTest, IndexExpressionIsNotANestedName) {
  auto names =
      CollectNames("<name><name>a</name><index>[<expr><name>i</name></expr>]</index></name>");
  ASSERT_EQ(names.size(), 1u);
  ASSERT_EQ(names[0]->names.size(), 1u);
  EXPECT_EQ(names[0]->names[0]->name, "a");
  EXPECT_EQ(names[0]->arrayIndices, std::vector<std::string>{"i"});
}

TEST(NamePolicyTest, CollectsConsecutiveNamesOneAfterAnother) {
  // Each record holds only the name that just closed: indices, parts and
  // text of earlier names are gone, and the index text is collected again.
  auto names = CollectNames(
      "<decl_stmt><decl><type><name>int</name></type> <name><name>a</name><index>[<expr>"
      "<literal type=\"number\">10</literal></expr>]</index></name></decl>;</decl_stmt>\n"
      "<expr_stmt><expr><name><name>s</name><operator>.</operator><name>m</name></name> "
      "<operator>=</operator> <name><name>b</name><index>[<expr><name>j</name></expr>]</index>"
      "</name></expr>;</expr_stmt>\n"
      "<expr_stmt><expr><name>p</name> <operator>=</operator> <name>q</name></expr>;</expr_stmt>");
  std::vector<std::string> printed;
  for (const auto& name : names) printed.push_back(Printed(*name));
  // The records come in document order, and the type name int counts as one of them.
  EXPECT_EQ(printed, (std::vector<std::string>{"int", "a[10]", "s::m", "b[j]", "p", "q"}));
  // The comparison above does not stop the test when it fails, so the count is asserted before
  // fixed positions up to 5 are read.
  ASSERT_EQ(names.size(), 6u);
  EXPECT_TRUE(names[0]->names.empty());
  EXPECT_EQ(names[2]->names.size(), 2u);
  // a[10] was read before b[j], so a size of 2 here would mean that the earlier index had been
  // carried over.
  EXPECT_EQ(names[3]->arrayIndices.size(), 1u);
  EXPECT_TRUE(names[5]->arrayIndices.empty());
  EXPECT_TRUE(names[5]->names.empty());
}

// Two records are expected, the type and the variable v. A third would mean that the int inside
// the argument list had been reported separately.
TEST(NamePolicyTest, NamesInsideTemplateArgumentsAreNotReportedOnTheirOwn) {
  auto names = CollectNames(
      "<decl_stmt><decl><type><name><name>std</name><operator>::</operator><name>vector</name>"
      "<argument_list type=\"generic\">&lt;<argument><expr><name>int</name></expr></argument>"
      "&gt;</argument_list></name></type> <name>v</name></decl>;</decl_stmt>");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(Printed(*names[0]), "std::vector<int>");
  EXPECT_EQ(Printed(*names[1]), "v");
}

TEST(NamePolicyTest, CopyStandsOnItsOwn) {
  auto names = CollectNames(
      "<name><name>std</name><operator>::</operator><name>vector</name>"
      "<argument_list type=\"generic\">&lt;<argument><expr><name>int</name></expr></argument>"
      "&gt;</argument_list><index>[<expr><literal type=\"number\">0</literal></expr>]</index>"
      "</name>");
  ASSERT_EQ(names.size(), 1u);
  // A copy shares the nested records and keeps them alive after the record
  // it was made from is gone.
  NameData copy = *names[0];
  // These comparisons look at the pointers, not at the records behind them, so a deep copy with
  // equal contents would fail.
  EXPECT_EQ(copy.names, names[0]->names);
  EXPECT_EQ(copy.templateArguments, names[0]->templateArguments);
  // Destroys the original, so the checks that follow can reach the nested records only through the
  // copy.
  names.clear();
  EXPECT_EQ(Printed(copy), "std::vector<int>[0]");
  EXPECT_EQ(copy.ToString(), "std vector");

  copy.clear();
  EXPECT_EQ(Printed(copy), "");
  EXPECT_TRUE(copy.names.empty());
  EXPECT_TRUE(copy.templateArguments.empty());
  EXPECT_TRUE(copy.arrayIndices.empty());
}

// Asks its NamePolicy for the record twice during each notification.
class TwiceAsking : public VarselEventDispatch::PolicyListener {
 public:
  void Notify(const VarselEventDispatch::PolicyDispatcher* policy,
              const VarselEventDispatch::VarselEventContext&) override {
    // Data() hands over a pointer that the caller must delete, and reset() takes ownership of it.
    // If both calls returned the same object, the two owners would delete it twice. A later
    // notification would replace this pair.
    first.reset(policy->Data<NameData>());
    second.reset(policy->Data<NameData>());
  }
  std::unique_ptr<NameData> first, second;
};

TEST(NamePolicyTest, DataReturnsAFreshCopyEachTime) {
  // The listener stands outside the inner block because the policy keeps its address. It must
  // outlive the dispatcher, which owns the policy, and its records are then read after both are
  // gone.
  TwiceAsking listener;
  {
    VarselEventDispatch::VarselEventDispatcher<> dispatcher({new NamePolicy({&listener})}, false);
    VarselController controller(
        shapes_test::Unit("<name><name>a</name><operator>::</operator><name>b</name></name>"));
    controller.parse(&dispatcher);
  }
  // Either pointer is still null if no notification arrived, and the lines below dereference both.
  ASSERT_TRUE(listener.first && listener.second);
  // The two outer records are separate objects, while the last check of this test shows that they
  // share their nested records.
  EXPECT_NE(listener.first.get(), listener.second.get());
  EXPECT_EQ(Printed(*listener.first), "a::b");
  EXPECT_EQ(Printed(*listener.second), "a::b");
  EXPECT_EQ(listener.first->names, listener.second->names);
}

// The markup stops with five elements still open, from the outer name down to the name holding
// "int", so the document cannot be well formed. The exception must pass through the teardown of
// dispatcher and policy.
TEST(NamePolicyTest, BrokenDocumentMidNameFailsCleanly) {
  // The parse stops with children still attached to the dispatcher; tearing
  // it down must neither touch them twice nor leak the partial records.
  EXPECT_THROW(CollectNames("<name><name>std</name><operator>::</operator><name>vector</name>"
                            "<argument_list type=\"generic\">&lt;<argument><expr><name>int"),
               SAXError);
}

TEST(NamePolicyTest, NestedNullRecordsPrintNothing) {
  // Hand-built records may hold pointers that were never filled in.
  NameData data;
  data.name = "x";
  data.names = {nullptr, nullptr};
  data.templateArguments = {nullptr};
  // The separators depend on the number of entries, not on their contents: two null parts still
  // get "::" between them and one null argument still gets its angle brackets. By the same rule
  // ToString() ends in the single blank between the two parts.
  EXPECT_EQ(Printed(data), "x::<>");
  EXPECT_EQ(data.ToString(), "x ");
}

}  // namespace
