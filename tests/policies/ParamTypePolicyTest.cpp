// ParamTypePolicyTest.cpp - the parameter records ParamTypePolicy reports,
// with the policy listening to a whole document.
#include "policies/ParamTypePolicy.hpp"

#include <gtest/gtest.h>

#include "tests/policies/StructureFixture.hpp"

namespace {

using structure_test::Case;
using structure_test::Collect;
using structure_test::Line;

// Gives one string per parameter, not per function. Flags print in the fixed order const, &, *,
// static, whatever their order in the markup.
std::vector<std::string> Reports(const std::string& fragment) {
  return Collect<ParamTypePolicy, DeclData>(fragment);
}

// A function prototype with the given parameter markup.
std::string Prototype(const std::string& name, const std::string& parameters) {
  // No body is needed here, because parameters are reported one by one as the list is read. An
  // empty parameter string yields no record, which is why the Prototype("f", "") in the last row
  // adds nothing to the expected list.
  return "<function_decl><type><name>void</name></type> <name>" + name +
         "</name><parameter_list>(" + parameters + ")</parameter_list>;</function_decl>\n";
}

TEST(ParamTypePolicyTest, RecordsPerParameter) {
  // The name outlives a parameter but the type does not. After int* a, the unnamed long of g is
  // reported as a:long@0, still under the name a but without the pointer flag. In the row about
  // type names, b has a modifier and no type name, so nothing stands between the colon and the @:
  // b:@0 *. Rows that rely on such leftovers keep both parameters in one fragment, as each
  // fragment gets a new policy.
  const Case cases[] = {
      {"const pointer, then reference",
       Prototype("f",
                 "<parameter><decl><type><specifier>const</specifier> <name>char</name> "
                 "<modifier>*</modifier></type><name>s</name></decl></parameter>, "
                 "<parameter><decl><type><name>int</name> <modifier>&amp;</modifier></type>"
                 "<name>r</name></decl></parameter>"),
       {"s:char@0 const *", "r:int@0 &"}},
      {"static specifier",
       Prototype("f",
                 "<parameter><decl><type><specifier>static</specifier> <name>int</name>"
                 "</type> <name>n</name></decl></parameter>"),
       {"n:int@0 static"}},
      {"unnamed parameter inherits the last name, across lists",
       Prototype("f",
                 "<parameter><decl><type><name>int</name> <modifier>*</modifier></type>"
                 "<name>a</name></decl></parameter>") +
           Prototype("g", "<parameter><decl><type><name>long</name></type></decl></parameter>"),
       {"a:int@0 *", "a:long@0"}},
      {"template-typed parameter",
       Prototype("f",
                 "<parameter><decl><type><name><name>std</name><operator>::</operator>"
                 "<name>map</name><argument_list type=\"generic\">&lt;<argument><expr>"
                 "<name>K</name></expr></argument>, <argument><expr><name>V</name></expr>"
                 "</argument>&gt;</argument_list></name> <modifier>&amp;</modifier></type>"
                 "<name>m</name></decl></parameter>"),
       {"m:map[std]@0 &"}},
      {"type names do not carry over",
       Prototype("f",
                 "<parameter><decl><type><name>int</name></type> <name>a</name></decl>"
                 "</parameter>, <parameter><decl><type><modifier>*</modifier></type>"
                 "<name>b</name></decl></parameter>"),
       {"a:int@0", "b:@0 *"}},
      {"array parameter keeps its own name",
       Prototype("f",
                 "<parameter><decl><type><name>int</name></type> <name><name>a</name>"
                 "<index>[<expr><name>N</name></expr>]</index></name></decl></parameter>"),
       {"a:int@0"}},
      {"line of the latest position mark",
       Line(4) + Prototype("f",
                           "<parameter><decl><type><name>int</name></type> <name>a</name>"
                           "</decl></parameter>"),
       {"a:int@4"}},
      // A template parameter has no decl: the first ever handed over keeps
      // the constructed line 0, later ones the cleared -1.
      {"parameters without a decl",
       "<template>template<parameter_list>&lt;<parameter><type><name>typename</name></type> "
       "<name>T</name></parameter>, <parameter><type><name>typename</name></type> <name>U</name>"
       "</parameter>&gt;</parameter_list> " +
           Prototype("f", "") + "</template>",
       {":@0", ":@-1"}},
  };
  for (const Case& c : cases) {
    // Many rows expect nearly the same text, so the row's title is needed to tell which one
    // failed.
    SCOPED_TRACE(c.what);
    // The vectors must match in length too, so a parameter reported twice or not at all fails the
    // row.
    EXPECT_EQ(Reports(c.fragment), c.expected);
  }
}

}  // namespace
