// CallContextsTest.cpp - per-call-site copies of small functions and wrappers, from built markup.
//
// Each row is a C unit over the globals x and y and a few helpers, analysed
// with the copies (the default) and without them (--no-context): a pointer's
// targets and whether two pointers may alias, each way. Copies must keep the
// calls of a helper apart where they are made and stay sound where they stop
// (recursion, the depth bound, calls through pointers, functions that keep
// what they allocate); the report and the call graph show every function
// once either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "WalkRun.hpp"
#include "tests/support/TesselMarkup.hpp"
#include "wholeprogram/WholeProgramReport.hpp"

namespace {

using namespace tessel;

std::string N(const std::string& name) { return Name(name); }
std::string Amp(const std::string& name) { return AddressOf(name); }
std::string Set(const std::string& lhs, const std::string& rhs) {
  return ExprStmt(Assign(lhs, rhs));
}
std::string IntPointer(const std::string& name, const std::string& init = "") {
  return DeclStmt("int", "*", name, init);
}

const std::string kIntPtr = Type("int", "*");
/// int *id(int *a) { return a; }
const std::string kId = FunctionOf(kIntPtr, "id", {Param("int", "*", "a")}, Return(N("a")));
/// int *hN(int *a) { return h(N+1)(a); } down to h5, which calls id.
std::string Chain() {
  std::string out = kId;
  for (int i = 5; i >= 1; --i) {
    const std::string next = i == 5 ? "id" : "h" + std::to_string(i + 1);
    out += FunctionOf(kIntPtr, "h" + std::to_string(i), {Param("int", "*", "a")},
                      Return(Call(N(next), {N("a")})));
  }
  return out;
}
/// int *w(void) { int *p = malloc(4); return p; }: an allocation wrapper.
const std::string kWrapper = FunctionOf(
    kIntPtr, "w", {}, IntPointer("p", Call(N("malloc"), {Number("4")})) + Return(N("p")));
/// The same, keeping the block in the global g: no wrapper.
const std::string kKeeper = FunctionOf(
    kIntPtr, "k", {},
    IntPointer("p", Call(N("malloc"), {Number("4")})) + Set(N("g"), N("p")) + Return(N("p")));
/// int *r(int *a) { if (a) return a; return r(a); }: recursive.
const std::string kRecursive =
    FunctionOf(kIntPtr, "r", {Param("int", "*", "a")},
               If(N("a"), Return(N("a"))) + Return(Call(N("r"), {N("a")})));

/// The unit: globals, `helpers`, then void f(void) { int *p, *q; body }.
std::string Unit(const std::string& helpers, const std::string& body) {
  return CUnit(DeclStmt("int", "", "x") + DeclStmt("int", "", "y") + IntPointer("g") + helpers +
               Function("void", "f", {}, IntPointer("p") + IntPointer("q") + body));
}

struct Row {
  const char* name;
  std::string document;
  const char* pointer;
  std::vector<std::string> targets;      ///< with copies
  std::vector<std::string> contextFree;  ///< without
  bool alias;                            ///< f:p and f:q, with copies (without: always)
};

std::ostream& operator<<(std::ostream& out, const Row& row) { return out << row.name; }

class CallContexts : public ::testing::TestWithParam<Row> {};

bool MayAlias(const VantorAnalysis::WholeProgramAnalysis& analysis) {
  return VantorAnalysis::MayAliasByName(analysis, VantorAnalysis::FindPointer(analysis, "f:p"),
                                        VantorAnalysis::FindPointer(analysis, "f:q"));
}

TEST_P(CallContexts, KeepCallsApartWhereCopied) {
  const Row& row = GetParam();
  const auto copied = walk_test::Analyse(row.document);
  const auto shared = walk_test::Analyse(row.document, true, false);
  EXPECT_EQ(walk_test::TargetsOf(*copied, row.pointer), row.targets) << row.document;
  EXPECT_EQ(walk_test::TargetsOf(*shared, row.pointer), row.contextFree) << row.document;
  EXPECT_EQ(MayAlias(*copied), row.alias) << row.document;
  EXPECT_TRUE(MayAlias(*shared)) << row.document;
  // One call graph, and each pointer reported once, either way.
  EXPECT_EQ(walk_test::Calls(*copied), walk_test::Calls(*shared));
  std::ostringstream copiedText;
  std::ostringstream sharedText;
  VantorAnalysis::WriteText(*copied, copiedText);
  VantorAnalysis::WriteText(*shared, sharedText);
  auto names = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (line.find(" -> ") != std::string::npos) out.push_back(line.substr(0, line.find(" -> ")));
    return out;
  };
  std::vector<std::string> copiedNames = names(copiedText.str());
  std::vector<std::string> sharedNames = names(sharedText.str());
  EXPECT_EQ(std::set<std::string>(copiedNames.begin(), copiedNames.end()).size(),
            copiedNames.size())
      << copiedText.str();
  for (const std::string& name : sharedNames) {
    if (name.rfind("heap@", 0) == 0) continue;  // the copies' objects are new ones
    EXPECT_NE(std::find(copiedNames.begin(), copiedNames.end(), name), copiedNames.end())
        << name << "\n"
        << copiedText.str();
  }
}

