// StatementFormsTest.cpp - each statement and declaration form of the second walk.
//
// Every row is a whole C unit (globals x, y, z; struct S { int *f; int *g; })
// with the pointer to look at and the objects it must point to: declarations
// and their initialisers, scopes (globals, locals, statics, inner blocks), the
// bodies and heads of the control statements, and aggregates (fields, unions,
// arrays, initialiser lists).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WalkRun.hpp"
#include "tests/support/TesselMarkup.hpp"

namespace {

using namespace tessel;

// One test case. The document is an owned string because the markup helpers build it when the
// tables are initialised; the other texts are literals.
struct Row {
  const char* name;
  std::string document;
  // A local is written `function:variable`, as in `f:p`, and a global by its bare name. A field
  // follows after a dot, as in `f:s.g` or `gs.f`.
  const char* pointer;
  // The complete answer, compared as a vector: an extra target fails the row just as a missing one
  // does, and the order counts. An empty list says that the pointer has no targets.
  std::vector<std::string> targets;
};

// GoogleTest finds this operator when it prints a parameter. Without it, a failure would show the
// raw bytes of the row.
std::ostream& operator<<(std::ostream& out, const Row& row) { return out << row.name; }

std::string N(const std::string& name) { return Name(name); }
std::string Amp(const std::string& name) { return AddressOf(name); }
// Both sides are markup already, so callers wrap names with `N`, `Amp` or `Dot` first.
std::string Set(const std::string& lhs, const std::string& rhs) {
  return ExprStmt(Assign(lhs, rhs));
}
// Takes bare names, unlike `Set`. A longer chain such as `o.in.f` is put together from its parts
// with `Compound` in the rows.
std::string Dot(const std::string& object, const std::string& member) {
  return Member(object, ".", member);
}
// Serves for globals, locals and the fields of a record alike. The name is bare, but the
// initialiser is markup.
std::string IntPointer(const std::string& name, const std::string& init = "") {
  return DeclStmt("int", "*", name, init);
}
// The declarator is markup, not a bare name, so that a row can pass `N("s")` for a single object
// or `Indexed(...)` for an array.
std::string StructS(const std::string& declarator, const std::string& init = "") {
  return DeclStmtOf(TagType("struct", "S"), declarator, init);
}
// The function takes no parameters, so pointers reach its body through globals, its own locals or
// the results of calls.
std::string VoidFunction(const std::string& name, const std::string& body) {
  return Function("void", name, {}, body);
}

/// `NAME(argument);` as the literal form marks a macro it cannot expand.
std::string StatementMacro(const std::string& name, const std::string& argument) {
  // The closing semicolon stands after the macro element, as plain text outside it.
  return "<macro>" + N(name) + "<argument_list>(<argument>" + argument +
         "</argument>)</argument_list></macro>;";
}

/// The unit: the globals and struct S, then `program`.
std::string C(const std::string& program) {
  // The shared declarations come first, so initialisers in `program` can take the address of `x`,
  // `y` or `z` and its declarations can use `struct S`. `program` may hold several functions and
  // further globals.
  return CUnit(DeclStmt("int", "", "x") + DeclStmt("int", "", "y") + DeclStmt("int", "", "z") +
               Record("struct", "S", IntPointer("f") + IntPointer("g")) + program);
}
/// The unit with one function f(void) holding `body`.
std::string InF(const std::string& body) { return C(VoidFunction("f", body)); }

// One fixture serves the three tables below, and each row becomes a test of its own, such as
// `Declarations/StatementForms.PointsToTheExpectedObjects/LocalInitialiser`.
class StatementForms : public ::testing::TestWithParam<Row> {};

// Analyses the row's document afresh and asks for the targets of one pointer. A failure prints the
// whole markup, since the helpers hide what the unit really contains.
TEST_P(StatementForms, PointsToTheExpectedObjects) {
  const Row& row = GetParam();
  EXPECT_EQ(walk_test::TargetsOf(*walk_test::Analyse(row.document), row.pointer), row.targets)
      << row.document;
}

// Declares `int *p; int *q;` without initialisers, so any target found later comes from the
// statement under test. It must stay above the tables that use it: globals of one source file are
// initialised in order, and an earlier use would read a string not yet constructed.
const std::string kPQ = IntPointer("p") + IntPointer("q");

// Many rows read the result through a second pointer, which shows which declaration a name was
// bound to. In InnerBlockScopeEnds the inner `p` holds `&y`, yet `q = p` after the block must give
// `x`, the outer one. The two shadowing rows share one unit and ask for the local and the global
// `p` in turn. In the LIST_HEAD row `f` stores `&x` and `g` stores `&y`; a single `list` for both
// functions would give `x` and `y` instead of `x` alone.
const Row kDeclarations[] = {
    {"LocalInitialiser", InF(IntPointer("p", Amp("x"))), "f:p", {"x"}},
    {"InitialiserFromALocal",
     InF(IntPointer("p", Amp("x")) + IntPointer("q", N("p"))),
     "f:q",
     {"x"}},
    {"LaterDeclaratorReadsAnEarlierOne",
     InF(DeclList({Decl("int", "*", "p", Amp("x")), NextDecl("*", "q", N("p"))})),
     "f:q",
     {"x"}},
    {"LaterDeclaratorOfAnotherLevel",
     InF(DeclList({Decl("int", "*", "p", Amp("x")), NextDecl("**", "pp", Amp("p"))})),
     "f:pp",
     {"f:p"}},
    {"GlobalInitialiser", C(IntPointer("g", Amp("y"))), "g", {"y"}},
    {"GlobalSetInOneFunctionReadInAnother",
     C(IntPointer("g") + VoidFunction("f", Set(N("g"), Amp("x"))) +
       VoidFunction("h", IntPointer("l", N("g")))),
     "h:l",
     {"x"}},
    {"LocalShadowsTheGlobal",
     C(IntPointer("p", Amp("x")) + VoidFunction("f", IntPointer("p", Amp("y")))),
     "f:p",
     {"y"}},
    {"GlobalUntouchedByTheShadow",
     C(IntPointer("p", Amp("x")) + VoidFunction("f", IntPointer("p", Amp("y")))),
     "p",
     {"x"}},
    {"LocalsOfTwoFunctionsStayApart",
     C(VoidFunction("f", IntPointer("p", Amp("x"))) + VoidFunction("h", IntPointer("p", Amp("y")))),
     "h:p",
     {"y"}},
    {"InnerBlockScopeEnds",
     InF(IntPointer("p", Amp("x")) + Block(IntPointer("p", Amp("y"))) + IntPointer("q", N("p"))),
     "f:q",
     {"x"}},
    {"InnerBlockSeesTheOuterLocal",
     InF(IntPointer("p", Amp("x")) + Block(Block(IntPointer("q", N("p"))))),
     "f:q",
     {"x"}},
    {"StaticLocal",
     InF(DeclStmtOf(Specified("static", Type("int", "*")), N("keep"), Amp("y"))),
     "f:keep",
     {"y"}},
    {"StaticGlobal",
     C(DeclStmtOf(Specified("static", Type("int", "*")), N("g"), Amp("z"))),
     "g",
     {"z"}},
    {"StringLiteral",
     InF(DeclStmtOf(Specified("const", Type("char", "*")), N("s"), String("\"hi\""))),
     "f:s",
     {"string@test.c"}},
    // LIST_HEAD(list); in two functions: each declares a local of its own.
    {"StatementMacroDeclaresALocalPerFunction",
     C(VoidFunction("f", StatementMacro("LIST_HEAD", "list") + Set(Dot("list", "f"), Amp("x"))) +
       VoidFunction("g", StatementMacro("LIST_HEAD", "list") + Set(Dot("list", "f"), Amp("y")))),
     "f:list.f",
     {"x"}},
    {"StatementMacroLeavesADeclaredLocalAlone",
     InF(IntPointer("p") + StatementMacro("KEEP", "p") + Set(N("p"), Amp("x"))),
     "f:p",
     {"x"}},
};
// The row name becomes part of the test name, so it has to be unique within its table and consist
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Declarations, StatementForms, ::testing::ValuesIn(kDeclarations),
                         [](const auto& info) { return std::string(info.param.name); });

