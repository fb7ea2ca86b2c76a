// CallBindingTest.cpp - how the analysis binds calls, from built markup.
//
// Every row is a whole unit over the globals x, y, z and the functions
// int *id(int *a) { return a; }, int *other(int *b) { return &z; } and
// void set(int **d, int *v) { *d = v; }, with a pointer, the objects it must
// point to, and the whole call graph ("caller -> callee", indirect calls so
// marked): direct calls, calls through function pointers, fields and
// tables, functions without a body (the C library summaries, an unknown
// prototype) and, in C++, methods and virtual calls through receivers.
#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <string>
#include <vector>

#include "WalkRun.hpp"
#include "tests/support/TesselMarkup.hpp"
#include "wholeprogram/WholeProgramReport.hpp"

namespace {

using namespace tessel;

struct Row {
  const char* name;
  std::string document;
  const char* pointer;
  std::vector<std::string> targets;
  std::vector<std::string> calls;
};

std::ostream& operator<<(std::ostream& out, const Row& row) { return out << row.name; }

class CallBinding : public ::testing::TestWithParam<Row> {};

TEST_P(CallBinding, BindsArgumentsReturnsAndTargets) {
  const Row& row = GetParam();
  const auto analysis = walk_test::Analyse(row.document);
  EXPECT_EQ(walk_test::TargetsOf(*analysis, row.pointer), row.targets) << row.document;
  EXPECT_EQ(walk_test::Calls(*analysis), row.calls) << row.document;
}

std::string N(const std::string& name) { return Name(name); }
std::string Amp(const std::string& name) { return AddressOf(name); }
std::string Set(const std::string& lhs, const std::string& rhs) {
  return ExprStmt(Assign(lhs, rhs));
}
std::string IntPointer(const std::string& name, const std::string& init = "") {
  return DeclStmt("int", "*", name, init);
}
std::string Dot(const std::string& object, const std::string& member) {
  return Member(object, ".", member);
}

const std::string kIntPtr = Type("int", "*");
const std::string kId = FunctionOf(kIntPtr, "id", {Param("int", "*", "a")}, Return(N("a")));
const std::string kOther = FunctionOf(kIntPtr, "other", {Param("int", "*", "b")}, Return(Amp("z")));
const std::string kSet = Function("void", "set", {Param("int", "**", "d"), Param("int", "*", "v")},
                                  ExprStmt(Assign(Op("*") + N("d"), N("v"))));

/// int *(*name)(int *) with an optional initialiser.
std::string Callback(const std::string& declarator, const std::string& init = "") {
  return "<decl_stmt>" +
         FunctionPointerDecl("int", "*", declarator, {ParamType("int", "*")}, init) +
         ";</decl_stmt>";
}

/// The C unit: globals, id, other, set, then `program`.
std::string C(const std::string& program) {
  return CUnit(DeclStmt("int", "", "x") + DeclStmt("int", "", "y") + DeclStmt("int", "", "z") +
               kId + kOther + kSet + program);
}
/// The C unit with void f(void) { int *p, *q; body }.
std::string InF(const std::string& body) {
  return C(Function("void", "f", {}, IntPointer("p") + IntPointer("q") + body));
}

std::string CallId(const std::string& argument) { return Call(N("id"), {argument}); }

const Row kDirectCalls[] = {
    {"ArgumentReachesTheParameter", InF(ExprStmt(CallId(Amp("x")))), "id:a", {"x"}, {"f -> id"}},
    {"ReturnReachesTheCaller", InF(Set(N("p"), CallId(Amp("x")))), "f:p", {"x"}, {"f -> id"}},
    {"ReturnInAnInitialiser",
     C(Function("void", "f", {}, IntPointer("p", CallId(Amp("y"))))),
     "f:p",
     {"y"},
     {"f -> id"}},
    // A small function is copied per call site: each site sees what it passes
    // (CallContextsTest has the sites sharing one body without copies).
    {"TwoSitesHaveACopyEach",
     InF(Set(N("p"), CallId(Amp("x"))) + Set(N("q"), CallId(Amp("y")))),
     "f:q",
     {"y"},
     {"f -> id"}},
    {"StoreThroughAParameter",
     InF(ExprStmt(Call(N("set"), {Amp("q"), Amp("y")}))),
     "f:q",
     {"y"},
     {"f -> set"}},
    {"ArgumentsBindInOrder",
     InF(ExprStmt(Call(N("set"), {Amp("q"), Amp("y")}))),
     "set:d",
     {"f:q"},
     {"f -> set"}},
    {"CallPlusAnInteger",
     InF(Set(N("q"), CallId(Amp("x")) + " " + Op("+") + " " + Number("1"))),
     "f:q",
     {"x"},
     {"f -> id"}},
    {"CallInAConditional",
     InF(Set(N("q"),
             N("x") + " " + Op("?") + " " + CallId(Amp("x")) + " " + Op(":") + " " + Amp("z"))),
     "f:q",
     {"x", "z"},
     {"f -> id"}},
    {"NestedCalls", InF(Set(N("q"), CallId(CallId(Amp("y"))))), "f:q", {"y"}, {"f -> id"}},
    {"CastsAroundTheCallAndItsArgument",
     InF(Set(N("q"), Cast(kIntPtr, CallId(Cast(kIntPtr, Amp("x")))))),
     "f:q",
     {"x"},
     {"f -> id"}},
};
INSTANTIATE_TEST_SUITE_P(DirectCalls, CallBinding, ::testing::ValuesIn(kDirectCalls),
                         [](const auto& info) { return std::string(info.param.name); });

const Row kIndirectCalls[] = {
    {"PointerTakenWithAddressOf",
     C(Callback(N("fp")) + Function("void", "f", {},
                                    IntPointer("p") + Set(N("fp"), Amp("id")) +
                                        Set(N("p"), Call(N("fp"), {Amp("y")})))),
     "f:p",
     {"y"},
     {"f -> id (indirect)"}},
    {"PointerTakenByName",
     C(Callback(N("fp")) + Function("void", "f", {}, Set(N("fp"), N("id")))),
     "fp",
     {"id"},
     {}},
    {"ExplicitDereferenceOfThePointer",
     C(Callback(N("fp"), N("id")) +
       Function("void", "f", {}, ExprStmt(Call(Paren(Op("*") + N("fp")), {Amp("x")})))),
     "id:a",
     {"x"},
     {"f -> id (indirect)"}},
    {"PointerToEitherFunction",
     C(Callback(N("fp")) + Function("void", "f", {},
                                    IntPointer("p") +
                                        Set(N("fp"), N("x") + " " + Op("?") + " " + N("id") + " " +
                                                         Op(":") + " " + N("other")) +
                                        Set(N("p"), Call(N("fp"), {Amp("x")})))),
     "f:p",
     {"x", "z"},
     {"f -> id (indirect)", "f -> other (indirect)"}},
    // fp = x ? id : y ? set : z ? none : any; p = fp(&y): set takes two
    // arguments and none(void) takes none; any() is open to any call.
    {"CallBindsOnlyFunctionsItsArgumentsFit",
     C(Callback(N("fp")) + FunctionOf(kIntPtr, "none", {ParamType("void", "")}, Return(Amp("y"))) +
       FunctionOf(kIntPtr, "any", {}, Return(Amp("x"))) +
       Function(
           "void", "f", {},
           IntPointer("p") +
               Set(N("fp"), N("x") + " " + Op("?") + " " + N("id") + " " + Op(":") + " " + N("y") +
                                " " + Op("?") + " " + N("set") + " " + Op(":") + " " + N("z") +
                                " " + Op("?") + " " + N("none") + " " + Op(":") + " " + N("any")) +
               Set(N("p"), Call(N("fp"), {Amp("y")})))),
     "f:p",
     {"x", "y"},
     {"f -> any (indirect)", "f -> id (indirect)"}},
    // fp = x ? id : drop; p = fp(&y): drop returns nothing, so the value
    // p takes cannot be its.
    {"CallWhoseResultIsUsedBindsNoVoidFunction",
     C(Callback(N("fp")) + Function("void", "drop", {Param("int", "*", "a")}, "") +
       Function("void", "f", {},
                IntPointer("p") +
                    Set(N("fp"),
                        N("x") + " " + Op("?") + " " + N("id") + " " + Op(":") + " " + N("drop")) +
                    Set(N("p"), Call(N("fp"), {Amp("y")})))),
     "f:p",
     {"y"},
     {"f -> id (indirect)"}},
    {"FieldHoldingAPointer",
     C(Record("struct", "H", Callback(N("cb"))) +
       Function("void", "f", {},
                IntPointer("p") + DeclStmtOf(TagType("struct", "H"), N("h")) +
                    Set(Dot("h", "cb"), N("id")) + Set(N("p"), Call(Dot("h", "cb"), {Amp("x")})))),
     "f:p",
     {"x"},
     {"f -> id (indirect)"}},
    {"FieldReachedThroughAnArrow",
     C(Record("struct", "H", Callback(N("cb"))) +
       Function("void", "f", {},
                IntPointer("p") + DeclStmtOf(TagType("struct", "H"), N("h")) +
                    DeclStmtOf(TagType("struct", "H", "*"), N("ph"), Amp("h")) +
                    Set(Arrow("ph", "cb"), N("other")) +
                    Set(N("p"), Call(Arrow("ph", "cb"), {Amp("x")})))),
     "f:p",
     {"z"},
     {"f -> other (indirect)"}},
    {"TableOfFunctions",
     C(Callback(Indexed("tbl", {Number("2")}), InitList({N("id"), N("other")})) +
       Function("void", "f", {}, IntPointer("p", Call(Indexed("tbl", {Number("1")}), {Amp("y")})))),
     "f:p",
     {"y", "z"},
     {"f -> id (indirect)", "f -> other (indirect)"}},
    {"PointerPassedAsAnArgument",
     C(FunctionOf(
           kIntPtr, "apply",
           {"<parameter>" + FunctionPointerDecl("int", "*", N("g"), {ParamType("int", "*")}) +
                "</parameter>",
            Param("int", "*", "v")},
           Return(Call(N("g"), {N("v")}))) +
       Function("void", "f", {}, IntPointer("p", Call(N("apply"), {N("id"), Amp("x")})))),
     "f:p",
     {"x"},
     {"apply -> id (indirect)", "f -> apply"}},
    {"CalleeIsAParenthesisedConditional",
     C(Callback(N("fp"), N("other")) +
       Function("void", "f", {},
                IntPointer("p", Call(Paren(N("x") + " " + Op("?") + " " + N("fp") + " " + Op(":") +
                                           " " + N("id")),
                                     {Amp("x")})))),
     "f:p",
     {"x", "z"},
     {"f -> id (indirect)", "f -> other (indirect)"}},
};
INSTANTIATE_TEST_SUITE_P(IndirectCalls, CallBinding, ::testing::ValuesIn(kIndirectCalls),
                         [](const auto& info) { return std::string(info.param.name); });

const Row kBodilessFunctions[] = {
    {"MallocGivesAnObjectPerSite",
     InF(Line(7) + Set(N("p"), Call(N("malloc"), {Number("4")})) + Line(8) +
         Set(N("q"), Call(N("malloc"), {Number("4")}))),
     "f:q",
     {"heap@test.c:8"},
     {"f -> malloc"}},
    {"MallocBehindACast",
     InF(Line(7) + Set(N("p"), Cast(kIntPtr, Call(N("malloc"), {Number("4")})))),
     "f:p",
     {"heap@test.c:7"},
     {"f -> malloc"}},
    {"MemcpyCopiesWhatTheSourceHolds",
     InF(Set(N("p"), Amp("x")) + ExprStmt(Call(N("memcpy"), {Amp("q"), Amp("p"), Number("8")}))),
     "f:q",
     {"x"},
     {"f -> memcpy"}},
    {"StrcpyReturnsItsFirstArgument",
     InF(Set(N("q"), Amp("y")) + Set(N("p"), Call(N("strcpy"), {N("q"), String("\"a\"")}))),
     "f:p",
     {"y"},
     {"f -> strcpy"}},
    {"FreeChangesNothing",
     InF(Set(N("p"), Amp("x")) + ExprStmt(Call(N("free"), {N("p")}))),
     "f:p",
     {"x"},
     {"f -> free"}},
    {"PrototypeReturnsAnObjectOfItsOwn",
     C(FunctionDecl(kIntPtr, "ext", {}) +
       Function("void", "f", {}, IntPointer("p", Call(N("ext"), {})))),
     "f:p",
     // Its own object, and whatever else escaped (here only that object).
     {"extern@ext", "external@world"},
     {"f -> ext"}},
};
INSTANTIATE_TEST_SUITE_P(BodilessFunctions, CallBinding, ::testing::ValuesIn(kBodilessFunctions),
                         [](const auto& info) { return std::string(info.param.name); });

// Functions the library calls back, with the arguments it passes.
// int cmp(const void *a, const void *b); void handler(int s); void *start(void *arg);
const std::string kCallbacks =
    FunctionOf(Type("int"), "cmp", {Param("void", "*", "a"), Param("void", "*", "b")},
               Return(Number("0"))) +
    Function("void", "handler", {Param("int", "", "s")}, "") +
    FunctionOf(Type("void", "*"), "start", {Param("void", "*", "arg")}, Return(N("arg")));
std::string WithCallbacks(const std::string& body) {
  return C(kCallbacks + Function("void", "f", {}, IntPointer("p") + IntPointer("q") + body));
}

const Row kLibraryCallbacks[] = {
    {"QsortComparatorGetsTheArray",
     WithCallbacks(ExprStmt(Call(N("qsort"), {N("p"), Number("1"), Number("4"), N("cmp")})) +
                   Set(N("p"), Amp("x"))),
     "cmp:b",
     {"x"},
     {"f -> qsort", "qsort -> cmp (indirect)"}},
    {"BsearchComparatorGetsTheKeyAndReturnsIntoTheArray",
     WithCallbacks(
         Set(N("q"), Call(N("bsearch"), {Amp("y"), Amp("x"), Number("1"), Number("4"), N("cmp")}))),
     "cmp:a",
     {"y"},
     {"bsearch -> cmp (indirect)", "f -> bsearch"}},
    {"BsearchResultPointsIntoTheArray",
     WithCallbacks(
         Set(N("q"), Call(N("bsearch"), {Amp("y"), Amp("x"), Number("1"), Number("4"), N("cmp")}))),
     "f:q",
     {"x"},
     {"bsearch -> cmp (indirect)", "f -> bsearch"}},
    {"SignalHandlerIsCalled",
     WithCallbacks(ExprStmt(Call(N("signal"), {Number("2"), N("handler")}))),
     "f:p",
     {},
     {"f -> signal", "signal -> handler (indirect)"}},
    {"ThreadStartGetsItsArgument",
     WithCallbacks(
         ExprStmt(Call(N("pthread_create"), {N("p"), Number("0"), N("start"), Amp("z")}))),
     "start:arg",
     {"z"},
     {"f -> pthread_create", "pthread_create -> start (indirect)"}},
    // Its prototype is in a header the markup lacks: the name is still the function.
    {"LibraryFunctionThroughAPointer",
     WithCallbacks(Callback(N("fp")) + Set(N("fp"), N("malloc")) + Line(9) +
                   Set(N("p"), Call(N("fp"), {Number("4")}))),
     "f:p",
     {"heap@test.c:9"},
     {"f -> malloc (indirect)"}},
    {"GetenvReturnsAStaticObject",
     WithCallbacks(Set(N("p"), Call(N("getenv"), {N("q")}))),
     "f:p",
     {"static@getenv"},
     {"f -> getenv"}},
    {"StrtolEndPointsIntoTheText",
     WithCallbacks(Set(N("p"), Amp("x")) +
                   ExprStmt(Call(N("strtol"), {N("p"), Amp("q"), Number("10")}))),
     "f:q",
     {"x"},
     {"f -> strtol"}},
};
INSTANTIATE_TEST_SUITE_P(LibraryCallbacks, CallBinding, ::testing::ValuesIn(kLibraryCallbacks),
                         [](const auto& info) { return std::string(info.param.name); });

// Unknown external functions: what they are handed escapes, what they give
// back may be anything that escaped, and they may call any escaped function.
// One object, external@world, stands for every escaped object in the sets;
// the alias queries know what it stands for.
// void keep(int *); int *give(void); void reg(int *(*)(int *)).
const std::string kExternals = FunctionDecl("void", "keep", {Param("int", "*", "k")}) +
                               FunctionDecl(kIntPtr, "give", {}) +
                               FunctionDecl("void", "reg", {ParamType("int", "*")});
std::string WithExternals(const std::string& body) {
  return C(kExternals + Function("void", "f", {}, IntPointer("p") + IntPointer("q") + body));
}

struct EscapeRow {
  const char* name;
  std::string document;
  const char* pointer;
  std::vector<std::string> escaping;    ///< with the escape model
  std::vector<std::string> optimistic;  ///< without it
};
std::ostream& operator<<(std::ostream& out, const EscapeRow& row) { return out << row.name; }
class EscapeModel : public ::testing::TestWithParam<EscapeRow> {};

TEST_P(EscapeModel, SoundByDefaultOptimisticWhenOff) {
  const EscapeRow& row = GetParam();
  EXPECT_EQ(walk_test::TargetsOf(*walk_test::Analyse(row.document), row.pointer), row.escaping)
      << row.document;
  EXPECT_EQ(walk_test::TargetsOf(*walk_test::Analyse(row.document, false), row.pointer),
            row.optimistic);
}

const EscapeRow kEscapeRows[] = {
    {"WhatIsHandedOverComesBack",
     WithExternals(ExprStmt(Call(N("keep"), {Amp("x")})) + Set(N("p"), Call(N("give"), {}))),
     "f:p",
     {"extern@give", "external@world"},
     {"extern@give"}},
    {"AnUndeclaredFunctionReturnsAPointer",
     WithExternals(Set(N("p"), Call(N("mystery"), {Amp("y")}))),
     "f:p",
     {"extern@mystery", "external@world"},
     {}},
    {"EscapedObjectsMayBeWrittenFromOutside",
     WithExternals(Set(N("q"), Amp("y")) + ExprStmt(Call(N("keep"), {Amp("p")})) +
                   ExprStmt(Call(N("keep"), {N("q")}))),
     "f:p",
     // p escaped too: the world may write any escaped object into it.
     {"external@world"},
     {}},
    {"AnEscapedFunctionIsCalledFromOutside",
     WithExternals(ExprStmt(Call(N("reg"), {N("id")})) + ExprStmt(Call(N("keep"), {Amp("z")}))),
     "id:a",
     {"external@world"},
     {}},
    // A literal is no address of the program's: the cast points nowhere.
    {"ALiteralMadeAPointer",
     WithExternals(ExprStmt(Call(N("keep"), {Amp("x")})) +
                   Set(N("p"), Cast(kIntPtr, Number("4096")))),
     "f:p",
     {},
     {}},
    {"APointerPrintedAndReadBack",
     WithExternals(ExprStmt(Call(N("sprintf"), {N("b"), String("\"%p\""), Amp("x")})) +
                   ExprStmt(Call(N("sscanf"), {N("b"), String("\"%p\""), Amp("p")}))),
     "f:p",
     {"external@world"},
     {}},
    {"ThroughAPointerFromDlsym",
     WithExternals(Callback(N("fp")) +
                   Set(N("fp"), Call(N("dlsym"), {Number("0"), String("\"name\"")})) +
                   ExprStmt(Call(N("fp"), {Amp("x")})) + Set(N("p"), Call(N("give"), {}))),
     "f:p",
     {"extern@give", "external@world"},
     {"extern@give"}},
    // The object an external returns has the fields of the type its
    // declaration returns; without a declaration it is memory outside,
    // fieldless, and without the escape model there is none.
    {"ADeclaredResultHasTheFieldsOfItsType",
     C(Record("struct", "R", DeclStmt("int", "*", "f")) +
       FunctionDecl(TagType("struct", "R", "*"), "make", {}) +
       Function("void", "f", {},
                DeclStmtOf(TagType("struct", "R", "*"), Name("r")) + IntPointer("q") +
                    Set(N("r"), Call(N("make"), {})) + Set(N("q"), Op("&amp;") + Arrow("r", "f")))),
     "f:q",
     {"extern@make.f", "external@world"},
     {"extern@make.f"}},
    {"AnUndeclaredResultHasNoFields",
     WithExternals(Set(N("p"), Call(N("mystery"), {})) +
                   Set(N("q"), Op("&amp;") + Arrow("p", "f"))),
     "f:q",
     {"extern@mystery", "external@world"},
     {}},
};
INSTANTIATE_TEST_SUITE_P(Externals, EscapeModel, ::testing::ValuesIn(kEscapeRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EscapeModel, TheWorldAliasesWhatEscapedAndNothingElse) {
  const auto analysis = walk_test::Analyse(
      WithExternals(ExprStmt(Call(N("keep"), {Amp("x")})) + Set(N("p"), Call(N("give"), {})) +
                    Set(N("q"), Amp("y")) + IntPointer("r", Amp("x"))));
  const auto node = [&](const std::string& name) {
    const std::vector<VantorAnalysis::NodeId> nodes = VantorAnalysis::FindPointer(*analysis, name);
    return nodes.empty() ? VantorAnalysis::kNoNode : nodes.front();
  };
  EXPECT_TRUE(analysis->MayAlias(node("f:p"), node("f:r")));   // x escaped
  EXPECT_FALSE(analysis->MayAlias(node("f:p"), node("f:q")));  // y never did
}

// Pointers as text: what printf's family writes with %p escapes, what
// scanf's reads with %p is whatever escaped; other conversions carry no
// pointer, and a format that is not a literal may convert any argument.
struct TextRow {
  const char* name;
  std::string body;  ///< r = &x and q = &y are added; p is what is read back
  bool aliasesX;
  bool aliasesY;
};
std::ostream& operator<<(std::ostream& out, const TextRow& row) { return out << row.name; }
class PointersAsText : public ::testing::TestWithParam<TextRow> {};

std::string Print(const std::string& function, std::initializer_list<std::string> arguments) {
  return ExprStmt(Call(N(function), arguments));
}
const std::string kReadBack = Print("sscanf", {N("b"), String("\"%p\""), Amp("p")});

TEST_P(PointersAsText, ReadBackWhatWasPrintedWithPercentP) {
  const TextRow& row = GetParam();
  const auto analysis = walk_test::Analyse(
      WithExternals(IntPointer("r", Amp("x")) + Set(N("q"), Amp("y")) + row.body));
  const auto node = [&](const std::string& name) {
    const std::vector<VantorAnalysis::NodeId> nodes = VantorAnalysis::FindPointer(*analysis, name);
    return nodes.empty() ? VantorAnalysis::kNoNode : nodes.front();
  };
  EXPECT_EQ(analysis->MayAlias(node("f:p"), node("f:r")), row.aliasesX);
  EXPECT_EQ(analysis->MayAlias(node("f:p"), node("f:q")), row.aliasesY);
}

const TextRow kTextRows[] = {
    {"Sprintf", Print("sprintf", {N("b"), String("\"%p\""), Amp("x")}) + kReadBack, true, false},
    {"AfterAString", Print("sprintf", {N("b"), String("\"%s %p\""), N("q"), Amp("x")}) + kReadBack,
     true, false},
    // `*` takes an argument of its own.
    {"AfterAStarredWidth",
     Print("snprintf", {N("b"), Number("9"), String("\"%*s%p\""), Number("4"), N("q"), Amp("x")}) +
         kReadBack,
     true, false},
    {"PercentPercentIsNoConversion",
     Print("fprintf", {N("out"), String("\"%%p %s\""), Amp("x")}) + kReadBack, false, false},
    {"LiteralsJoined",
     Print("printf", {String("\"%d \" \"%p\""), Number("1"), Amp("x")}) + kReadBack, true, false},
    {"AFormatNotALiteral", Print("sprintf", {N("b"), N("format"), N("q")}) + kReadBack, false,
     true},
    {"ReadAfterAnInteger",
     Print("sprintf", {N("b"), String("\"%p\""), Amp("x")}) +
         Print("sscanf", {N("b"), String("\"%d %p\""), Amp("n"), Amp("p")}),
     true, false},
    // `%*d` reads and assigns nothing.
    {"ReadAfterASuppressedInteger",
     Print("sprintf", {N("b"), String("\"%p\""), Amp("x")}) +
         Print("sscanf", {N("b"), String("\"%*d %p\""), Amp("p")}),
     true, false},
    {"ReadAsAnInteger",
     Print("sprintf", {N("b"), String("\"%p\""), Amp("x")}) +
         Print("sscanf", {N("b"), String("\"%d\""), Amp("p")}),
     false, false},
};
INSTANTIATE_TEST_SUITE_P(Formats, PointersAsText, ::testing::ValuesIn(kTextRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EscapeModel, ACallThroughTheWorldReachesEveryEscapedFunction) {
  // fp = give() may be any escaped function: id, handed to reg, is one.
  const auto analysis = walk_test::Analyse(
      WithExternals(Callback(N("fp")) + ExprStmt(Call(N("reg"), {N("id")})) +
                    Set(N("fp"), Call(N("give"), {})) + ExprStmt(Call(N("fp"), {Amp("x")}))));
  const std::vector<std::string> calls = walk_test::Calls(*analysis);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "f -> id (indirect)"), calls.end())
      << ::testing::PrintToString(calls);
}

TEST(EscapeModel, CallsOfUnknownFunctionsAreCounted) {
  const auto analysis = walk_test::Analyse(
      WithExternals(ExprStmt(Call(N("keep"), {Amp("x")})) + ExprStmt(Call(N("keep"), {Amp("y")})) +
                    Set(N("p"), Call(N("give"), {})) + ExprStmt(Call(N("free"), {N("p")}))));
  const std::map<std::string, std::size_t> expected{{"give", 1}, {"keep", 2}};
  EXPECT_EQ(analysis->ExternalCalls(), expected);
  EXPECT_TRUE(
      walk_test::Analyse(InF(ExprStmt(Call(N("free"), {N("p")}))))->ExternalCalls().empty());
}

// struct B { int *m; virtual int *get() { return m; } void set(int *v) { m = v; } };
// struct D : B { int *get() { return &y; } };
const std::string kClasses =
    Record(
        "struct", "B",
        IntPointer("m") + FunctionOf(Specified("virtual", kIntPtr), "get", {}, Return(N("m"))) +
            Function("void", "set", {Param("int", "*", "v")}, ExprStmt(Assign(N("m"), N("v"))))) +
    Record("struct", "D", FunctionOf(kIntPtr, "get", {}, Return(Amp("y"))), "B");

std::string Cpp(const std::string& body) {
  return Unit(DeclStmt("int", "", "x") + DeclStmt("int", "", "y") + kClasses +
              Function("void", "f", {}, body));
}

const Row kMethods[] = {
    {"MethodArgumentReachesTheField",
     Cpp(DeclStmt("B", "", "b") + ExprStmt(Call(Dot("b", "set"), {Amp("x")})) +
         IntPointer("q", Dot("b", "m"))),
     "f:q",
     {"x"},
     {"f -> B::set (indirect)"}},
    {"ThisIsTheReceiver",
     Cpp(DeclStmt("B", "", "b") + ExprStmt(Call(Dot("b", "set"), {Amp("x")}))),
     "B::set:this",
     {"f:b"},
     {"f -> B::set (indirect)"}},
    {"VirtualCallReachesTheOverride",
     Cpp(DeclStmt("D", "", "d") + DeclStmt("B", "*", "pb", Amp("d")) +
         IntPointer("p", Call(Arrow("pb", "get"), {}))),
     "f:p",
     {"y"},
     {"f -> D::get (indirect)"}},
    {"InheritedMethodOnTheDerivedObject",
     Cpp(DeclStmt("D", "", "d") + ExprStmt(Call(Dot("d", "set"), {Amp("x")})) +
         IntPointer("q", Dot("d", "m"))),
     "f:q",
     {"x"},
     {"f -> B::set (indirect)"}},
    {"BaseObjectKeepsTheBaseMethod",
     Cpp(DeclStmt("B", "", "b") + ExprStmt(Call(Dot("b", "set"), {Amp("x")})) +
         DeclStmt("B", "*", "pb", Amp("b")) + IntPointer("p", Call(Arrow("pb", "get"), {}))),
     "f:p",
     {"x"},
     {"f -> B::get (indirect)", "f -> B::set (indirect)"}},
};
INSTANTIATE_TEST_SUITE_P(Methods, CallBinding, ::testing::ValuesIn(kMethods),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
