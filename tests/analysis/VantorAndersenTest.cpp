// VantorAndersenTest.cpp - tests of the points-to propagation and its output.
//
// Covers the depth bound of 50 on long assignment chains, cycles, name-keyed
// sharing of entries, duplicate handling in assignment lists, and the exact
// bytes of the text report and the DOT digraph.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/VantorAndersen.hpp"
#include "analysis/VantorEmptyAlgorithm.hpp"

namespace {

const std::string kSeparator(53, '_');

Variable Var(const std::string& name, int line = 0, bool pointer = true,
             const std::string& type = "int") {
  Variable v;
  v.name = name;
  v.typeName = type;
  v.lineNumber = line;
  v.isPointer = pointer;
  return v;
}

std::string ChainName(int i) {
  std::string digits = std::to_string(i);
  return "a" + std::string(2 - digits.size(), '0') + digits;
}

/// The names in v's set, in set order; empty when v has no entry.
std::vector<std::string> TargetsOf(VantorAndersen& andersen, const std::string& v) {
  std::vector<std::string> names;
  auto it = andersen.pointsTo.find(Var(v));
  if (it == andersen.pointsTo.end()) return names;
  for (const Variable& t : it->second) names.push_back(t.name);
  return names;
}

bool HasEntry(VantorAndersen& andersen, const std::string& v) {
  return andersen.pointsTo.count(Var(v)) != 0;
}

using Names = std::vector<std::string>;

TEST(VantorAndersenTest, AssignmentCopiesThePointsToSet) {
  VantorAndersen andersen;
  andersen.AddPointsToRelationship(Var("p"), Var("x", 0, false));
  andersen.AddAssignmentRelationship(Var("q"), Var("p"));
  andersen.Finalize();
  EXPECT_EQ(TargetsOf(andersen, "p"), Names{"x"});
  EXPECT_EQ(TargetsOf(andersen, "q"), Names{"x"});
}

TEST(VantorAndersenTest, ChainOfFiftyOneVariablesIsPropagatedInFull) {
  VantorAndersen andersen;
  for (int i = 0; i < 50; ++i)
    andersen.AddAssignmentRelationship(Var(ChainName(i)), Var(ChainName(i + 1)));
  andersen.AddPointsToRelationship(Var("a50"), Var("x", 0, false));
  andersen.Finalize();
  for (int i = 0; i <= 50; ++i) {
    SCOPED_TRACE(ChainName(i));
    EXPECT_EQ(TargetsOf(andersen, ChainName(i)), Names{"x"});
  }
}

TEST(VantorAndersenTest, ChainOfFiftyTwoVariablesIsCutAtDepthFifty) {
  VantorAndersen andersen;
  for (int i = 0; i < 51; ++i)
    andersen.AddAssignmentRelationship(Var(ChainName(i)), Var(ChainName(i + 1)));
  andersen.AddPointsToRelationship(Var("a51"), Var("x", 0, false));
  andersen.Finalize();
  // Entered from a00, the step for a50 runs at depth 50 and does nothing;
  // a01 to a50 get entries from the merges on the way back, empty ones.
  EXPECT_FALSE(HasEntry(andersen, "a00"));
  for (int i = 1; i < 50; ++i) {
    SCOPED_TRACE(ChainName(i));
    EXPECT_TRUE(HasEntry(andersen, ChainName(i)));
    EXPECT_TRUE(TargetsOf(andersen, ChainName(i)).empty());
  }
  EXPECT_EQ(TargetsOf(andersen, "a50"), Names{"x"});
  EXPECT_EQ(TargetsOf(andersen, "a51"), Names{"x"});
}

TEST(VantorAndersenTest, TwoVariableCycleEndsWithBothSets) {
  VantorAndersen andersen;
  andersen.AddAssignmentRelationship(Var("p"), Var("q"));
  andersen.AddAssignmentRelationship(Var("q"), Var("p"));
  andersen.AddPointsToRelationship(Var("p"), Var("x", 0, false));
  andersen.Finalize();
  EXPECT_EQ(TargetsOf(andersen, "p"), Names{"x"});
  EXPECT_EQ(TargetsOf(andersen, "q"), Names{"x"});
}

TEST(VantorAndersenTest, CycleThroughALongerListDoesNotReadEmptiedEntries) {
  // The inner step for p empties p's list while the outer step for p is
  // still walking it; the outer walk must go on over what it started with.
  VantorAndersen andersen;
  andersen.AddAssignmentRelationship(Var("p"), Var("q"));
  andersen.AddAssignmentRelationship(Var("p"), Var("r"));
  andersen.AddAssignmentRelationship(Var("q"), Var("p"));
  andersen.AddAssignmentRelationship(Var("r"), Var("p"));
  andersen.AddPointsToRelationship(Var("p"), Var("x", 0, false));
  andersen.Finalize();
  EXPECT_EQ(TargetsOf(andersen, "p"), Names{"x"});
  EXPECT_EQ(TargetsOf(andersen, "q"), Names{"x"});
  EXPECT_EQ(TargetsOf(andersen, "r"), Names{"x"});
}

TEST(VantorAndersenTest, SourceWithoutFactsGetsAnEmptyEntryAndReceiverNone) {
  VantorAndersen andersen;
  andersen.AddAssignmentRelationship(Var("q"), Var("p"));
  andersen.Finalize();
  ASSERT_EQ(andersen.pointsTo.size(), 1u);
  EXPECT_TRUE(HasEntry(andersen, "p"));
  EXPECT_TRUE(TargetsOf(andersen, "p").empty());
}

TEST(VantorAndersenTest, AssignmentListsAvoidDuplicatesByFullEquality) {
  VantorAndersen andersen;
  andersen.AddAssignmentRelationship(Var("q"), Var("p", 1));
  andersen.AddAssignmentRelationship(Var("q"), Var("p", 1));
  EXPECT_EQ(andersen.assignments[Var("q")].size(), 1u);
  andersen.AddAssignmentRelationship(Var("q"), Var("p", 2));
  EXPECT_EQ(andersen.assignments[Var("q")].size(), 2u);

  // Both sources share p's single entry, so q receives that entry's set.
  andersen.AddPointsToRelationship(Var("p", 2), Var("x", 0, false));
  andersen.Finalize();
  EXPECT_EQ(TargetsOf(andersen, "q"), Names{"x"});
}

// The duplicate test keeps its own index of each list: it must agree with
// the list after the index grows, in a copy (which starts without one), in a
// copy assigned over an object that had one, and after Finalize empties
// the lists.
TEST(VantorAndersenTest, DuplicateTestFollowsTheListsThroughGrowthCopiesAndFinalize) {
  VantorAndersen andersen;
  for (int round = 0; round < 2; ++round)
    for (int line = 0; line < 100; ++line) {
      andersen.AddAssignmentRelationship(Var("q"), Var("p", line));
      andersen.AddAssignmentRelationship(Var("q"), Var("p", line, true, "char"));
    }
  EXPECT_EQ(andersen.assignments[Var("q")].size(), 200u);

  VantorAndersen copy(andersen);
  copy.AddAssignmentRelationship(Var("q"), Var("p", 7));
  copy.AddAssignmentRelationship(Var("q"), Var("p", 100));
  EXPECT_EQ(copy.assignments[Var("q")].size(), 201u);
  EXPECT_EQ(andersen.assignments[Var("q")].size(), 200u);

  VantorAndersen assigned;
  assigned.AddAssignmentRelationship(Var("q"), Var("r"));
  assigned = andersen;
  assigned.AddAssignmentRelationship(Var("q"), Var("r"));
  assigned.AddAssignmentRelationship(Var("q"), Var("p", 99, true, "char"));
  EXPECT_EQ(assigned.assignments[Var("q")].size(), 201u);

  andersen.Finalize();
  EXPECT_TRUE(andersen.assignments[Var("q")].empty());
  andersen.AddAssignmentRelationship(Var("q"), Var("p", 7));
  andersen.AddAssignmentRelationship(Var("q"), Var("p", 7));
  EXPECT_EQ(andersen.assignments[Var("q")].size(), 1u);
}

// `assignments` is public: edits made to it directly between calls (an
// entry erased, the map cleared, a list shortened or grown) must be followed
// by the duplicate test, and never make it read a destroyed list or an entry
// past the end. The result must equal that of an object fed only the facts
// that remain.
TEST(VantorAndersenTest, DuplicateTestFollowsDirectEditsOfTheLists) {
  VantorAndersen edited;
  for (int line = 0; line < 20; ++line) {
    edited.AddAssignmentRelationship(Var("q"), Var("p", line));
    edited.AddAssignmentRelationship(Var("r"), Var("p", line));
  }
  edited.assignments.erase(Var("q"));  // the list the table knew is gone
  edited.AddAssignmentRelationship(Var("q"), Var("p", 3));
  edited.AddAssignmentRelationship(Var("q"), Var("p", 3));
  edited.assignments[Var("r")].resize(5);  // entries 5 to 19 are gone
  edited.AddAssignmentRelationship(Var("r"), Var("p", 12));
  edited.AddAssignmentRelationship(Var("r"), Var("p", 4));
  edited.assignments[Var("r")].push_back(Var("s"));  // added behind the table's back
  edited.AddAssignmentRelationship(Var("r"), Var("s"));
  edited.AddPointsToRelationship(Var("p", 3), Var("x", 0, false));
  edited.AddPointsToRelationship(Var("s"), Var("y", 0, false));

  VantorAndersen fresh;
  fresh.AddAssignmentRelationship(Var("q"), Var("p", 3));
  for (int line : {0, 1, 2, 3, 4, 12}) fresh.AddAssignmentRelationship(Var("r"), Var("p", line));
  fresh.AddAssignmentRelationship(Var("r"), Var("s"));
  fresh.AddPointsToRelationship(Var("p", 3), Var("x", 0, false));
  fresh.AddPointsToRelationship(Var("s"), Var("y", 0, false));

  EXPECT_EQ(edited.assignments, fresh.assignments);
  edited.Finalize();
  fresh.Finalize();
  EXPECT_EQ(edited.pointsTo, fresh.pointsTo);

  edited.assignments.clear();
  edited.AddAssignmentRelationship(Var("q"), Var("p", 3));
  edited.AddAssignmentRelationship(Var("q"), Var("p", 3));
  EXPECT_EQ(edited.assignments[Var("q")].size(), 1u);
}

// The propagation rules written out plainly: each step walks a copy of its
// list, with nothing remembered between merges. The optimised Finalize
// (retired lists, merge memos, cached entries) must give the same sets.
struct PlainAndersen {
  std::map<Variable, std::set<Variable>> pointsTo;
  std::map<Variable, std::vector<Variable>> assignments;