// if (x) { while (y) { for (q = p; q; ) { { p = &z; } } } }
const std::string kNestedBodies =
    If(N("x"), Block(While(N("y"), Block(For(Assign(N("q"), N("p")), N("q"), "",
                                             Block(Block(Set(N("p"), Amp("z")))))))));

// Targets from alternative paths are joined: the if and else rows expect the assignments of all
// branches together. In ForInitIncrementAndBody the body copies `p` to `q` and must see both `&x`
// from the head's first part and `&y` from its increment. In NestedBodies `q = p` stands before `p
// = &z` in the text, and `q` must still get `z`. The two switch rows use the same unit, one
// looking at the case and the other at the default after the break.
const Row kControl[] = {
    {"IfThenAndElse",
     InF(kPQ + If(N("x"), PseudoBlock(Set(N("p"), Amp("x"))), Block(Set(N("p"), Amp("y"))))),
     "f:p",
     {"x", "y"}},
    {"ElseIfAndFinalElse",
     InF(kPQ + If(N("x"), PseudoBlock(Set(N("p"), Amp("x"))),
                  ElseIf(N("y"), PseudoBlock(Set(N("p"), Amp("y"))),
                         PseudoBlock(Set(N("p"), Amp("z")))))),
     "f:p",
     {"x", "y", "z"}},
    {"AssignmentInIfCondition", InF(kPQ + If(Assign(N("p"), Amp("x")), Block(""))), "f:p", {"x"}},
    {"WhileBody", InF(kPQ + While(N("x"), PseudoBlock(Set(N("p"), Amp("y"))))), "f:p", {"y"}},
    {"AssignmentInWhileCondition",
     InF(kPQ + Set(N("q"), Amp("z")) + While(Paren(Assign(N("p"), N("q"))), Block(""))),
     "f:p",
     {"z"}},
    {"DoBody", InF(kPQ + Do(Block(Set(N("p"), Amp("x"))), Number("0"))), "f:p", {"x"}},
    {"ForInitIncrementAndBody",
     InF(kPQ + For(Assign(N("p"), Amp("x")), N("p"), Assign(N("p"), Amp("y")),
                   PseudoBlock(Set(N("q"), N("p"))))),
     "f:q",
     {"x", "y"}},
    {"ForDeclaresItsVariable",
     InF(kPQ + For(Decl("int", "*", "i", Amp("x")), N("i"), Assign(N("i"), Number("0")),
                   Block(Set(N("q"), N("i"))))),
     "f:q",
     {"x"}},
    {"SwitchCase",
     InF(kPQ + Switch(N("x"), Case(Number("1")) + Set(N("p"), Amp("z")) + Break() + Default() +
                                  Set(N("q"), Amp("x")))),
     "f:p",
     {"z"}},
    {"SwitchDefault",
     InF(kPQ + Switch(N("x"), Case(Number("1")) + Set(N("p"), Amp("z")) + Break() + Default() +
                                  Set(N("q"), Amp("x")))),
     "f:q",
     {"x"}},
    {"NestedBodies", InF(kPQ + kNestedBodies), "f:q", {"z"}},
    {"ReturnOfAnAddress",
     C(FunctionOf(Type("int", "*"), "get", {}, Return(Amp("y"))) +
       VoidFunction("f", IntPointer("p", Call(N("get"), {})))),
     "f:p",
     {"y"}},
    {"ReturnInsideABranch",
     C(FunctionOf(Type("int", "*"), "get", {},
                  If(N("x"), PseudoBlock(Return(Amp("x")))) + Return(Amp("z"))) +
       VoidFunction("f", IntPointer("p", Call(N("get"), {})))),
     "f:p",
     {"x", "z"}},
};
// A row added to `kControl` is picked up here without further registration.
INSTANTIATE_TEST_SUITE_P(Control, StatementForms, ::testing::ValuesIn(kControl),
                         [](const auto& info) { return std::string(info.param.name); });

