// StateHandlerMapTest.cpp - StateHandlerMap, the map from element kinds to handlers.
//
// It stands in for a hash map; these cases hold it to a hash map's behaviour
// where the listeners rely on it, and check that do-nothing entries are
// skipped until a handler replaces them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dispatch/StateHandlerMap.hpp"

namespace VarselEventDispatch::test {
namespace {

using S = ParserState;

TEST(StateHandlerMapTest, BehavesAsAMapOfStates) {
  StateHandlerMap map;
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.find(S::Block), map.end());
  int calls = 0;
  map[S::TokenString] = [&calls](VarselEventContext&) { ++calls; };
  map[S::Decl] = nullptr;  // an entry, even with an empty handler
  map[S::Block];
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.count(S::Decl), 1u);
  EXPECT_EQ(map.count(S::Expr), 0u);
  EXPECT_EQ(map.Lookup(S::Expr), nullptr);
  ASSERT_NE(map.Lookup(S::TokenString), nullptr);

  std::vector<S> visited;
  for (const auto& entry : map) visited.push_back(entry.first);
  EXPECT_EQ(visited, (std::vector<S>{S::Decl, S::Block, S::TokenString}));

  EXPECT_EQ(map.erase(S::Block), 1u);
  EXPECT_EQ(map.erase(S::Block), 0u);
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.find(S::Block), map.end());
  // A value outside the catalogue has no entry and never gets one by lookup.
  EXPECT_EQ(map.count(static_cast<S>(200)), 0u);
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.begin(), map.end());
}

TEST(StateHandlerMapTest, DoNothingEntriesAreSkippedUntilReplaceable) {
  StateHandlerMap map;
  map.InsertDoNothing(S::Decl);
  map.InsertDoNothing(S::Expr);
  map.InsertDoNothing(S::Name);
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.count(S::Decl), 1u);
  EXPECT_NE(map.Lookup(S::Decl), nullptr);  // an entry all the same
  EXPECT_EQ(map.Runnable(S::Decl), nullptr);

  int calls = 0;
  map[S::Decl] = [&calls](VarselEventContext&) { ++calls; };
  ASSERT_NE(map.Runnable(S::Decl), nullptr);
  map.find(S::Expr)->second = [&calls](VarselEventContext&) { calls += 10; };
  ASSERT_NE(map.Runnable(S::Expr), nullptr);
  EXPECT_EQ(map.Runnable(S::Name), nullptr);
  for (auto& entry : map)  // mutable iteration could replace any of them
    (void)entry;
  EXPECT_NE(map.Runnable(S::Name), nullptr);
  map.InsertDoNothing(S::Decl);  // installed again: skipped again
  EXPECT_EQ(map.Runnable(S::Decl), nullptr);
  map.erase(S::Decl);
  EXPECT_EQ(map.Runnable(S::Decl), nullptr);
  map[S::Decl];
  EXPECT_NE(map.Runnable(S::Decl), nullptr);
}

}  // namespace
}  // namespace VarselEventDispatch::test
