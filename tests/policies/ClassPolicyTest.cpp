// ClassPolicyTest.cpp - the class batches ClassPolicy reports for small
// Tessel fragments.
#include "policies/ClassPolicy.hpp"

#include <gtest/gtest.h>

#include "dispatch/EventDispatcher.hpp"
#include "dispatch/EventListener.hpp"
#include "tests/policies/StructureFixture.hpp"

namespace {

using structure_test::Case;
using structure_test::Collect;

// Feeds class and struct markup to ClassPolicy and compares the printed batches, where one string
// stands for one reported vector and " / " separates its classes. The small builders below nest
// inside each other to form classes with members, methods and inner classes. A batch is reported
// when the outermost class closes, so inner classes, which close earlier, come first in it. The
// last test adds the policy in the middle of a parse, to show that events without an open record
// do no harm.
std::vector<std::string> Reports(const std::string& fragment) {
  return Collect<ClassPolicy, std::vector<Class>>(fragment);
}

std::string IntDecl(const std::string& name) {
  return "<decl_stmt><decl><type><name>int</name></type> <name>" + name +
         "</name></decl>;</decl_stmt>";
}

// A class body: "class <head> {<private>content</private>};"
std::string ClassOf(const std::string& head, const std::string& content) {
  return "<class>class " + head + " <block>{<private type=\"default\">" + content +
         "</private>}</block>;</class>";
}

// The content sits in a default public section, where ClassOf uses a private one. Members are
// collected from both.
std::string StructOf(const std::string& head, const std::string& content) {
  return "<struct>struct " + head + " <block>{<public type=\"default\">" + content +
         "</public>}</block>;</struct>";
}

// The body goes inside a block_content element of a function element. Declarations put there are
// locals and must not show up as members of an enclosing class.
std::string VoidFunction(const std::string& name, const std::string& body) {
  return "<function><type><name>void</name></type> <name>" + name +
         "</name><parameter_list>()</parameter_list> <block>{<block_content>" + body +
         "</block_content>}</block></function>";
}

TEST(ClassPolicyTest, Batches) {
  // Methods print as name/parameter count. Constructors and destructors are counted as methods but
  // carry no name, hence "f/0, /0, /0", and declarations in their bodies are listed as members,
  // unlike those in f. In the case with g and h, g is merely declared and makes no method, but its
  // parameter stays pending and is counted for the next method defined, so h, which takes none,
  // prints as h/1. An unnamed struct gets "int" because the type of its first member is the first
  // name to close inside it.
  const Case cases[] = {
      {"members and an inline method",
       "<class>class <name>A</name> <block>{<private type=\"default\">\n  <decl_stmt><decl><type>"
       "<name>int</name> <modifier>*</modifier></type><name>p</name></decl>;</decl_stmt>\n"
       "</private><public>public:\n  <function><type><name>void</name></type> <name>set</name>"
       "<parameter_list>(<parameter><decl><type><name>int</name> <modifier>*</modifier></type>"
       "<name>q</name></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt>"
       "<expr><name>p</name> <operator>=</operator> <name>q</name></expr>;</expr_stmt> "
       "</block_content>}</block></function>\n</public>}</block>;</class>",
       {"class A{members p:int@0 *; methods set/1}"}},
      {"nested class first, in one batch",
       ClassOf("<name>Outer</name>",
               ClassOf("<name>Inner</name>", IntDecl("i")) + " " + IntDecl("o")),
       {"class Inner{members i:int@0; methods } / class Outer{members o:int@0; methods }"}},
      {"two declarators are two members",
       StructOf("<name>P</name>",
                "<decl_stmt><decl><type><name>int</name> <modifier>*</modifier></type>"
                "<name>a</name></decl>, <decl><type ref=\"prev\"><modifier>*</modifier></type>"
                "<name>b</name></decl>;</decl_stmt>"),
       {"struct P{members a:int@0 *, b:int@0 *; methods }"}},
      {"inline method bodies hold locals, constructor and destructor bodies members",
       ClassOf("<name>C</name>",
               VoidFunction("f", IntDecl("local")) +
                   "<constructor><name>C</name>"
                   "<parameter_list>()</parameter_list> <block>{<block_content>" +
                   IntDecl("inCtor") +
                   "</block_content>}</block></constructor><destructor><name>~C</name>"
                   "<parameter_list>()</parameter_list> <block>{<block_content>" +
                   IntDecl("inDtor") + "</block_content>}</block></destructor>"),
       {"class C{members inCtor:int@0, inDtor:int@0; methods f/0, /0, /0}"}},
      {"struct flag; a class nested in a struct is not a struct",
       StructOf("<name>S</name>", ClassOf("<name>K</name>", "") + IntDecl("x")),
       {"class K{members ; methods } / struct S{members x:int@0; methods }"}},
      {"declared-only methods add nothing but their parameters",
       ClassOf("<name>D</name>",
               "<function_decl><type><name>void</name></type> <name>g</name><parameter_list>("
               "<parameter><decl><type><name>int</name></type> <name>a</name></decl></parameter>)"
               "</parameter_list>;</function_decl>" +
                   VoidFunction("h", "")),
       {"class D{members ; methods h/1}"}},
      {"each outermost class is its own batch",
       ClassOf("<name>A</name>", IntDecl("a")) + "\n" + StructOf("<name>B</name>", IntDecl("b")),
       {"class A{members a:int@0; methods }", "struct B{members b:int@0; methods }"}},
      {"a class local to a function has no members",
       VoidFunction("f", StructOf("<name>L</name>", IntDecl("x"))),
       {"struct L{members ; methods }"}},
      // The name is the first name element that closes inside the class.
      {"qualified name gives its first component",
       ClassOf("<name><name>ns</name><operator>::</operator><name>A</name></name>", ""),
       {"class ns{members ; methods }"}},
      {"base classes do not rename",
       ClassOf("<name>B</name> <super_list>: <super><specifier>public</specifier> <name>A</name>"
               "</super></super_list>",
               ""),
       {"class B{members ; methods }"}},
      {"unnamed struct takes the first name inside it",
       StructOf("", IntDecl("x")),
       {"struct int{members x:int@0; methods }"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order of strings and of classes within a string both matter here: two neighbouring
    // classes give two strings, while a nested pair gives one.
    EXPECT_EQ(Reports(c.fragment), c.expected);
  }
}

// Adds a borrowed listener to the dispatcher when the first block opens.
class JoinAtFirstBlock : public VarselEventDispatch::EventListener {
 public:
  // Takes a plain pointer and does not delete it, so the caller must keep the late listener alive
  // for as long as the dispatcher may call it.
  explicit JoinAtFirstBlock(VarselEventDispatch::EventListener* late) : late(late) {
    // The handler captures this, so the object has to stay at the same address while its map is in
    // use.
    openEventMap[VarselEventDispatch::ParserState::Block] =
        [this](VarselEventDispatch::VarselEventContext& ctx) {
          // Blocks open again for function bodies and later classes. A null pointer marks the join
          // as done and keeps the listener from being added a second time.
          if (!this->late) return;
          ctx.dispatcher->AddListener(this->late);
          this->late = nullptr;
        };
  }

 private:
  // Null once the listener has been added.
  VarselEventDispatch::EventListener* late;
};

TEST(ClassPolicyTest, JoiningInsideAClassIsHarmless) {
  // The policy misses the class's opening: its close, a member and a method
  // arrive with no record open. Nothing is reported for that class; the
  // next one is collected as usual.
  structure_test::RecordCollector<std::vector<Class>> collector;
  // The policy lives on the stack and is declared after the collector, so it is destroyed first
  // and its listener pointer stays valid throughout.
  ClassPolicy policy({&collector});
  structure_test::ParseWithListener(
      structure_test::Unit(ClassOf("<name>A</name>", IntDecl("a") + VoidFunction("f", "")) + "\n" +
                           ClassOf("<name>B</name>", IntDecl("b"))),
      new JoinAtFirstBlock(&policy));
  // The first block to open is the body of A, after A's class element and name have passed, so A's
  // record was never started. Its member a and method f must be dropped and must not leak into B.
  EXPECT_EQ(structure_test::Described(collector.records),
            std::vector<std::string>{"class B{members b:int@0; methods }"});
}

}  // namespace