  void Merge(const Variable& v, const Variable& w) {
    const std::set<Variable> from = pointsTo[w];
    if (from.empty()) return;
    std::set<Variable>& into = pointsTo[v];
    for (const Variable& t : from) into.insert(t);
  }
  void FinalizeVar(Variable v, int depth) {
    if (depth >= 50) return;
    const std::vector<Variable> list = assignments[v];
    for (const Variable& w : list) {
      if (!assignments[w].empty()) {
        ++depth;
        FinalizeVar(w, depth);
      }
      Merge(v, w);
    }
    assignments[v].clear();
  }
  void Finalize() {
    for (auto it = pointsTo.begin(); it != pointsTo.end(); ++it) FinalizeVar(it->first, 0);
    for (auto it = assignments.begin(); it != assignments.end(); ++it) FinalizeVar(it->first, 0);
  }
};

// Dense cliques (every pointer assigned from every other, each taking its
// own address), chained to one another and fed from a few large shared
// sets: source sets large enough to be remembered across steps, steps
// re-entered through the cycles, and sets that grow between two merges
// into the same receiver.
TEST(VantorAndersenTest, DenseCyclesGiveTheSetsOfThePlainRules) {
  for (int cliqueSize : {12, 24, 40}) {
    SCOPED_TRACE(cliqueSize);
    VantorAndersen andersen;
    PlainAndersen plain;
    auto assign = [&](const Variable& receiver, const Variable& source) {
      andersen.AddAssignmentRelationship(receiver, source);
      const auto& list = plain.assignments[receiver];
      if (std::find(list.begin(), list.end(), source) == list.end())
        plain.assignments[receiver].push_back(source);
    };
    auto pointsTo = [&](const Variable& pointer, const Variable& target) {
      andersen.AddPointsToRelationship(pointer, target);
      plain.pointsTo[pointer].insert(target);
    };
    for (int hub = 0; hub < 3; ++hub)
      for (int t = 0; t < 30; ++t)
        pointsTo(Var("hub" + std::to_string(hub)),
                 Var("h" + std::to_string(hub) + "_" + std::to_string(t), 0, false));
    for (int clique = 0; clique < 3; ++clique) {
      auto name = [&](int i) {
        return "c" + std::to_string(clique) + "_" + std::to_string((i * 7) % cliqueSize);
      };
      for (int i = 0; i < cliqueSize; ++i) {
        pointsTo(Var(name(i)), Var("x" + name(i), 0, false));
        for (int j = 0; j < cliqueSize; ++j)
          if (i != j) assign(Var(name(i)), Var(name(j), j));
      }
      assign(Var(name(0)), Var("hub" + std::to_string(clique)));
      if (clique > 0) assign(Var(name(1)), Var("c" + std::to_string(clique - 1) + "_0"));
    }
    andersen.Finalize();
    plain.Finalize();
    EXPECT_EQ(andersen.pointsTo, plain.pointsTo);
  }
}

// Random assignment graphs with large points-to sets, many sources per
// receiver and cycles of every length: whatever the optimised Finalize
// remembers between merges must never hide a set that grew in between.
TEST(VantorAndersenTest, RandomGraphsGiveTheSetsOfThePlainRules) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto pick = [&random](int bound) { return int(random() % unsigned(bound)); };
    VantorAndersen andersen;
    PlainAndersen plain;
    const int nodes = 12 + pick(30);
    auto node = [](int i) { return Var("n" + std::to_string(i)); };
    for (int i = 0; i < nodes; ++i) {
      const int targets = pick(4) == 0 ? 16 + pick(24) : pick(3);
      for (int t = 0; t < targets; ++t) {
        const Variable target = Var("t" + std::to_string(pick(60)), 0, false);
        andersen.AddPointsToRelationship(node(i), target);
        plain.pointsTo[node(i)].insert(target);
      }
      const int sources = pick(3) == 0 ? 9 + pick(12) : pick(4);
      for (int k = 0; k < sources; ++k) {
        const Variable source = node(pick(nodes));
        andersen.AddAssignmentRelationship(node(i), source);
        auto& list = plain.assignments[node(i)];
        if (std::find(list.begin(), list.end(), source) == list.end()) list.push_back(source);
      }
    }
    andersen.Finalize();
    plain.Finalize();
    EXPECT_EQ(andersen.pointsTo, plain.pointsTo);
  }
}

