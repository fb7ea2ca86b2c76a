// CheckReportTest.cpp - what `--check` writes for the program's alias assertions.
//
// One function over p = &x and q = &y holds the assertions of each case; the
// report's lines and summary are compared whole. Expected failures read
// XFAIL when the analysis gets them wrong and XPASS when it gets them right,
// neither counting as a failure, and only a program that has some sees their
// counts in the summary.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "WalkRun.hpp"
#include "tests/support/TesselMarkup.hpp"
#include "wholeprogram/WholeProgramReport.hpp"

namespace {

using namespace tessel;

std::string Assert(const std::string& kind, const std::string& a, const std::string& b) {
  return ExprStmt(Call(Name(kind), {Name(a), Name(b)}));
}

struct Case {
  const char* what;
  std::string assertions;
  std::string report;
  std::size_t failed;
};

TEST(CheckReport, LinesAndSummary) {
  const Case cases[] = {
      {"plain assertions keep the short summary",
       Assert("MAYALIAS", "p", "p") + Assert("NOALIAS", "p", "q"),
       "test.c:0: MAYALIAS(p, p): PASS\n"
       "test.c:0: NOALIAS(p, q): PASS\n"
       "2 assertions: 2 passed, 0 failed\n",
       0},
      {"expected failures are reported apart and never fail",
       Assert("EXPECTEDFAIL_MAYALIAS", "p", "q") + Assert("EXPECTEDFAIL_NOALIAS", "p", "q") +
           Assert("NOALIAS", "p", "p"),
       "test.c:0: EXPECTEDFAIL_MAYALIAS(p, q): XFAIL\n"
       "test.c:0: EXPECTEDFAIL_NOALIAS(p, q): XPASS\n"
       "test.c:0: NOALIAS(p, p): FAIL\n"
       "3 assertions: 0 passed, 1 failed, 1 expected failures, 1 unexpected passes\n",
       1},
      {"an expected failure of a must-alias is no assertion",
       Assert("EXPECTEDFAIL_MUSTALIAS", "p", "p"), "0 assertions: 0 passed, 0 failed\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string locals = DeclStmt("int", "*", "p") + DeclStmt("int", "*", "q");
    const std::string body = locals + ExprStmt(Assign(Name("p"), AddressOf("x"))) +
                             ExprStmt(Assign(Name("q"), AddressOf("y"))) + c.assertions;
    const auto analysis = walk_test::Analyse(CUnit(
        DeclStmt("int", "", "x") + DeclStmt("int", "", "y") + Function("void", "f", {}, body)));
    std::ostringstream out;
    EXPECT_EQ(VantorAnalysis::WriteChecks(*analysis, out), c.failed);
    EXPECT_EQ(out.str(), c.report);
  }
}

}  // namespace