const std::string kTwoCalls(const std::string& callee) {
  return Set(N("p"), Call(N(callee), {Amp("x")})) + Set(N("q"), Call(N(callee), {Amp("y")}));
}

const Row kRows[] = {
    {"TwoSitesOfAHelper", Unit(kId, kTwoCalls("id")), "f:q", {"y"}, {"x", "y"}, false},
    // The helper's parameter is reported once, with what every copy holds.
    {"TheHelpersParameterHoldsEveryCopys",
     Unit(kId, kTwoCalls("id")),
     "id:a",
     {"x", "y"},
     {"x", "y"},
     false},
    // Recursive calls stay in the copy they are made in.
    {"RecursionStaysInItsCopy", Unit(kRecursive, kTwoCalls("r")), "f:p", {"x"}, {"x", "y"}, false},
    // Copies nest four deep (h3, h4, h5, id); from h1 the fifth call binds to
    // the shared body, where both chains meet again.
    {"DeeperThanTheBoundShares",
     Unit(Chain(), kTwoCalls("h1")),
     "f:q",
     {"x", "y"},
     {"x", "y"},
     true},
    {"WithinTheBoundApart", Unit(Chain(), kTwoCalls("h3")), "f:q", {"y"}, {"x", "y"}, false},
    // Through a pointer: the shared body.
    {"ThroughAPointerShares",
     Unit(kId, "<decl_stmt>" +
                   FunctionPointerDecl("int", "*", N("fp"), {ParamType("int", "*")}, N("id")) +
                   ";</decl_stmt>" + Set(N("p"), Call(N("fp"), {Amp("x")})) +
                   Set(N("q"), Call(N("fp"), {Amp("y")}))),
     "f:q",
     {"x", "y"},
     {"x", "y"},
     true},
    // Each call of a wrapper allocates an object of its own (all named after
    // line 0 here: the markup has no positions).
    {"WrapperSitesApart",
     Unit(kWrapper, Set(N("p"), Call(N("w"), {})) + Set(N("q"), Call(N("w"), {}))),
     "w:p",
     {"heap@test.c:0"},
     {"heap@test.c:0"},
     false},
    // A function that keeps the block is no wrapper: one object for all.
    {"KeeperSitesShare",
     Unit(kKeeper, Set(N("p"), Call(N("k"), {})) + Set(N("q"), Call(N("k"), {}))),
     "g",
     {"heap@test.c:0"},
     {"heap@test.c:0"},
     true},
};

TEST(AllocationWrappers, AreFoundThroughWrappersAndNotWhenTheyKeepTheBlock) {
  // w2 returns what w returns; k keeps its block in g; id allocates nothing.
  const std::string w2 = FunctionOf(kIntPtr, "w2", {}, Return(Call(N("w"), {})));
  const auto analysis =
      walk_test::Analyse(Unit(kId + kWrapper + w2 + kKeeper,
                              Set(N("p"), Call(N("w2"), {})) + Set(N("q"), Call(N("k"), {}))));
  EXPECT_EQ(analysis->Wrappers(), (std::vector<std::string>{"w", "w2"}));
  // Found without copies too; only the copies are turned off.
  const auto shared = walk_test::Analyse(Unit(kWrapper + w2, ""), true, false);
  EXPECT_EQ(shared->Wrappers(), (std::vector<std::string>{"w", "w2"}));
  EXPECT_EQ(shared->Contexts().Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, CallContexts, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