TEST(VantorAndersenTest, SameNamedVariablesShareOneEntryKeepingTheFirst) {
  VantorAndersen andersen;
  andersen.AddPointsToRelationship(Var("p", 3), Var("x", 1, false));
  andersen.AddPointsToRelationship(Var("p", 9, true, "char"), Var("y", 2, false));
  andersen.AddPointsToRelationship(Var("p", 9), Var("x", 5, false));
  ASSERT_EQ(andersen.pointsTo.size(), 1u);
  const auto& entry = *andersen.pointsTo.begin();
  EXPECT_EQ(entry.first.lineNumber, 3);
  ASSERT_EQ(entry.second.size(), 2u);
  EXPECT_EQ(entry.second.begin()->lineNumber, 1);  // the first x stays
}

TEST(VantorAndersenTest, MergingInterleavedSetsKeepsTheElementMergedFirst) {
  VantorAndersen andersen;
  for (const char* t : {"a", "c", "e"})
    andersen.AddPointsToRelationship(Var("p"), Var(t, 1, false));
  for (const char* t : {"a", "b", "d", "e", "f"})
    andersen.AddPointsToRelationship(Var("q"), Var(t, 9, false));
  andersen.AddAssignmentRelationship(Var("r"), Var("p"));
  andersen.AddAssignmentRelationship(Var("r"), Var("q"));
  andersen.Finalize();
  EXPECT_EQ(TargetsOf(andersen, "r"), (Names{"a", "b", "c", "d", "e", "f"}));
  std::vector<int> lines;
  for (const Variable& t : andersen.pointsTo[Var("r")]) lines.push_back(t.lineNumber);
  EXPECT_EQ(lines, (std::vector<int>{1, 9, 1, 9, 1, 9}));
}

