// PointsToSetTest.cpp - tests of the sparse bit vector the solver keeps per node.
//
// Block boundaries (ids 63/64, far-apart ids), the "what was new" output of
// UnionWith, the set algebra used when cycles merge, and random sequences of
// operations checked against std::set.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "solver/PointsToSet.hpp"

namespace {

using VantorAnalysis::PointsToSet;
using Ids = std::vector<PointsToSet::Id>;

PointsToSet Make(const Ids& ids) {
  PointsToSet set;
  for (PointsToSet::Id id : ids) set.Insert(id);
  return set;
}

TEST(PointsToSetTest, InsertKeepsOrderAndCountAcrossBlocks) {
  PointsToSet set;
  // Out of order, across block boundaries, with repeats and the largest id.
  const Ids inserts = {64, 63, 0, 4000000000u, 127, 64, 65, 1u << 31, 0};
  std::size_t fresh = 0;
  for (PointsToSet::Id id : inserts) fresh += set.Insert(id) ? 1 : 0;
  EXPECT_EQ(fresh, 7u);
  EXPECT_EQ(set.Size(), 7u);
  EXPECT_EQ(set.ToVector(), (Ids{0, 63, 64, 65, 127, 1u << 31, 4000000000u}));
  EXPECT_EQ(set.BlockCount(), 4u);  // {0, 63}, {64, 65, 127} and one each
  EXPECT_TRUE(set.Contains(63));
  EXPECT_TRUE(set.Contains(4000000000u));
  EXPECT_FALSE(set.Contains(62));
  EXPECT_FALSE(set.Contains(128));
  EXPECT_FALSE(PointsToSet().Contains(0));
  EXPECT_TRUE(set.Insert(0xFFFFFFFFu));
  EXPECT_TRUE(set.Contains(0xFFFFFFFFu));
  EXPECT_EQ(set.ToVector().back(), 0xFFFFFFFFu);  // the last block's base does not wrap
}

TEST(PointsToSetTest, UnionReportsExactlyTheNewIds) {
  struct Case {
    const char* what;
    Ids into, from, expectAdded;
  };
  const Case cases[] = {
      {"into empty", {}, {1, 70}, {1, 70}},
      {"nothing new", {1, 2, 70}, {2, 70}, {}},
      {"same block", {1}, {1, 2}, {2}},
      {"blocks before, between, after", {100, 300}, {5, 100, 200, 301, 900}, {5, 200, 301, 900}},
      {"empty source", {5}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PointsToSet into = Make(c.into);
    PointsToSet added = Make({7});  // `added` keeps what it already held
    const bool grew = into.UnionWith(Make(c.from), added);
    EXPECT_EQ(grew, !c.expectAdded.empty());
    std::set<PointsToSet::Id> all(c.into.begin(), c.into.end());
    all.insert(c.from.begin(), c.from.end());
    EXPECT_EQ(into.ToVector(), Ids(all.begin(), all.end()));
    EXPECT_EQ(into.Size(), all.size());
    std::set<PointsToSet::Id> expectAdded(c.expectAdded.begin(), c.expectAdded.end());
    expectAdded.insert(7);
    EXPECT_EQ(added.ToVector(), Ids(expectAdded.begin(), expectAdded.end()));
  }
}

TEST(PointsToSetTest, SelfUnionAndEqualityIgnoreHistory) {
  PointsToSet a = Make({3, 200});
  EXPECT_FALSE(a.UnionWith(a));
  PointsToSet b = Make({200});
  b.Insert(3);
  EXPECT_EQ(a, b);
  // Removing the only id of a block drops the block, so equality still holds.
  PointsToSet c = Make({3, 200, 500});
  c.Subtract(Make({500}));
  EXPECT_EQ(c, a);
  c.IntersectWith(Make({3, 999}));
  EXPECT_EQ(c, Make({3}));
  c.Subtract(c);
  EXPECT_TRUE(c.Empty());
  EXPECT_EQ(c, PointsToSet());
}

TEST(PointsToSetTest, AssignUnionOfManyIncludingItself) {
  PointsToSet a = Make({1, 64});
  const PointsToSet b = Make({2, 64, 1000});
  const PointsToSet empty;
  a.AssignUnion({&a, nullptr, &b, &empty});
  EXPECT_EQ(a.ToVector(), (Ids{1, 2, 64, 1000}));
  EXPECT_EQ(a.Size(), 4u);
  a.AssignUnion({});
  EXPECT_TRUE(a.Empty());
}

TEST(PointsToSetTest, RandomOperationsMatchStdSet) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::uint64_t state = seed;
    auto next = [&state](std::uint32_t bound) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<std::uint32_t>((state >> 33) % bound);
    };
    const std::uint32_t range = seed % 2 == 0 ? 200 : 100000;
    PointsToSet set, other;
    std::set<std::uint32_t> model, otherModel;
    for (int step = 0; step < 300; ++step) {
      const std::uint32_t id = next(range);
      switch (next(6)) {
        case 0:
        case 1:
          EXPECT_EQ(set.Insert(id), model.insert(id).second);
          break;
        case 2:
          other.Insert(id);
          otherModel.insert(id);
          break;
        case 3: {
          PointsToSet added;
          std::set<std::uint32_t> expectAdded;
          for (std::uint32_t x : otherModel) {
            if (model.insert(x).second) expectAdded.insert(x);
          }
          EXPECT_EQ(set.UnionWith(other, added), !expectAdded.empty());
          EXPECT_EQ(added.ToVector(), Ids(expectAdded.begin(), expectAdded.end()));
          break;
        }
        case 4:
          if (next(4) == 0) {
            set.Subtract(other);
            for (std::uint32_t x : otherModel) model.erase(x);
          }
          break;
        case 5:
          if (next(8) == 0) {
            set.IntersectWith(other);
            std::set<std::uint32_t> kept;
            for (std::uint32_t x : model) {
              if (otherModel.count(x) != 0) kept.insert(x);
            }
            model = kept;
          }
          break;
      }
      ASSERT_EQ(set.Size(), model.size());
      ASSERT_EQ(set.Contains(id), model.count(id) != 0);
    }
    EXPECT_EQ(set.ToVector(), Ids(model.begin(), model.end()));
  }
}

