// SolverStorageTest.cpp - tests of the solver library's compact containers.
//
// ChunkedArray across its chunk boundary (the first chunk grows, later ones
// are fixed, values stay where they were written), CompactList growth,
// copies, appends, shrinking and release, and PairSet against std::set with
// keys that collide in the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "solver/SolverStorage.hpp"

namespace {

using namespace VantorAnalysis;

TEST(ChunkedArrayTest, GrowsAcrossChunksKeepingValues) {
  ChunkedArray<std::uint32_t> array;
  EXPECT_TRUE(array.empty());
  const std::size_t chunk = ChunkedArray<std::uint32_t>::kChunk;
  // Sizes that end inside the first chunk, exactly on a boundary, and beyond it.
  for (std::size_t size : {std::size_t{3}, chunk - 1, chunk, chunk + 1, 3 * chunk + 5}) {
    const std::size_t old = array.size();
    array.resize(size, 7);
    ASSERT_EQ(array.size(), size);
    for (std::size_t i = old; i < size; ++i) {
      ASSERT_EQ(array[i], 7u) << i;
      array[i] = static_cast<std::uint32_t>(i);
    }
  }
  array.resize(10);  // never shrinks
  EXPECT_EQ(array.size(), 3 * chunk + 5);
  for (std::size_t i = 0; i < array.size(); ++i) ASSERT_EQ(array[i], i);
  array.push_back(42);
  EXPECT_EQ(array.back(), 42u);
  const ChunkedArray<std::uint32_t> copy = array;
  EXPECT_EQ(copy[chunk], chunk);
}

TEST(CompactListTest, GrowsCopiesAppendsAndShrinks) {
  CompactList<std::uint32_t> list;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.HeapBytes(), 0u);
  for (std::uint32_t i = 0; i < 100; ++i) list.push_back(i);
  ASSERT_EQ(list.size(), 100u);
  EXPECT_GE(list.capacity(), 100u);
  for (std::uint32_t i = 0; i < 100; ++i) ASSERT_EQ(list[i], i);

  CompactList<std::uint32_t> copy = list;
  copy[0] = 1000;
  EXPECT_EQ(list[0], 0u);
  const std::vector<std::uint32_t> more = {7, 8, 9};
  copy.append(more.data(), more.size());
  EXPECT_EQ(copy.size(), 103u);
  EXPECT_EQ(copy[102], 9u);
  copy.append(nullptr, 0);
  EXPECT_EQ(copy.size(), 103u);

  list.truncate(5);
  list.shrink_to_fit();
  EXPECT_EQ(list.capacity(), 5u);
  EXPECT_EQ(std::vector<std::uint32_t>(list.begin(), list.end()),
            (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
  list.truncate(0);
  list.shrink_to_fit();
  EXPECT_EQ(list.HeapBytes(), 0u) << "an emptied list gives its block back";

  CompactList<std::uint32_t> moved = std::move(copy);
  EXPECT_EQ(moved.size(), 103u);
  copy = moved;  // the moved-from list is usable again
  EXPECT_EQ(copy.size(), 103u);
  moved.release();
  EXPECT_TRUE(moved.empty());
  moved.push_back(1);
  EXPECT_EQ(moved.size(), 1u);
}

TEST(PairSetTest, MatchesStdSetThroughGrowth) {
  PairSet set;
  std::set<std::uint64_t> reference;
  // Keys that differ only in their high word (site) or low word (function),
  // and many of them, so the table grows several times.
  for (std::uint64_t site = 0; site < 300; ++site) {
    for (std::uint64_t function : {std::uint64_t{0}, std::uint64_t{1}, site, site * 977}) {
      const std::uint64_t key = site << 32 | function;
      EXPECT_EQ(set.Insert(key), reference.insert(key).second) << site << " " << function;
    }
  }
  for (std::uint64_t key : reference) EXPECT_FALSE(set.Insert(key));
}

TEST(PairMapTest, MatchesStdMapThroughGrowth) {
  PairMap map;
  std::map<std::uint64_t, std::uint32_t> reference;
  EXPECT_EQ(map.Find(0), PairMap::kAbsent);
  // (object, field) keys, many fields on a few objects and a few on many, so
  // that the table grows several times; some keys are set twice.
  std::uint32_t value = 0;
  for (std::uint64_t object = 0; object < 200; ++object) {
    const std::uint64_t fields = object < 5 ? 300 : 3;
    for (std::uint64_t field = 0; field < fields; ++field) {
      const std::uint64_t key = object << 32 | field;
      map.Insert(key, value);
      reference[key] = value++;
    }
  }
  map.Insert(std::uint64_t{3} << 32 | 7, 12345);
  reference[std::uint64_t{3} << 32 | 7] = 12345;
  EXPECT_EQ(map.size(), reference.size());
  for (const auto& [key, expected] : reference) EXPECT_EQ(map.Find(key), expected) << key;
  EXPECT_EQ(map.Find(std::uint64_t{3} << 32 | 300), PairMap::kAbsent);
  EXPECT_EQ(map.Find(std::uint64_t{200} << 32), PairMap::kAbsent);
}

}  // namespace