TEST(VantorAndersenTest, MergingASmallSetIntoALargeOne) {
  VantorAndersen andersen;
  Names expected;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "t" + std::to_string(100 + i);
    andersen.AddPointsToRelationship(Var("big"), Var(name, 0, false));
    expected.push_back(name);
  }
  andersen.AddPointsToRelationship(Var("small"), Var("t100", 0, false));
  andersen.AddPointsToRelationship(Var("small"), Var("t999", 0, false));
  expected.push_back("t999");
  andersen.AddAssignmentRelationship(Var("big"), Var("small"));
  andersen.Finalize();
  EXPECT_EQ(TargetsOf(andersen, "big"), expected);
}

TEST(VantorAndersenTest, SecondFinalizeAddsNothing) {
  VantorAndersen andersen;
  andersen.AddPointsToRelationship(Var("p"), Var("x", 0, false));
  andersen.AddAssignmentRelationship(Var("q"), Var("p"));
  andersen.Finalize();
  const auto before = andersen.pointsTo;
  andersen.Finalize();
  EXPECT_EQ(andersen.pointsTo.size(), before.size());
  EXPECT_EQ(TargetsOf(andersen, "q"), Names{"x"});
  for (const auto& entry : andersen.assignments) EXPECT_TRUE(entry.second.empty());
}