// A few ids merged into a set of thousands of blocks: the union seeks its
// way through the large set and moves the blocks above each new one in one
// piece, so each position of the new blocks (before, among, after the large
// set's, in blocks it has and in blocks it lacks) is a separate path.
TEST(PointsToSetTest, SmallUnionIntoLargeSetAtEveryPosition) {
  struct Case {
    const char* name;
    Ids small;
  };
  // The large set holds 64*k + 5 for k = 1 .. 3000 (one id per block).
  const std::vector<Case> cases = {
      {"bits in existing blocks only", {64 * 1 + 6, 64 * 1500 + 7, 64 * 3000 + 63}},
      {"already all there", {64 * 2 + 5, 64 * 2999 + 5}},
      {"new block before all", {3}},
      {"new block after all", {64 * 5000 + 1}},
      {"new blocks among, with existing ones between",
       {64 * 10 + 1, 64 * 700 + 9, 64 * 1700 + 2, 64 * 3001 + 5, 64 * 2900 + 1}},
      {"new blocks only below existing bits", {1, 2, 64 * 1 + 1, 64 * 2 + 1}},
      {"new block first, then existing ones", {0, 64 * 2000 + 1, 64 * 2500 + 1, 64 * 2501 + 1}},
      {"adjacent runs of new blocks", {64 * 3002, 64 * 3003, 64 * 3004, 64 * 1, 64 * 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<std::uint32_t> model;
    PointsToSet large;
    for (std::uint32_t k = 1; k <= 3000; ++k) {
      large.Insert(64 * k + 5);
      model.insert(64 * k + 5);
    }
    const PointsToSet small = Make(c.small);
    std::set<std::uint32_t> expectAdded;
    for (std::uint32_t id : c.small)
      if (model.insert(id).second) expectAdded.insert(id);

    PointsToSet plain = large;
    EXPECT_EQ(plain.UnionWith(small), !expectAdded.empty());
    EXPECT_EQ(plain.ToVector(), Ids(model.begin(), model.end()));
    EXPECT_EQ(plain.Size(), model.size());

    // With a delta that already holds ids, the new ones are gathered apart.
    for (const Ids& before : {Ids{}, Ids{64 * 9000}}) {
      PointsToSet withAdded = large;
      PointsToSet added = Make(before);
      EXPECT_EQ(withAdded.UnionWith(small, added), !expectAdded.empty());
      EXPECT_EQ(withAdded, plain);
      std::set<std::uint32_t> addedModel = expectAdded;
      addedModel.insert(before.begin(), before.end());
      EXPECT_EQ(added.ToVector(), Ids(addedModel.begin(), addedModel.end()));
    }

    // The other way round: the large set merged into the small one.
    PointsToSet reverse = small;
    reverse.UnionWith(large);
    EXPECT_EQ(reverse, plain);
  }
}

}  // namespace

// A set is one pointer to its blocks: copies must own their blocks, moves and
// swaps must hand them over, and emptied sets must stay usable.
TEST(PointsToSetTest, CopiesAreIndependentAndMovesHandOver) {
  PointsToSet original = Make({1, 70, 5000});
  PointsToSet copy = original;
  copy.Insert(2);
  EXPECT_EQ(original.ToVector(), (Ids{1, 70, 5000}));
  EXPECT_EQ(copy.ToVector(), (Ids{1, 2, 70, 5000}));

  PointsToSet assigned = Make({9, 10, 11, 12, 13, 14});  // larger: storage is reused
  assigned = original;
  EXPECT_EQ(assigned, original);
  assigned = PointsToSet();
  EXPECT_TRUE(assigned.Empty());

  PointsToSet moved = std::move(copy);
  EXPECT_EQ(moved.Size(), 4u);
  swap(moved, original);
  EXPECT_EQ(original.ToVector(), (Ids{1, 2, 70, 5000}));
  EXPECT_EQ(moved.ToVector(), (Ids{1, 70, 5000}));

  moved.Release();
  EXPECT_TRUE(moved.Empty());
  EXPECT_EQ(moved.HeapBytes(), 0u);
  EXPECT_TRUE(moved.Insert(3));
  EXPECT_EQ(moved.ToVector(), Ids{3});

  PointsToSet empty, added;
  EXPECT_TRUE(empty.UnionWith(original, added));
  EXPECT_EQ(added, original);
  PointsToSet nothingNew;
  EXPECT_FALSE(empty.UnionWith(original, nothingNew));
  EXPECT_TRUE(nothingNew.Empty());
  EXPECT_EQ(nothingNew.HeapBytes(), 0u) << "an empty delta keeps no storage";
}
