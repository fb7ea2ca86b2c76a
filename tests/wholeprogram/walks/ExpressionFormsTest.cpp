// ExpressionFormsTest.cpp - each expression form of the second walk, one row each.
//
// Every row is a few statements inside one C function over the same locals
// (below), the pointer to look at and the objects it must point to. The rows
// are grouped by the operator under test; the precedence rows are written so
// that a wrong grouping (a member taken before a dereference, a comma taken
// inside an assignment) gives a different set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WalkRun.hpp"
#include "tests/support/TesselMarkup.hpp"

namespace {

using namespace tessel;

struct Row {
  const char* name;
  std::string statements;
  const char* pointer;
  std::vector<std::string> targets;
};

std::ostream& operator<<(std::ostream& out, const Row& row) { return out << row.name; }

std::string Stmt(const std::string& expr) { return ExprStmt(expr); }
std::string Set(const std::string& lhs, const std::string& rhs) { return Stmt(Assign(lhs, rhs)); }
std::string Star(const std::string& operand) { return Op("*") + operand; }
std::string Amp(const std::string& operand) { return Op("&amp;") + operand; }
std::string Dot(const std::string& object, const std::string& member) {
  return Member(object, ".", member);
}
std::string N(const std::string& name) { return Name(name); }

/// int x, y, z; struct S { int *f; int *g; int **h; struct S *next; };
/// void f(void) { int *p, *q, *r; int **pp; struct S s, t, *ps; int *a[3]; ... }
std::string Program(const std::string& statements) {
  const std::string pointerField = DeclStmt("int", "*", "f") + DeclStmt("int", "*", "g") +
                                   DeclStmt("int", "**", "h") +
                                   DeclStmtOf(TagType("struct", "S", "*"), Name("next"));
  const std::string locals = DeclStmt("int", "*", "p") + DeclStmt("int", "*", "q") +
                             DeclStmt("int", "*", "r") + DeclStmt("int", "**", "pp") +
                             DeclStmtOf(TagType("struct", "S"), Name("s")) +
                             DeclStmtOf(TagType("struct", "S"), Name("t")) +
                             DeclStmtOf(TagType("struct", "S", "*"), Name("ps")) +
                             DeclStmtOf(Type("int", "*"), Indexed("a", {Number("3")}));
  return CUnit(DeclStmt("int", "", "x") + DeclStmt("int", "", "y") + DeclStmt("int", "", "z") +
               Record("struct", "S", pointerField) +
               Function("void", "f", {}, locals + statements));
}

class ExpressionForms : public ::testing::TestWithParam<Row> {};

TEST_P(ExpressionForms, PointsToTheExpectedObjects) {
  const Row& row = GetParam();
  const std::string document = Program(row.statements);
  EXPECT_EQ(walk_test::TargetsOf(*walk_test::Analyse(document), row.pointer), row.targets)
      << document;
}

// p = &x; pp = &p, shared by the rows that read through pp.
const std::string kPtoX = Set(N("p"), Amp(N("x")));
const std::string kPPtoP = Set(N("pp"), Amp(N("p")));

const Row kAddressAndDereference[] = {
    {"AddressOf", kPtoX, "f:p", {"x"}},
    {"Copy", kPtoX + Set(N("q"), N("p")), "f:q", {"x"}},
    {"Load", kPtoX + kPPtoP + Set(N("q"), Star(N("pp"))), "f:q", {"x"}},
    {"Store", kPPtoP + Set(Star(N("pp")), Amp(N("y"))), "f:p", {"y"}},
    {"StoreLeavesThePointerItself", kPPtoP + Set(Star(N("pp")), Amp(N("y"))), "f:pp", {"f:p"}},
    {"DoubleLoad", kPtoX + kPPtoP + Set(N("q"), Star(Star(Amp(N("pp"))))), "f:q", {"x"}},
    {"DereferenceOfAddressIsTheVariable", kPtoX + Set(N("q"), Star(Amp(N("p")))), "f:q", {"x"}},
    {"AddressOfDereferenceIsThePointer", kPtoX + Set(N("q"), Amp(Star(N("p")))), "f:q", {"x"}},
    {"StoreThroughDereferencedAddress", Set(Star(Amp(N("p"))), Amp(N("z"))), "f:p", {"z"}},
    {"ReassignmentAccumulates", kPtoX + Set(N("p"), Amp(N("y"))), "f:p", {"x", "y"}},
    {"NothingAssignedIsEmpty", Set(N("q"), N("p")), "f:q", {}},
};
INSTANTIATE_TEST_SUITE_P(AddressAndDereference, ExpressionForms,
                         ::testing::ValuesIn(kAddressAndDereference),
                         [](const auto& info) { return std::string(info.param.name); });

const Row kMembers[] = {
    {"DotStore", Set(Dot("s", "f"), Amp(N("x"))), "f:s.f", {"x"}},
    {"FieldsStayApart",
     Set(Dot("s", "f"), Amp(N("x"))) + Set(Dot("s", "g"), Amp(N("y"))) + Set(N("q"), Dot("s", "g")),
     "f:q",
     {"y"}},
    {"ObjectsStayApart",
     Set(Dot("s", "f"), Amp(N("x"))) + Set(Dot("t", "f"), Amp(N("y"))) + Set(N("q"), Dot("t", "f")),
     "f:q",
     {"y"}},
    {"ArrowStoreReachesTheObject",
     Set(N("ps"), Amp(N("s"))) + Set(Arrow("ps", "f"), Amp(N("x"))) + Set(N("q"), Dot("s", "f")),
     "f:q",
     {"x"}},
    {"ArrowLoad",
     Set(Dot("s", "f"), Amp(N("y"))) + Set(N("ps"), Amp(N("s"))) + Set(N("q"), Arrow("ps", "f")),
     "f:q",
     {"y"}},
    {"ArrowChain",
     Set(Dot("s", "next"), Amp(N("t"))) + Set(Dot("t", "f"), Amp(N("z"))) +
         Set(N("ps"), Amp(N("s"))) +
         Set(N("q"), Compound({N("ps"), Op("-&gt;"), N("next"), Op("-&gt;"), N("f")})),
     "f:q",
     {"z"}},
    {"ParenthesisedDereferenceThenDot",
     Set(Dot("s", "f"), Amp(N("y"))) + Set(N("ps"), Amp(N("s"))) +
         Set(N("q"), Paren(Star(N("ps"))) + Op(".") + N("f")),
     "f:q",
     {"y"}},
    {"AddressOfField",
     Set(N("pp"), Amp(Dot("s", "f"))) + Set(Star(N("pp")), Amp(N("x"))) +
         Set(N("q"), Dot("s", "f")),
     "f:q",
     {"x"}},
    {"AddressOfFieldNamesTheField", Set(N("pp"), Amp(Dot("s", "f"))), "f:pp", {"f:s.f"}},
};
INSTANTIATE_TEST_SUITE_P(Members, ExpressionForms, ::testing::ValuesIn(kMembers),
                         [](const auto& info) { return std::string(info.param.name); });

const Row kIndexing[] = {
    {"ElementsShareOneObject",
     Set(Indexed("a", {Number("1")}), Amp(N("y"))) + Set(N("q"), Indexed("a", {Number("2")})),
     "f:q",
     {"y"}},
    {"IndexExpressionIsRead",
     Set(Indexed("a", {N("x") + " " + Op("+") + " " + Number("1")}), Amp(N("x"))) +
         Set(N("q"), Indexed("a", {Number("0")})),
     "f:q",
     {"x"}},
    {"AddressOfElementIsTheArray", Set(N("pp"), Amp(Indexed("a", {Number("1")}))), "f:pp", {"f:a"}},
    {"StoreThroughAddressOfElement",
     Set(N("pp"), Amp(Indexed("a", {Number("1")}))) + Set(Star(N("pp")), Amp(N("z"))) +
         Set(N("q"), Indexed("a", {Number("0")})),
     "f:q",
     {"z"}},
    {"PointerIndexedIsDereferenced",
     kPtoX + kPPtoP + Set(N("q"), Indexed("pp", {Number("0")})),
     "f:q",
     {"x"}},
    {"AddressOfDoubleIndex",
     Set(Indexed("a", {Number("0")}), Amp(N("y"))) +
         Set(N("q"), Amp(Indexed("a", {Number("0"), Number("0")}))),
     "f:q",
     {"y"}},
    {"IndexedField",
     kPtoX + Set(Dot("s", "h"), Amp(N("p"))) + Set(Indexed("a", {Number("0")}), Amp(N("z"))) +
         Set(N("q"), Compound({N("s"), Op("."), N("h"), Index(Number("0"))})),
     "f:q",
     {"x"}},
    {"ArrayNameDecaysToItsAddress",
     Set(Indexed("a", {Number("0")}), Amp(N("y"))) + Set(N("pp"), N("a")),
     "f:pp",
     {"f:a"}},
};
INSTANTIATE_TEST_SUITE_P(Indexing, ExpressionForms, ::testing::ValuesIn(kIndexing),
                         [](const auto& info) { return std::string(info.param.name); });

const Row kAssignments[] = {
    {"ChainGivesTheLeftmost", Set(N("p"), Assign(N("q"), Amp(N("y")))), "f:p", {"y"}},
    {"ChainGivesTheMiddle", Set(N("p"), Assign(N("q"), Amp(N("y")))), "f:q", {"y"}},
    {"ChainOfThree", Set(N("p"), Assign(N("q"), Assign(N("r"), Amp(N("z"))))), "f:p", {"z"}},
    {"ChainThroughAStore", kPPtoP + Set(N("q"), Assign(Star(N("pp")), Amp(N("x")))), "f:q", {"x"}},
    {"PlusAssignKeepsTheObject",
     kPtoX + Stmt(N("p") + " " + Op("+=") + " " + Number("2")),
     "f:p",
     {"x"}},
    {"MinusAssignKeepsTheObject",
     kPtoX + Stmt(N("p") + " " + Op("-=") + " " + Number("1")),
     "f:p",
     {"x"}},
    {"PlusAssignOfAPointerAddsItsObjects",
     Set(N("q"), Amp(N("y"))) + Stmt(N("p") + " " + Op("+=") + " " + N("q")),
     "f:p",
     {"y"}},
    {"AssignmentInsideParentheses", Set(N("q"), Paren(Assign(N("p"), Amp(N("x"))))), "f:q", {"x"}},
    {"ParenthesisedLeftSide", kPtoX + Set(Paren(N("q")), N("p")), "f:q", {"x"}},
    {"ParenthesisedStoreTarget", kPPtoP + Set(Star(Paren(N("pp"))), Amp(N("y"))), "f:p", {"y"}},
};
INSTANTIATE_TEST_SUITE_P(Assignments, ExpressionForms, ::testing::ValuesIn(kAssignments),
                         [](const auto& info) { return std::string(info.param.name); });

const std::string kComma = Op(",") + " ";

const Row kCommaAndConditional[] = {
    {"CommaGivesItsLastOperand",
     Set(N("q"), Amp(N("x"))) + Set(N("p"), Paren(N("q") + kComma + Amp(N("z")))),
     "f:p",
     {"z"}},
    {"CommaBindsLooserThanAssignment",
     Stmt(Assign(N("p"), Amp(N("x"))) + kComma + Amp(N("y"))),
     "f:p",
     {"x"}},
    {"CommaSeparatesTwoAssignments",
     Stmt(Assign(N("p"), Amp(N("x"))) + kComma + Assign(N("q"), Amp(N("y")))),
     "f:q",
     {"y"}},
    {"ConditionalJoinsBothBranches",
     Set(N("p"), N("x") + " " + Op("?") + " " + Amp(N("x")) + " " + Op(":") + " " + Amp(N("y"))),
     "f:p",
     {"x", "y"}},
    {"ConditionalNestsToTheRight",
     Set(N("p"), N("x") + " " + Op("?") + " " + Amp(N("x")) + " " + Op(":") + " " + N("y") + " " +
                     Op("?") + " " + Amp(N("y")) + " " + Op(":") + " " + Amp(N("z"))),
     "f:p",
     {"x", "y", "z"}},
    {"ConditionIsNotAValue",
     Set(N("p"), Amp(N("z"))) + Set(N("q"), N("p") + " " + Op("?") + " " + Amp(N("x")) + " " +
                                                Op(":") + " " + Amp(N("y"))),
     "f:q",
     {"x", "y"}},
    {"ConditionOfComparisonBindsTighter",
     Set(N("q"), N("x") + " " + Op("+") + " " + Number("1") + " " + Op("?") + " " + Amp(N("x")) +
                     " " + Op(":") + " " + Amp(N("y"))),
     "f:q",
     {"x", "y"}},
    {"AssignmentsInBothBranches",
     Stmt(N("x") + " " + Op("?") + " " + Paren(Assign(N("p"), Amp(N("x")))) + " " + Op(":") + " " +
          Paren(Assign(N("p"), Amp(N("y"))))),
     "f:p",
     {"x", "y"}},
};
INSTANTIATE_TEST_SUITE_P(CommaAndConditional, ExpressionForms,
                         ::testing::ValuesIn(kCommaAndConditional),
                         [](const auto& info) { return std::string(info.param.name); });

const Row kCastsAndArithmetic[] = {
    {"CastOfAnAddress", Set(N("p"), Cast(Type("int", "*"), Amp(N("x")))), "f:p", {"x"}},
    {"CastOfACast",
     kPtoX + Set(N("q"), Cast(Type("int", "*"), Cast(Type("char", "*"), N("p")))),
     "f:q",
     {"x"}},
    {"CastOfALoad",
     kPtoX + kPPtoP + Set(N("q"), Cast(Type("int", "*"), Star(N("pp")))),
     "f:q",
     {"x"}},
    {"CastToAnInteger", kPtoX + Set(N("q"), Cast(Type("long"), N("p"))), "f:q", {"x"}},
    {"PointerPlusInteger",
     kPtoX + Set(N("q"), N("p") + " " + Op("+") + " " + Number("1")),
     "f:q",
     {"x"}},
    {"IntegerPlusPointer",
     kPtoX + Set(N("q"), Number("1") + " " + Op("+") + " " + N("p")),
     "f:q",
     {"x"}},
    {"PointerMinusProduct",
     kPtoX + Set(N("q"), N("p") + " " + Op("-") + " " + N("x") + " " + Op("*") + " " + Number("2")),
     "f:q",
     {"x"}},
    // The difference of two pointers is an offset, not a pointer: added to a
    // pointer it points into that pointer's object only.
    {"DifferenceOfTwoPointersIsNoPointer",
     kPtoX + Set(N("q"), Amp(N("y"))) +
         Set(N("r"), Cast(Type("int", "*"), Paren(N("p") + " " + Op("-") + " " + N("q")))),
     "f:r",
     {}},
    {"PointerPlusADifferenceStaysInThePointersObject",
     kPtoX + Set(N("q"), Amp(N("y"))) +
         Set(N("r"), N("q") + " " + Op("+") + " " + Paren(N("p") + " " + Op("-") + " " + N("q"))),
     "f:r",
     {"y"}},
    {"LoadThenAdd",
     kPtoX + kPPtoP + Set(N("q"), Star(N("pp")) + " " + Op("+") + " " + Number("1")),
     "f:q",
     {"x"}},
    {"AddThenLoad",
     kPtoX + kPPtoP + Set(N("q"), Star(Paren(N("pp") + " " + Op("+") + " " + Number("1")))),
     "f:q",
     {"x"}},
    {"ComparisonGivesNoPointer",
     kPtoX + Set(N("q"), Cast(Type("int", "*"), Paren(N("p") + " " + Op("==") + " " + N("q")))),
     "f:q",
     {}},
    {"PointerTaggedWithBitOr",
     kPtoX + Set(N("q"), Cast(Type("int", "*"), Paren(Cast(Type("long"), N("p")) + " " + Op("|") +
                                                      " " + Number("1")))),
     "f:q",
     // An integer made a pointer: what it carries, and whatever escaped.
     {"external@world", "x"}},
};
INSTANTIATE_TEST_SUITE_P(CastsAndArithmetic, ExpressionForms,
                         ::testing::ValuesIn(kCastsAndArithmetic),
                         [](const auto& info) { return std::string(info.param.name); });

const Row kPrecedence[] = {
    // *s.h is *(s.h): the member first, then the load.
    {"DereferenceOfAMember",
     kPtoX + Set(Dot("s", "h"), Amp(N("p"))) + Set(N("q"), Star(Dot("s", "h"))),
     "f:q",
     {"x"}},
    {"DereferenceOfAnArrow",
     kPtoX + Set(Dot("s", "h"), Amp(N("p"))) + Set(N("ps"), Amp(N("s"))) +
         Set(N("q"), Star(Arrow("ps", "h"))),
     "f:q",
     {"x"}},
    {"PostIncrementThenLoad", kPtoX + kPPtoP + Set(N("q"), Star(N("pp") + Op("++"))), "f:q", {"x"}},
    {"PreIncrementThenLoad", kPtoX + kPPtoP + Set(N("q"), Star(Op("++") + N("pp"))), "f:q", {"x"}},
    {"StoreThroughPostIncrement",
     kPPtoP + Set(Star(N("pp") + Op("++")), Amp(N("y"))),
     "f:p",
     {"y"}},
    {"PostIncrementOfAPointerKeepsIt", kPtoX + Set(N("q"), N("p") + Op("++")), "f:q", {"x"}},
    {"NegationGivesNoPointer",
     kPtoX + Set(N("q"), Cast(Type("int", "*"), Op("!") + N("p"))),
     "f:q",
     {}},
    {"AddressOfAParenthesisedLoadIsThePointer",
     kPtoX + kPPtoP + Set(N("pp"), Amp(Paren(Star(N("pp"))))),
     "f:pp",
     {"f:p"}},
    {"LoadOfAParenthesisedAddress", kPtoX + Set(N("q"), Star(Paren(Amp(N("p"))))), "f:q", {"x"}},
};
INSTANTIATE_TEST_SUITE_P(Precedence, ExpressionForms, ::testing::ValuesIn(kPrecedence),
                         [](const auto& info) { return std::string(info.param.name); });

// Pointer arithmetic by an amount that is not a constant: from a field's
// address it may reach every field of the object (C lays them out in one
// block); a constant offset and a whole object stay as they are.
const std::string kSFtoX =
    Set(Dot(N("s"), N("f")), Amp(N("x"))) + Set(Dot(N("s"), N("g")), Amp(N("y")));
const Row kUnknownOffsets[] = {
    {"FieldAddressPlusVariable",
     kSFtoX + Set(N("pp"), Amp(Dot(N("s"), N("f"))) + " " + Op("+") + " " + N("x")) +
         Set(N("p"), Star(N("pp"))),
     "f:p",
     {"x", "y"}},
    {"FieldAddressPlusVariableReachesTheObject",
     kSFtoX + Set(N("pp"), Amp(Dot(N("s"), N("f"))) + " " + Op("+") + " " + N("x")),
     "f:pp",
     {"f:s", "f:s.f", "f:s.g", "f:s.h", "f:s.next"}},
    {"VariablePlusFieldAddress",
     kSFtoX + Set(N("pp"), N("x") + " " + Op("+") + " " + Amp(Dot(N("s"), N("g")))) +
         Set(N("p"), Star(N("pp"))),
     "f:p",
     {"x", "y"}},
    {"FieldAddressPlusConstantStaysTheField",
     kSFtoX + Set(N("pp"), Amp(Dot(N("s"), N("f"))) + " " + Op("+") + " " + Number("1")),
     "f:pp",
     {"f:s.f"}},
    {"CompoundAddOfAVariable",
     kSFtoX + Set(N("pp"), Amp(Dot(N("s"), N("g")))) +
         Stmt(N("pp") + " " + Op("+=") + " " + N("x")) + Set(N("p"), Star(N("pp"))),
     "f:p",
     {"x", "y"}},
    {"ArrayPlusVariableStaysTheArray",
     Set(N("pp"), N("a") + " " + Op("+") + " " + N("x")),
     "f:pp",
     {"f:a"}},
    // An index is the same step: pp[x] from &s.f reads, writes and takes any
    // cell of s, pp[1] too; pp[0] is s.f, and an array indexed stays itself.
    {"IndexOfAFieldAddressByAVariable",
     kSFtoX + Set(N("pp"), Amp(Dot(N("s"), N("f")))) + Set(N("p"), Indexed("pp", {N("x")})),
     "f:p",
     {"x", "y"}},
    {"IndexOfAFieldAddressByALiteral",
     kSFtoX + Set(N("pp"), Amp(Dot(N("s"), N("f")))) + Set(N("p"), Indexed("pp", {Number("1")})),
     "f:p",
     {"x", "y"}},
    {"IndexZeroStaysTheField",
     kSFtoX + Set(N("pp"), Amp(Dot(N("s"), N("f")))) + Set(N("p"), Indexed("pp", {Number("0")})),
     "f:p",
     {"x"}},
    {"AddressOfAnIndexReachesTheObject",
     kSFtoX + Set(N("pp"), Amp(Dot(N("s"), N("f")))) + Set(N("pp"), Amp(Indexed("pp", {N("x")}))),
     "f:pp",
     {"f:s", "f:s.f", "f:s.g", "f:s.h", "f:s.next"}},
    {"StoreThroughAnIndexReachesTheOtherFields",
     kSFtoX + Set(N("pp"), Amp(Dot(N("s"), N("f")))) + Set(Indexed("pp", {N("x")}), Amp(N("z"))) +
         Set(N("p"), Dot(N("s"), N("g"))),
     "f:p",
     {"y", "z"}},
    {"AnIntegerIndexedByAPointer",
     kSFtoX + Set(N("pp"), Amp(Dot(N("s"), N("g")))) + Set(N("p"), Indexed("x", {N("pp")})),
     "f:p",
     {"x", "y"}},
    {"IndexOfAnArrayStaysTheArray", Set(N("pp"), Amp(Indexed("a", {N("x")}))), "f:pp", {"f:a"}},
};
INSTANTIATE_TEST_SUITE_P(UnknownOffsets, ExpressionForms, ::testing::ValuesIn(kUnknownOffsets),
                         [](const auto& info) { return std::string(info.param.name); });

// Objects have the fields their types declare. A record asked for a field
// it lacks is used as another type: it is collapsed, and every write reaches
// every read. Scalars, arrays of pointers and string literals have no fields:
// read as records they are read whole.
const std::string kPStoS = Set(N("ps"), Amp(N("s")));
std::string AsS(const std::string& operand) { return Cast(TagType("struct", "S", "*"), operand); }
const Row kTypedFields[] = {
    {"AFieldTheRecordLacksReadsTheWholeRecord",
     kPStoS + Set(Dot("s", "f"), Amp(N("x"))) + Set(N("q"), Arrow("ps", "missing")),
     "f:q",
     {"x"}},
    {"AWriteThroughAFieldTheRecordLacksReachesItsFields",
     kPStoS + Set(Arrow("ps", "missing"), Amp(N("y"))) + Set(N("q"), Dot("s", "g")),
     "f:q",
     {"y"}},
    {"DeclaredFieldsStayApart",
     kPStoS + Set(Arrow("ps", "f"), Amp(N("x"))) + Set(N("q"), Dot("s", "g")),
     "f:q",
     {}},
    {"AScalarReadAsARecordIsReadWhole",
     kPtoX + Set(N("ps"), AsS(Amp(N("p")))) + Set(N("q"), Arrow("ps", "g")),
     "f:q",
     {"x"}},
    {"AnArrayOfPointersReadAsARecordIsReadWhole",
     Set(Indexed("a", {Number("0")}), Amp(N("x"))) + Set(N("ps"), AsS(N("a"))) +
         Set(N("q"), Arrow("ps", "g")),
     "f:q",
     {"x"}},
    {"AStringLiteralHasNoFields",
     Set(N("ps"), AsS(String("\"abc\""))) + Set(N("pp"), Amp(Arrow("ps", "h"))),
     "f:pp",
     {"string@test.c"}},
};
INSTANTIATE_TEST_SUITE_P(TypedFields, ExpressionForms, ::testing::ValuesIn(kTypedFields),
                         [](const auto& info) { return std::string(info.param.name); });

// Forms of GNU C and C11 that yield a value of their own making.
const Row kValueForms[] = {
    // (struct S){ &x, &y }: an object of its own, initialised field by field.
    {"CompoundLiteralIsAnObject",
     Set(N("ps"), Amp("(" + TagType("struct", "S") + ")" + InitList({Amp(N("x")), Amp(N("y"))}))) +
         Set(N("p"), Arrow(N("ps"), "g")),
     "f:p",
     {"y"}},
    // ({ int *t = &x; t; }): the statements run, the last one is the value.
    {"StatementExpressionYieldsItsLastStatement",
     Set(N("p"), Paren(Block(DeclStmt("int", "*", "t", Amp(N("x"))) + Stmt(N("t"))))),
     "f:p",
     {"x"}},
    // q ?: r (GNU C), its operator left as text: q itself, or r.
    {"ConditionalWithoutItsMiddle",
     Set(N("q"), Amp(N("x"))) + Set(N("r"), Amp(N("y"))) + Set(N("p"), N("q") + " ?: " + N("r")),
     "f:p",
     {"x", "y"}},
    // _Generic(q, int *: p, default: r): any association, never the control.
    {"GenericSelectionMayBeAnyAssociation",
     kPtoX + Set(N("r"), Amp(N("y"))) + Set(N("q"), Amp(N("z"))) + Set(N("pp"), Amp(N("p"))) +
         Stmt(N("pp") + " " + Op("=") + " _Generic(" + N("q") + ", int *: " + Amp(N("p")) +
              ", default: " + Amp(N("r")) + ")"),
     "f:pp",
     {"f:p", "f:r"}},
};
INSTANTIATE_TEST_SUITE_P(ValueForms, ExpressionForms, ::testing::ValuesIn(kValueForms),
                         [](const auto& info) { return std::string(info.param.name); });

// The address of an array is a pointer to the array: dereferenced or indexed
// it is the array again, which decays to its address as a plain `a` does.
const Row kArrayAddresses[] = {
    // *&a is the array a again, which decays to its address as a plain a does.
    {"DereferencedAddressOfAnArrayDecays",
     Set(Indexed("a", {Number("0")}), Amp(N("y"))) + Set(N("pp"), Star(Amp(N("a")))),
     "f:pp",
     {"f:a"}},
    // (&a)[1] indexes the address of the array: an array again (the one after
    // a, the same object here), which decays to its address.
    {"IndexOfAParenthesisedAddress",
     Set(Indexed("a", {Number("0")}), Amp(N("y"))) +
         Set(N("pp"), Paren(Amp(N("a"))) + "[" + Number("1") + "]"),
     "f:pp",
     {"f:a"}},
};
INSTANTIATE_TEST_SUITE_P(ArrayAddresses, ExpressionForms, ::testing::ValuesIn(kArrayAddresses),
                         [](const auto& info) { return std::string(info.param.name); });

// An expression nested past the reader's limit loses its flows: that is
// reported once per expression, with the statement's file, and one level
// less is followed in full.
TEST(ExpressionNesting, TooDeepIsReportedAndNotSilentlyLost) {
  struct Case {
    int depth;
    std::size_t warnings;
    std::vector<std::string> targets;
  };
  const Case cases[] = {{390, 0, {"x"}}, {1000, 1, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    std::string nested = Amp(N("x"));
    for (int i = 0; i < c.depth; ++i) nested = Paren(nested);
    auto analysis = walk_test::Analyse(Program(Set(N("p"), nested) + Set(N("q"), nested)));
    const auto& warnings = analysis->Facts().warnings;
    ASSERT_EQ(warnings.size(), c.warnings * 2);  // one per statement
    for (const auto& warning : warnings) {
      EXPECT_EQ(warning.file, "test.c");
      EXPECT_NE(warning.message.find("nested deeper"), std::string::npos);
    }
    EXPECT_EQ(walk_test::TargetsOf(*analysis, "f:p"), c.targets);
  }
}

// Text the markup leaves in an expression where a name, a member or a call
// should be (code clang could not make sense of) is skipped, as is what
// does not parse: each expression that loses a flow so is reported once,
// and ordinary expressions are not.
TEST(SkippedText, IsReportedOncePerExpressionWhereAFlowMayBeLost) {
  struct Case {
    const char* name;
    std::string statements;
    std::size_t warnings;
    const char* message;  ///< part of every warning
  };
  const Case cases[] = {
      {"AMemberAsText", Set(N("p"), N("ps") + "-&gt;f"), 1,
       "expression text not read: '->f': its pointer flows are not followed"},
      {"TwoTextsInOneExpression", Set(N("p"), N("ps") + "-&gt;f") + Set(N("q"), N("ps") + "-&gt;g"),
       2, "expression text not read: '->"},
      {"ACallNotMarkedAsOne", Set(N("p"), N("g") + " (" + N("q") + ")"), 1,
       "expression not read from '( q )'"},
      {"OneWarningForTextAndWhatDoesNotParse", Set(N("p"), N("ps") + "-&gt;f " + N("q")), 1,
       "expression text not read"},
      {"NumbersAndBracketsAsText", Set(N("p"), Indexed("a", {"1"})) + Stmt(N("x") + " = 1 "), 0,
       ""},
      {"OrdinaryForms",
       Set(N("p"), N("q") + " " + Op("?") + " " + N("r") + " " + Op(":") + " " + N("q")) +
           Set(N("p"), N("q") + " ?: " + N("r")) +
           Stmt(N("pp") + " " + Op("=") + " _Generic(" + N("q") + ", int *: " + Amp(N("p")) +
                ", default: " + Amp(N("r")) + ")"),
       0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto analysis = walk_test::Analyse(Program(c.statements));
    const auto& warnings = analysis->Facts().warnings;
    EXPECT_EQ(warnings.size(), c.warnings);
    for (const auto& warning : warnings) {
      EXPECT_EQ(warning.file, "test.c");
      EXPECT_NE(warning.message.find(c.message), std::string::npos) << warning.message;
    }
  }
}

}  // namespace