TEST(VantorAndersenTest, CloneIsADistinctEqualCopy) {
  VantorAndersen andersen;
  andersen.AddPointsToRelationship(Var("p"), Var("x", 0, false));
  std::unique_ptr<VantorAndersen> clone(andersen.Clone());
  ASSERT_NE(clone.get(), &andersen);
  EXPECT_EQ(clone->maxDepth, 50);
  EXPECT_EQ(TargetsOf(*clone, "p"), Names{"x"});
  clone->AddPointsToRelationship(Var("q"), Var("y", 0, false));
  EXPECT_FALSE(HasEntry(andersen, "q"));
}

TEST(VantorEmptyAlgorithmTest, CloneIsDistinctAndAddsLeaveNoTrace) {
  VantorEmptyAlgorithm empty;
  empty.AddPointsToRelationship(Var("p"), Var("x"));
  empty.AddAssignmentRelationship(Var("q"), Var("p"));
  std::unique_ptr<VantorEmptyAlgorithm> clone(empty.Clone());
  EXPECT_NE(clone.get(), &empty);
}

// --- output -----------------------------------------------------------------

std::string PrintOf(VantorAndersen& andersen) {
  std::ostringstream out;
  andersen.Print(out);
  return out.str();
}

std::string DotOf(VantorAndersen& andersen) {
  std::ostringstream out;
  andersen.PrintGraphViz(out);
  return out.str();
}

VantorAndersen WorkedExample() {
  VantorAndersen andersen;
  Variable x = Var("x", 1, false);
  andersen.AddPointsToRelationship(Var("p", 2), x);
  andersen.AddAssignmentRelationship(Var("q", 3), Var("p", 2));
  return andersen;
}

TEST(VantorAndersenOutputTest, WorkedExampleText) {
  VantorAndersen andersen = WorkedExample();
  EXPECT_EQ(PrintOf(andersen), kSeparator + "\n\n" +
                                   "2 - int * p\n\n"
                                   "1 - int x \n" +
                                   kSeparator + "\n\n" +
                                   "3 - int * q\n\n"
                                   "1 - int x \n" +
                                   kSeparator + "\n\n");
}

TEST(VantorAndersenOutputTest, WorkedExampleDigraph) {
  VantorAndersen andersen = WorkedExample();
  EXPECT_EQ(DotOf(andersen),
            "digraph pointers {\n"
            "   \"p\" -> \"x\" \n"
            "   \"q\" -> \"x\" \n"
            "}");
}

TEST(VantorAndersenOutputTest, NoFactsAtAll) {
  VantorAndersen text;
  EXPECT_EQ(PrintOf(text), kSeparator + "\n\n");
  VantorAndersen dot;
  EXPECT_EQ(DotOf(dot), "digraph pointers {\n}");
}

