// ScopeAndTrackerTest.cpp - tests of DeclFrame, DeclStack and the two trackers.
//
// Name resolution (innermost frame wins, first declaration in a frame wins),
// function keys made of name and parameter count, last-wins trackers, and
// the default records that missing lookups return and record.
#include <gtest/gtest.h>

#include <string>

#include "analysis/ClassTracker.hpp"
#include "analysis/DeclFrame.hpp"
#include "analysis/DeclStack.hpp"
#include "analysis/FunctionTracker.hpp"

namespace {

// Tests tell records of the same name apart by `line`, so each competing declaration is given its
// own.
Variable MakeVariable(const std::string& name, int line, const std::string& type = "int") {
  Variable v;
  v.name = name;
  v.typeName = type;
  v.lineNumber = line;
  return v;
}

// Parameters are named a0, a1 and so on. Lookups depend only on how many there are, and a count of
// zero leaves the list empty.
Function MakeFunction(const std::string& name, int parameterCount, int line = 1) {
  Function f;
  f.name = name;
  f.lineNumber = line;
  for (int i = 0; i < parameterCount; ++i)
    f.parameters.push_back(MakeVariable("a" + std::to_string(i), line));
  return f;
}

TEST(DeclFrameTest, FirstVariableOfANameStays) {
  DeclFrame frame;
  frame.AddVar(MakeVariable("x", 3));
  frame.AddVar(MakeVariable("x", 7));
  // Has to come before GetVar, which would itself create an entry for a missing name and so hide a
  // failed AddVar.
  ASSERT_TRUE(frame.ContainsVariableName("x"));
  EXPECT_EQ(frame.GetVar("x").lineNumber, 3);
  EXPECT_EQ(frame.variables.size(), 1u);
}

TEST(DeclFrameTest, MissingVariableLookupRecordsADefaultEntry) {
  DeclFrame frame;
  EXPECT_FALSE(frame.ContainsVariableName("y"));
  // An unknown name yields an empty record instead of an error. After this call
  // ContainsVariableName no longer proves that the name was declared.
  EXPECT_TRUE(frame.GetVar("y").empty());
  // The side effect: the name is now a key, still holding a default record.
  EXPECT_TRUE(frame.ContainsVariableName("y"));
  EXPECT_TRUE(frame.GetVar("y").empty());
}

TEST(DeclFrameTest, FunctionsAreKeyedByNameAndParameterCount) {
  DeclFrame frame;
  frame.AddFunc(MakeFunction("f", 2));
  EXPECT_TRUE(frame.ContainsFunctionName("f", 2));
  EXPECT_FALSE(frame.ContainsFunctionName("f", 1));
  // The key is the name followed directly by the decimal count, so "f" with 2 parameters is stored
  // as "f2".
  EXPECT_EQ(frame.functions.count("f2"), 1u);
}

TEST(DeclFrameTest, FirstFunctionUnderAKeyStays) {
  DeclFrame frame;
  frame.AddFunc(MakeFunction("g", 1, 10));
  frame.AddFunc(MakeFunction("g", 1, 20));
  EXPECT_EQ(frame.GetFunc("g", 1).lineNumber, 10);
}

TEST(DeclFrameTest, ComposedNameKeysTheFunctionButKeepsItsOwnName) {
  DeclFrame frame;
  // The first argument replaces the function's own name in the key, giving "p->get0". The stored
  // record is left as it was, so its name is still "get".
  frame.AddFunc("p->get", MakeFunction("get", 0));
  EXPECT_TRUE(frame.ContainsFunctionName("p->get", 0));
  EXPECT_FALSE(frame.ContainsFunctionName("get", 0));
  EXPECT_EQ(frame.GetFunc("p->get", 0).name, "get");
}

TEST(DeclFrameTest, KeysWithoutSeparatorCollide) {
  // f1 with one parameter and f with eleven share the key "f11".
  DeclFrame frame;
  // "f1" + "1" and "f" + "11" spell the same string, so a lookup can return a function with
  // another name and another number of parameters.
  frame.AddFunc(MakeFunction("f1", 1));
  EXPECT_TRUE(frame.ContainsFunctionName("f", 11));
  EXPECT_EQ(frame.GetFunc("f", 11).name, "f1");
}

TEST(DeclStackTest, InnermostDeclarationWinsUntilItsFrameIsPopped) {
  DeclStack stack;
  stack.CreateFrame();
  stack.AddVarToFrame(MakeVariable("x", 3));
  stack.AddVarToFrame(MakeVariable("x", 5));  // same frame: dropped
  stack.CreateFrame();
  stack.AddVarToFrame(MakeVariable("x", 7));
  // The search starts at the newest frame, so 7 hides 3. Popping that frame uncovers the outer
  // record, which is 3 and not 5 because the first declaration in a frame stays.
  EXPECT_EQ(stack.GetPreviousVarOccurence("x").lineNumber, 7);
  stack.PopFrame();
  EXPECT_EQ(stack.GetPreviousVarOccurence("x").lineNumber, 3);
}

TEST(DeclStackTest, OuterDeclarationsAreVisibleFromInnerFrames) {
  DeclStack stack;
  stack.CreateFrame();
  stack.AddVarToFrame(MakeVariable("outer", 1));
  stack.CreateFrame();
  stack.CreateFrame();
  // The two inner frames are empty, so the lookup must pass through both of them to reach the
  // declaration.
  EXPECT_EQ(stack.GetPreviousVarOccurence("outer").lineNumber, 1);
}

TEST(DeclStackTest, UndeclaredNameGivesAnEmptyVariable) {
  DeclStack stack;
  stack.CreateFrame();
  stack.AddVarToFrame(MakeVariable("x", 1));
  // A miss in all frames is reported through an empty variable, which callers have to test for
  // with empty().
  EXPECT_TRUE(stack.GetPreviousVarOccurence("nowhere").empty());
}

TEST(DeclStackTest, VariablePoppedWithItsFrameIsGone) {
  DeclStack stack;
  stack.CreateFrame();
  stack.CreateFrame();
  stack.AddVarToFrame(MakeVariable("inner", 2));
  // One frame remains after the pop, so the lookup below searches a stack that still has a frame
  // and finds nothing there.
  stack.PopFrame();
  EXPECT_TRUE(stack.GetPreviousVarOccurence("inner").empty());
}

TEST(DeclStackTest, FunctionLookupUsesNameAndCount) {
  DeclStack stack;
  stack.CreateFrame();
  stack.AddFuncToFrame(MakeFunction("f", 2));
  stack.CreateFrame();
  stack.AddFuncToFrame("obj.draw", MakeFunction("draw", 0));
  EXPECT_EQ(stack.GetPreviousFuncOccurence("f", 2).name, "f");
  // The count is part of the match: "f" with 2 parameters does not answer for 1, and the miss
  // shows as a function with an empty name.
  EXPECT_TRUE(stack.GetPreviousFuncOccurence("f", 1).name.empty());
  EXPECT_EQ(stack.GetPreviousFuncOccurence("obj.draw", 0).name, "draw");
  // The function was added under "obj.draw", so its plain name does not find it, even though the
  // record itself is called "draw".
  EXPECT_TRUE(stack.GetPreviousFuncOccurence("draw", 0).name.empty());
}

TEST(FunctionTrackerTest, LastFunctionUnderAKeyWins) {
  FunctionTracker tracker;
  tracker.AddFunction(MakeFunction("g", 1, 10));
  tracker.AddFunction(MakeFunction("g", 1, 20));
  tracker.AddFunction(MakeFunction("g", 2, 30));
  // The second g with one parameter overwrote the first under "g1". The g with two parameters has
  // its own key, "g2", which is why two entries remain after three adds.
  EXPECT_EQ(tracker.GetFunction("g", 1).lineNumber, 20);
  EXPECT_EQ(tracker.GetFunction("g", 2).lineNumber, 30);
  EXPECT_EQ(tracker.functions.size(), 2u);
}

TEST(FunctionTrackerTest, MissingLookupRecordsADefaultFunction) {
  FunctionTracker tracker;
  // The lookup returns a default function and also stores one under "h3", so merely asking makes
  // the map grow.
  Function missing = tracker.GetFunction("h", 3);
  EXPECT_TRUE(missing.name.empty());
  EXPECT_TRUE(missing.parameters.empty());
  ASSERT_EQ(tracker.functions.count("h3"), 1u);
  // This time the key exists, but it still holds the default record, so the answer is as empty as
  // before.
  EXPECT_TRUE(tracker.GetFunction("h", 3).name.empty());
}

TEST(FunctionTrackerTest, CopyIsIndependent) {
  FunctionTracker original;
  original.AddFunction(MakeFunction("f", 0));
  FunctionTracker copy = original;
  // Added after the copy was made: if both trackers shared one map, `original` would show two
  // functions as well.
  copy.AddFunction(MakeFunction("g", 0));
  EXPECT_EQ(original.functions.size(), 1u);
  EXPECT_EQ(copy.functions.size(), 2u);
}

TEST(ClassTrackerTest, LastClassOfANameWins) {
  ClassTracker tracker;
  Class first;
  first.name = "A";
  first.members.push_back(MakeVariable("m", 1));
  Class second;
  second.name = "A";
  tracker.AddClass(first);
  tracker.AddClass(second);
  // `first` had the member m and `second` has none, so an empty list proves that the class was
  // replaced and not merged.
  EXPECT_TRUE(tracker.GetClass("A").members.empty());
}

TEST(ClassTrackerTest, MissingLookupRecordsADefaultClass) {
  ClassTracker tracker;
  // ContainsKey only looks, whereas GetClass records a default class under the missing name. The
  // check must therefore precede the lookup, after which the same question is answered with true.
  EXPECT_FALSE(tracker.ContainsKey("Nope"));
  Class missing = tracker.GetClass("Nope");
  EXPECT_TRUE(missing.name.empty());
  EXPECT_TRUE(missing.methods.empty());
  EXPECT_TRUE(missing.members.empty());
  EXPECT_TRUE(tracker.ContainsKey("Nope"));
}

TEST(ClassTrackerTest, CopyIsIndependent) {
  ClassTracker original;
  Class a;
  a.name = "A";
  original.AddClass(a);
  ClassTracker copy = original;
  Class b;
  b.name = "B";
  // Adding B to the copy alone shows whether the two trackers keep separate maps.
  copy.AddClass(b);
  EXPECT_FALSE(original.ContainsKey("B"));
  EXPECT_TRUE(copy.ContainsKey("B"));
}

}  // namespace
