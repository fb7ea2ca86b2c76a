// NameTableTest.cpp - NameTable, the map from element names behind the element table.
//
// It stands in for a hash map; these cases hold it to a hash map's behaviour
// through growth, erasure, copies and moves, and check the version that
// moves on with every change, where the dispatcher relies on it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dispatch/NameTable.hpp"

namespace VarselEventDispatch::test {
namespace {

TEST(NameTableTest, BehavesAsAMapOfNamesThroughGrowthAndErasure) {
  // Names of every length class the hash and comparison treat apart (short,
  // 8 to 16 bytes, longer, and longer ones that differ only in the middle),
  // enough of them to grow the index several times.
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    names.push_back("n" + std::to_string(i));
    names.push_back("element_" + std::to_string(i));
    names.push_back("a_rather_long_" + std::to_string(i) + "_element_name");
  }
  NameTable<int> table;
  std::map<std::string, int> reference;
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(table.emplace(names[i], int(i)).second);
    reference.emplace(names[i], int(i));
  }
  EXPECT_FALSE(table.emplace(names[0], -1).second);  // an existing entry is kept
  for (std::size_t i = 0; i < names.size(); i += 3) {
    EXPECT_EQ(table.erase(names[i]), 1u);
    reference.erase(names[i]);
  }
  EXPECT_EQ(table.erase("absent"), 0u);
  ASSERT_EQ(table.size(), reference.size());
  for (const std::string& name : names) {
    const auto found = reference.find(name);
    EXPECT_EQ(table.count(name), found != reference.end() ? 1u : 0u) << name;
    if (found != reference.end()) {
      ASSERT_NE(table.find(name), table.end());
      EXPECT_EQ(table.find(name)->second, found->second);
    }
  }
  EXPECT_EQ(table.count(""), 0u);
  EXPECT_EQ(table.count("element_"), 0u);

  // Copies and moves answer as the original did.
  NameTable<int> copy = table;
  NameTable<int> moved = std::move(copy);
  NameTable<int> assigned;
  assigned = moved;
  for (const std::string& name : names) {
    const auto found = reference.find(name);
    const std::size_t expected = found != reference.end() ? 1u : 0u;
    EXPECT_EQ(moved.count(name), expected) << name;
    EXPECT_EQ(assigned.count(name), expected) << name;
  }
}

TEST(NameTableTest, EveryChangeMovesTheVersionOn) {
  NameTable<int> table{{"decl", 1}, {"expr", 2}, {"decl", 3}};
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.find("decl")->second, 1);  // the first of equal keys wins
  auto version = table.Version();
  table.emplace("name", 4);
  EXPECT_GT(table.Version(), version);
  version = table.Version();
  table.emplace("name", 5);  // present: no change
  EXPECT_EQ(table.Version(), version);
  table.erase("expr");
  EXPECT_GT(table.Version(), version);

  // An assigned table matches neither its own nor its source's old version.
  NameTable<int> other{{"type", 6}};
  other.emplace("init", 7);
  other.emplace("index", 8);
  other.emplace("block", 9);
  version = table.Version();
  const auto otherVersion = other.Version();
  table = other;
  EXPECT_GT(table.Version(), version);
  EXPECT_GT(table.Version(), otherVersion);
  EXPECT_EQ(table.count("decl"), 0u);
  EXPECT_EQ(table.find("block")->second, 9);
  const auto movedFrom = other.Version();
  NameTable<int> taken(std::move(other));
  EXPECT_EQ(taken.size(), 4u);
  EXPECT_GT(other.Version(), movedFrom);
}

}  // namespace
}  // namespace VarselEventDispatch::test