TEST(VantorAndersenOutputTest, EmptySetIsShownInTextAndOmittedInDigraph) {
  VantorAndersen text;
  text.AddAssignmentRelationship(Var("q", 4), Var("p", 2));
  EXPECT_EQ(PrintOf(text), kSeparator + "\n\n" + "2 - int * p\n\n" + kSeparator + "\n\n");

  VantorAndersen dot;
  dot.AddAssignmentRelationship(Var("q", 4), Var("p", 2));
  EXPECT_EQ(DotOf(dot), "digraph pointers {\n}");
}

TEST(VantorAndersenOutputTest, ReferencesAndNonPointersShowAnAmpersand) {
  VantorAndersen andersen;
  Variable r = Var("r", 5, false);
  r.isReference = true;
  andersen.AddPointsToRelationship(r, Var("x", 4, false));
  andersen.AddPointsToRelationship(Var("d", -1, false, "double"), Var("y", 0, false));
  EXPECT_EQ(PrintOf(andersen), kSeparator + "\n\n" +
                                   "-1 - double & d\n\n"
                                   "0 - int y \n" +
                                   kSeparator + "\n\n" +
                                   "5 - int & r\n\n"
                                   "4 - int x \n" +
                                   kSeparator + "\n\n");
}

TEST(VantorAndersenOutputTest, EmptyTargetNameIsListedInTextOnly) {
  VantorAndersen text;
  text.AddPointsToRelationship(Var("p", 1), Var("", 2, false));
  EXPECT_EQ(PrintOf(text),
            kSeparator + "\n\n" + "1 - int * p\n\n" + "2 - int  \n" + kSeparator + "\n\n");

  VantorAndersen dot;
  dot.AddPointsToRelationship(Var("p", 1), Var("", 2, false));
  EXPECT_EQ(DotOf(dot), "digraph pointers {\n}");
}

// Lines are built as text and written whole; a stream that formats numbers
// its own way (base, sign, field width) still gets them formatted by itself.
TEST(VantorAndersenOutputTest, TextReportFollowsTheStreamsNumberFormat) {
  VantorAndersen andersen;
  andersen.AddPointsToRelationship(Var("p", 26), Var("x", -1, false));
  std::ostringstream out;
  out << std::hex << std::showpos;
  andersen.Print(out);
  EXPECT_EQ(out.str(),
            kSeparator + "\n\n" + "1a - int * p\n\n" + "ffffffff - int x \n" + kSeparator + "\n\n");

  std::ostringstream signs;
  signs << std::showpos;
  andersen.Print(signs);
  EXPECT_EQ(signs.str(),
            kSeparator + "\n\n" + "+26 - int * p\n\n" + "-1 - int x \n" + kSeparator + "\n\n");

  std::ostringstream padded;
  padded.width(60);
  andersen.Print(padded);
  EXPECT_EQ(padded.str(), "       " + kSeparator + "\n\n" + "26 - int * p\n\n" + "-1 - int x \n" +
                              kSeparator + "\n\n");
}

// The digraph is gathered and written in pieces; a long one must come out
// whole and in order, and a pending field width pads only its first line.
TEST(VantorAndersenOutputTest, LongDigraphIsWrittenWhole) {
  VantorAndersen andersen;
  std::string expected = "digraph pointers {\n";
  for (int i = 0; i < 5000; ++i) {
    const std::string target = "target" + std::to_string(10000 + i);
    andersen.AddPointsToRelationship(Var("p"), Var(target, 0, false));
    expected += "   \"p\" -> \"" + target + "\" \n";
  }
  expected += "}";
  EXPECT_EQ(DotOf(andersen), expected);

  std::ostringstream padded;
  padded.width(21);
  andersen.PrintGraphViz(padded);
  EXPECT_EQ(padded.str(), "  " + expected);
}

TEST(VantorAndersenOutputTest, ComposedNamesAppearAsTheyAre) {
  VantorAndersen andersen;
  andersen.AddPointsToRelationship(Var("s.m"), Var("x", 0, false));
  andersen.AddPointsToRelationship(Var("ps->m"), Var("y", 0, false));
  EXPECT_EQ(DotOf(andersen),
            "digraph pointers {\n"
            "   \"ps->m\" -> \"y\" \n"
            "   \"s.m\" -> \"x\" \n"
            "}");
}

}  // namespace
