// FunctionSignaturePolicyTest.cpp - the signature records
// FunctionSignaturePolicy reports for small Tessel fragments.
#include "policies/FunctionSignaturePolicy.hpp"

#include <gtest/gtest.h>

#include "tests/policies/StructureFixture.hpp"

namespace {

using structure_test::Case;
using structure_test::Collect;
using structure_test::Line;

// Each call parses its fragment with a policy of its own, so nothing carries over from one call to
// the next. Describe writes a flag such as static or returnsPointer just when it is set, so an
// exact match also shows that the other flags are false. Empty fields keep their separators: with
// neither name nor return type, the text starts with a blank, the arrow and two more blanks before
// the @.
std::vector<std::string> Reports(const std::string& fragment) {
  return Collect<FunctionSignaturePolicy, FunctionSignaturePolicy::SignatureData>(fragment);
}

// The opening of a block makes the policy hand over its record, so a function without one reports
// nothing by itself. As a default argument of VoidFunction this string is read at each call, from
// test bodies that run after it has been initialized.
const std::string kEmptyBlock = "<block>{<block_content/>}</block>";

// The name goes into the markup unescaped, so it must hold no raw markup characters. IntParam("v")
// is described as v:int@0 when no position mark precedes it.
std::string IntParam(const std::string& name) {
  return "<parameter><decl><type><name>int</name></type> <name>" + name +
         "</name></decl></parameter>";
}

// void name(parameters) body
std::string VoidFunction(const std::string& name, const std::string& parameters,
                         const std::string& body = kEmptyBlock) {
  // The parameters land between the parentheses as they stand, so the caller supplies any commas,
  // and an empty string gives an empty list. The body must follow the list: parameters met after a
  // body has opened count toward the next record.
  return "<function><type><name>void</name></type> <name>" + name + "</name><parameter_list>(" +
         parameters + ")</parameter_list> " + body + "</function>\n";
}

// In a compound name the last part becomes the name and the earlier ones its qualifiers, so
// List::push reads push[List]. A const after the parameter list marks the function, one inside the
// type marks the return type: get() const yields const alone, while label also yields returnsConst
// and returnsConstPointer.
TEST(FunctionSignaturePolicyTest, RecordsPerBody) {
  // Some rows expect state to cross from one function to the next. The prototype of g has no body,
  // so its unnamed int stays pending and comes first in the definition: (:int@0; a:int@0). The h
  // declared inside f leaves its z to g, because f was reported when its body opened. For the same
  // reason outer precedes the m nested in it.
  const Case cases[] = {
      {"free function",
       "<function><type><name>int</name> <modifier>*</modifier></type> <name>pick</name>"
       "<parameter_list>(<parameter><decl><type><name>int</name> <modifier>*</modifier></type>"
       "<name>a</name></decl></parameter>, <parameter><decl><type><specifier>const</specifier> "
       "<name>int</name> <modifier>&amp;</modifier></type><name>n</name></decl></parameter>)"
       "</parameter_list>\n<block>{<block_content>\n  <return>return <expr><name>a</name></expr>;"
       "</return>\n</block_content>}</block></function>",
       {"pick -> int mod=* @0 (a:int@0 *; n:int@0 const &) returnsPointer"}},
      {"method defined in a class",
       "<class>class <name>A</name> <block>{<private type=\"default\">\n  <decl_stmt><decl><type>"
       "<name>int</name> <modifier>*</modifier></type><name>p</name></decl>;</decl_stmt>\n"
       "</private><public>public:\n  <function><type><name>void</name></type> <name>set</name>"
       "<parameter_list>(<parameter><decl><type><name>int</name> <modifier>*</modifier></type>"
       "<name>q</name></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt>"
       "<expr><name>p</name> <operator>=</operator> <name>q</name></expr>;</expr_stmt> "
       "</block_content>}</block></function>\n</public>}</block>;</class>",
       {"set -> void @0 (q:int@0 *) method"}},
      {"method defined in a struct",
       "<struct>struct <name>S</name> <block>{<public type=\"default\">" + VoidFunction("m", "") +
           "</public>}</block>;</struct>",
       {"m -> void @0 () method"}},
      // Return type and const flags
      {"const, pointer, const in the return type; const method",
       "<function><type><specifier>const</specifier> <name>char</name> <modifier>*</modifier> "
       "<specifier>const</specifier></type> <name>label</name><parameter_list>()</parameter_list> "
       "<specifier>const</specifier> " +
           kEmptyBlock + "</function>",
       {"label -> char mod=* @0 () const returnsConst returnsPointer returnsConstPointer"}},
      {"const method only",
       "<function><type><name>int</name></type> <name>get</name><parameter_list>()"
       "</parameter_list> <specifier>const</specifier> " +
           kEmptyBlock + "</function>",
       {"get -> int @0 () const"}},
      {"static outside the type sets the flag, inside it does not",
       "<function><specifier>static</specifier> <type><name>int</name></type> <name>a</name>"
       "<parameter_list>()</parameter_list> " +
           kEmptyBlock +
           "</function>\n<function><type><specifier>static</specifier> <name>int</name></type> "
           "<name>b</name><parameter_list>()</parameter_list> " +
           kEmptyBlock + "</function>",
       {"a -> int @0 () static", "b -> int @0 ()"}},
      // Names
      {"qualified name",
       "<function><type><name>void</name></type> <name><name>List</name><operator>::</operator>"
       "<name>push</name></name><parameter_list>(" +
           IntParam("v") + ")</parameter_list> " + kEmptyBlock + "</function>",
       {"push[List] -> void @0 (v:int@0)"}},
      {"qualified return type",
       "<function><type><name><name>std</name><operator>::</operator><name>string</name></name>"
       "</type> <name>title</name><parameter_list>()</parameter_list> " +
           kEmptyBlock + "</function>",
       {"title -> string[std] @0 ()"}},
      {"template argument lists are ignored",
       "<function><type><name><name>std</name><operator>::</operator><name>vector</name>"
       "<argument_list type=\"generic\">&lt;<argument><expr><name><name>ns</name>"
       "<operator>::</operator><name>T</name></name></expr></argument>&gt;</argument_list></name>"
       "</type> <name><name>swap</name><argument_list type=\"generic\">&lt;<argument><expr>"
       "<name>int</name></expr></argument>&gt;</argument_list></name><parameter_list>()"
       "</parameter_list> " +
           kEmptyBlock + "</function>",
       {"swap -> vector[std] @0 ()"}},
      {"constructor and destructor report without a name",
       "<class>class <name>A</name> <block>{<public>public:\n<constructor><name>A</name>"
       "<parameter_list>(" +
           IntParam("v") +
           ")</parameter_list> <member_init_list>: <call><name>x</name><argument_list>(<argument>"
           "<expr><literal type=\"number\">0</literal></expr></argument>)</argument_list></call>"
           "</member_init_list> " +
           kEmptyBlock +
           "</constructor>\n<destructor><name>~A</name><parameter_list>()</parameter_list> " +
           kEmptyBlock + "</destructor>\n</public>}</block>;</class>",
       {" ->  @0 (v:int@0) method", " ->  @0 () method"}},
      // Records accumulate until a body opens
      {"prototype followed by definition",
       "<function_decl><type><name>void</name></type> <name>g</name><parameter_list>(<parameter>"
       "<decl><type><name>int</name></type></decl></parameter>)</parameter_list>;</"
       "function_decl>\n" +
           VoidFunction("g", IntParam("a")),
       {"g -> void @0 (:int@0; a:int@0)"}},
      {"parameter lists inside a body go to the next record",
       VoidFunction("f", "",
                    "<block>{<block_content> <function_decl><type><name>void</name></type> "
                    "<name>h</name><parameter_list>(" +
                        IntParam("z") +
                        ")</parameter_list>;</function_decl> </block_content>}"
                        "</block>") +
           VoidFunction("g", ""),
       {"f -> void @0 ()", "g -> void @0 (z:int@0)"}},
      {"modifiers, specifiers and operators in a body change nothing",
       VoidFunction("f", "",
                    "<block>{<block_content> <decl_stmt><decl><type><specifier>static</specifier> "
                    "<specifier>const</specifier> <name><name>ns</name><operator>::</operator>"
                    "<name>T</name></name> <modifier>*</modifier></type><name>p</name></decl>;"
                    "</decl_stmt> <expr_stmt><expr><operator>*</operator><name>p</name>"
                    "</expr>;</expr_stmt> </block_content>}</block>") +
           VoidFunction("g", ""),
       {"f -> void @0 ()", "g -> void @0 ()"}},
      {"a nested body reports without a name",
       VoidFunction("outer", "",
                    "<block>{<block_content> <struct>struct <name>L</name> <block>{<public "
                    "type=\"default\">" +
                        VoidFunction("m", "") +
                        "</public>}</block>;</struct> </block_content>}</block>"),
       {"outer -> void @0 ()", " ->  @0 () method"}},
      // Line numbers
      {"line of the parameter list",
       Line(7) + VoidFunction("f", IntParam("a")) + Line(9) + VoidFunction("g", ""),
       {"f -> void @7 (a:int@7)", "g -> void @9 ()"}},
  };
  // A row that tests carried-over state must hold both functions in one fragment, since rows share
  // no policy.
  for (const Case& c : cases) {
    // The trace ends with the iteration, so a failure message names just its own row.
    SCOPED_TRACE(c.what);
    // Comparing whole vectors checks the number and order of the records as well as their text.
    // EXPECT_EQ lets the loop continue, so one run can show several failing rows.
    EXPECT_EQ(Reports(c.fragment), c.expected);
  }
}

}  // namespace