// These rows fix what is kept apart and what is shared. Fields are separate: after `o.in.f = &x`,
// reading `o.in.g` gives nothing. Union members are one object, so a store through `u.i` is read
// back through `u.c`. Array elements are one object too: `arr[0].f = &x` makes `arr[1].f` point to
// `x`, and an initialiser list gives the array the targets of both elements. The designated rows
// set `g` by name; filling by position would have put `&y` in `f`, which the second of them
// expects to be empty.
const Row kAggregates[] = {
    {"GlobalStructField",
     C(StructS(N("gs")) + VoidFunction("f", Set(Dot("gs", "f"), Amp("x")))),
     "gs.f",
     {"x"}},
    {"InitialiserListFillsFieldsInOrder",
     InF(StructS(N("s"), InitList({Amp("x"), Amp("y")}))),
     "f:s.g",
     {"y"}},
    {"DesignatedInitialiser",
     InF(StructS(N("s"), InitList({"<designator>." + N("g") + "</designator> = " + Amp("y")}))),
     "f:s.g",
     {"y"}},
    {"DesignatedInitialiserLeavesTheOtherField",
     InF(StructS(N("s"), InitList({"<designator>." + N("g") + "</designator> = " + Amp("y")})) +
         IntPointer("q", Dot("s", "f"))),
     "f:q",
     {}},
    {"StructCopyCopiesEachField",
     InF(StructS(N("s"), InitList({Amp("x"), Amp("y")})) + StructS(N("t")) + Set(N("t"), N("s"))),
     "f:t.f",
     {"x"}},
    {"NestedStructField",
     C(Record("struct", "O", StructS(N("in"))) +
       VoidFunction("f", DeclStmtOf(TagType("struct", "O"), N("o")) + IntPointer("q") +
                             Set(Compound({N("o"), Op("."), N("in"), Op("."), N("f")}), Amp("x")) +
                             Set(N("q"), Compound({N("o"), Op("."), N("in"), Op("."), N("f")})))),
     "f:q",
     {"x"}},
    {"NestedStructOtherFieldStaysEmpty",
     C(Record("struct", "O", StructS(N("in"))) +
       VoidFunction("f", DeclStmtOf(TagType("struct", "O"), N("o")) + IntPointer("q") +
                             Set(Compound({N("o"), Op("."), N("in"), Op("."), N("f")}), Amp("x")) +
                             Set(N("q"), Compound({N("o"), Op("."), N("in"), Op("."), N("g")})))),
     "f:q",
     {}},
    {"UnionMembersShareTheirObject",
     C(Record("union", "U", IntPointer("i") + DeclStmt("char", "*", "c")) +
       VoidFunction("f", DeclStmtOf(TagType("union", "U"), N("u")) + IntPointer("q") +
                             Set(Dot("u", "i"), Amp("x")) + Set(N("q"), Dot("u", "c")))),
     "f:q",
     {"x"}},
    {"ArrayInitialiserList",
     InF(DeclStmtOf(Type("int", "*"), Indexed("a", {Number("2")}), InitList({Amp("x"), Amp("y")}))),
     "f:a",
     {"x", "y"}},
    {"ArrayOfStructsSharesTheField",
     InF(StructS(Indexed("arr", {Number("2")})) + IntPointer("q") +
         Set(Compound({N("arr"), Index(Number("0")), Op("."), N("f")}), Amp("x")) +
         Set(N("q"), Compound({N("arr"), Index(Number("1")), Op("."), N("f")}))),
     "f:q",
     {"x"}},
    {"GlobalArraySetAndReadInTwoFunctions",
     C(DeclStmtOf(Type("int", "*"), Indexed("ga", {Number("2")})) +
       VoidFunction("f", Set(Indexed("ga", {Number("0")}), Amp("z"))) +
       VoidFunction("h", IntPointer("q", Indexed("ga", {Number("1")})))),
     "h:q",
     {"z"}},
};
// The `Aggregates` prefix keeps these tests apart from the other two tables, so a row name may be
// used again across tables.
INSTANTIATE_TEST_SUITE_P(Aggregates, StatementForms, ::testing::ValuesIn(kAggregates),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
