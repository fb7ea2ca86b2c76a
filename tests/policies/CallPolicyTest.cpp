// CallPolicyTest.cpp - the call records CallPolicy reports for small Tessel
// fragments.
#include "policies/CallPolicy.hpp"

#include <gtest/gtest.h>

#include "tests/policies/StructureFixture.hpp"

namespace {

using structure_test::Case;
using structure_test::Collect;

// Runs a fragment of markup through CallPolicy and compares the printed CallData records with the
// expected strings. Statement and NameArg build the repeated markup, so a case spells out just the
// part it is about. The records depend on the order in which elements open and close, which is why
// the cases nest calls and place argument lists outside of calls.
std::vector<std::string> Reports(const std::string& fragment) {
  return Collect<CallPolicy, CallPolicy::CallData>(fragment);
}

std::string Statement(const std::string& expression) {
  return "<expr_stmt><expr>" + expression + "</expr>;</expr_stmt>\n";
}

// Wraps a plain name as one argument, which shows up as a single entry in the record, such as "a"
// in "(|f|a|)".
std::string NameArg(const std::string& name) {
  return "<argument><expr><name>" + name + "</name></expr></argument>";
}

// Records print as the entries joined by "|" (an empty callee shows as "||"),
// then the record's function name.
TEST(CallPolicyTest, Records) {
  // An opening argument list adds "(" and an empty callee slot, and a closing call adds ")". In
  // the case without calls, the lists of Foo x(a) and vector<int> leave "(" and "" twice, so the
  // later f() prints as "(||(||(|f|)". A template list inside a callee does the same after
  // std::max. Argument names outside a call leave no entry. The fn part can differ from the outer
  // callee: the nested case starts with f but ends with fn=g, and the template case has an empty
  // fn.
  const Case cases[] = {
      {"name, literal and address arguments",
       Statement("<call><name>f</name><argument_list>(" + NameArg("a") +
                 ", <argument><expr><literal type=\"number\">3</literal></expr></argument>, "
                 "<argument><expr><operator>&amp;</operator><name>b</name></expr></argument>)"
                 "</argument_list></call>"),
       {"(|f|a|*LITERAL*|b|)  fn=f"}},
      {"nested call, reported once by the outer call",
       Statement("<call><name>f</name><argument_list>(<argument><expr><call><name>g</name>"
                 "<argument_list>(" +
                 NameArg("a") + ")</argument_list></call></expr></argument>, " + NameArg("b") +
                 ")</argument_list></call>"),
       {"(|f|(|g|a|)|b|)  fn=g"}},
      {"member call and member access argument",
       Statement("<call><name><name>obj</name><operator>.</operator><name>draw</name></name>"
                 "<argument_list>(<argument><expr><name><name>s</name><operator>.</operator>"
                 "<name>m</name></name></expr></argument>)</argument_list></call>"),
       {"(|obj.draw|s|.|m|)  fn=obj.draw"}},
      {"argument lists of no call stay until the next call closes",
       "<decl_stmt><decl><type><name>Foo</name></type> <name>x</name><argument_list>(" +
           NameArg("a") +
           ")</argument_list></decl>;</decl_stmt>\n<decl_stmt><decl><type><name><name>std</name>"
           "<operator>::</operator><name>vector</name><argument_list type=\"generic\">&lt;"
           "<argument><expr><name>int</name></expr></argument>&gt;</argument_list></name></type> "
           "<name>v</name></decl>;</decl_stmt>\n" +
           Statement("<call><name>f</name><argument_list>()</argument_list></call>"),
       {"(||(||(|f|)  fn=f"}},
      {"template arguments in the callee",
       Statement("<name>q</name> <operator>=</operator> <call><name><name>std</name>"
                 "<operator>::</operator><name>max</name><argument_list type=\"generic\">&lt;"
                 "<argument><expr><name>int</name></expr></argument>&gt;</argument_list></name>"
                 "<argument_list>(" +
                 NameArg("a") + ", " + NameArg("b") + ")</argument_list></call>"),
       {"(|std::max|(||a|b|)  fn="}},
      {"consecutive calls are separate records",
       Statement("<call><name>f</name><argument_list>(" + NameArg("a") +
                 ")</argument_list></call>") +
           Statement("<call><name>g</name><argument_list>(<argument><expr><literal "
                     "type=\"string\">\"s\"</literal></expr></argument>)</argument_list></call>"),
       {"(|f|a|)  fn=f", "(|g|*LITERAL*|)  fn=g"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Comparing the whole vector checks the number and order of records too, so a nested call
    // reported a second time would fail.
    EXPECT_EQ(Reports(c.fragment), c.expected);
  }
}

}  // namespace
