// PointsToSet.cpp - a set of dense integer ids as a sparse bit vector.
#include "analysis/PointsToSet.hpp"

#include <algorithm>
#include <utility>

namespace VantorAnalysis {

// Implements set operations on sorted arrays of 64-bit masks. Single ids are found by binary
// search, while operations on two sets move one cursor forward along each array, which works only
// while indexes ascend. Each update must also leave no zero mask and keep the stored size equal to
// the number of set bits. The union that reports new ids first collects them, then hands them to
// the plain union.
static std::size_t PopCount(std::uint64_t bits) {
  return static_cast<std::size_t>(__builtin_popcountll(bits));
}

bool PointsToSet::Contains(Id id) const {
  // Id 130 lies in block 2 at bit 2, since 130 = 2 * 64 + 2.
  const std::uint32_t index = id / 64u;
  const auto it = std::lower_bound(blocks_.begin(), blocks_.end(), index,
                                   [](const Block& b, std::uint32_t i) { return b.index < i; });
  return it != blocks_.end() && it->index == index && (it->bits >> (id % 64u) & 1u) != 0;
}

std::vector<PointsToSet::Id> PointsToSet::ToVector() const {
  std::vector<Id> ids;
  ids.reserve(size_);
  ForEach([&ids](Id id) { ids.push_back(id); });
  return ids;
}

bool PointsToSet::operator==(const PointsToSet& other) const {
  return size_ == other.size_ && blocks_ == other.blocks_;
}

bool PointsToSet::Insert(Id id) {
  const std::uint32_t index = id / 64u;
  const std::uint64_t bit = std::uint64_t{1} << (id % 64u);
  // Ids tend to arrive in increasing order; appending is the common case.
  if (blocks_.empty() || blocks_.back().index < index) {
    blocks_.push_back(Block{bit, index});
    ++size_;
    return true;
  }
  // The last block's index is not below this one here, so the search finds either the id's own
  // block or the one the new block must precede.
  const auto it = std::lower_bound(blocks_.begin(), blocks_.end(), index,
                                   [](const Block& b, std::uint32_t i) { return b.index < i; });
  if (it != blocks_.end() && it->index == index) {
    if ((it->bits & bit) != 0) return false;
    it->bits |= bit;
  } else {
    blocks_.insert(it, Block{bit, index});
  }
  ++size_;
  return true;
}

bool PointsToSet::UnionWith(const PointsToSet& other) {
  if (other.blocks_.empty() || &other == this) return false;
  // First pass: how many ids are new and how many blocks must be added. The
  // frequent "nothing new" case stops here without writing.
  std::size_t gained = 0;
  std::size_t extra = 0;
  {
    auto a = blocks_.begin();
    for (const Block& block : other.blocks_) {
      while (a != blocks_.end() && a->index < block.index) ++a;
      if (a != blocks_.end() && a->index == block.index) {
        // Only bits missing here count: theirs 0110 against ours 0011 gains one id, 0100.
        gained += PopCount(block.bits & ~a->bits);
      } else {
        gained += PopCount(block.bits);
        ++extra;
      }
    }
  }
  // No gain also means no extra block, because a block absent here would bring at least one id.
  if (gained == 0) return false;
  // Second pass merges in place from the back, so the array only grows.
  std::size_t i = blocks_.size();
  std::size_t j = other.blocks_.size();
  // The gap between k and i is the number of blocks still to be inserted, so no unread block is
  // overwritten. With indexes 1, 5 here and 3, 5 there, k starts at 3: block 5 goes to slot 2,
  // block 3 to slot 1, and block 1 is already in place.
  std::size_t k = i + extra;
  blocks_.resize(k);
  while (j > 0) {
    const Block& theirs = other.blocks_[j - 1];
    if (i > 0 && blocks_[i - 1].index > theirs.index) {
      blocks_[--k] = blocks_[--i];
    } else if (i > 0 && blocks_[i - 1].index == theirs.index) {
      blocks_[--k] = Block{blocks_[i - 1].bits | theirs.bits, theirs.index};
      --i;
      --j;
    } else {
      blocks_[--k] = theirs;
      --j;
    }
  }
  size_ += gained;
  return true;
}

bool PointsToSet::UnionWith(const PointsToSet& other, PointsToSet& added) {
  if (other.blocks_.empty() || &other == this) return false;
  // What is new is gathered first, into `added` itself when it is empty (the
  // usual case: a node's delta since it was last processed) and into a
  // reused buffer otherwise, so the hot path allocates nothing once warm.
  static thread_local PointsToSet scratch;
  PointsToSet& fresh = added.blocks_.empty() ? added : scratch;
  // The scratch set still holds the ids of its last use on this thread.
  fresh.Clear();
  auto a = blocks_.begin();
  for (const Block& block : other.blocks_) {
    while (a != blocks_.end() && a->index < block.index) ++a;
    const std::uint64_t bits =
        (a != blocks_.end() && a->index == block.index) ? block.bits & ~a->bits : block.bits;
    if (bits == 0) continue;
    fresh.blocks_.push_back(Block{bits, block.index});
    fresh.size_ += PopCount(bits);
  }
  if (fresh.blocks_.empty()) return false;
  // Merged only after the walk, because growing blocks_ would invalidate the cursor `a`. The new
  // blocks are already sorted, having been taken in other's order.
  UnionWith(fresh);
  // When `added` was empty it served as the buffer and already holds the new ids.
  if (&fresh == &scratch) added.UnionWith(fresh);
  return true;
}

void PointsToSet::Subtract(const PointsToSet& other) {
  if (blocks_.empty() || other.blocks_.empty()) return;
  if (&other == this) {
    Clear();
    return;
  }
  auto b = other.blocks_.begin();
  // Survivors are packed towards the front. The write position never passes the block being read,
  // so no second array is needed.
  std::size_t out = 0;
  std::size_t size = 0;
  for (const Block& block : blocks_) {
    while (b != other.blocks_.end() && b->index < block.index) ++b;
    const std::uint64_t bits =
        (b != other.blocks_.end() && b->index == block.index) ? block.bits & ~b->bits : block.bits;
    if (bits == 0) continue;
    blocks_[out++] = Block{bits, block.index};
    size += PopCount(bits);
  }
  blocks_.resize(out);
  size_ = size;
}

void PointsToSet::IntersectWith(const PointsToSet& other) {
  if (&other == this) return;
  auto b = other.blocks_.begin();
  std::size_t out = 0;
  std::size_t size = 0;
  for (const Block& block : blocks_) {
    while (b != other.blocks_.end() && b->index < block.index) ++b;
    // Blocks past the end of other have no partner; the resize below drops them. An empty other
    // therefore empties this set.
    if (b == other.blocks_.end()) break;
    if (b->index != block.index) continue;
    const std::uint64_t bits = block.bits & b->bits;
    if (bits == 0) continue;
    blocks_[out++] = Block{bits, block.index};
    size += PopCount(bits);
  }
  blocks_.resize(out);
  size_ = size;
}

void PointsToSet::AssignUnion(const std::vector<const PointsToSet*>& sets) {
  // The union is built in a separate array, so this set stays readable as an input until the final
  // move.
  std::vector<Block> all;
  std::size_t total = 0;
  for (const PointsToSet* set : sets) {
    if (set != nullptr) total += set->blocks_.size();
  }
  all.reserve(total);
  for (const PointsToSet* set : sets) {
    if (set != nullptr) all.insert(all.end(), set->blocks_.begin(), set->blocks_.end());
  }
  // The order among blocks of equal index does not matter, since their masks are only ORed
  // together.
  std::sort(all.begin(), all.end(),
            [](const Block& x, const Block& y) { return x.index < y.index; });
  std::size_t out = 0;
  for (const Block& block : all) {
    // Equal indexes are now neighbours: 2, 2, 7 folds to 2, 7.
    if (out > 0 && all[out - 1].index == block.index) {
      all[out - 1].bits |= block.bits;
    } else {
      all[out++] = block;
    }
  }
  all.resize(out);
  // Counted after folding, because an id present in several inputs must count once.
  std::size_t size = 0;
  for (const Block& block : all) size += PopCount(block.bits);
  blocks_ = std::move(all);
  size_ = size;
}

void PointsToSet::Clear() {
  // The capacity stays, so a set that is cleared and refilled can reuse its storage.
  blocks_.clear();
  size_ = 0;
}

void PointsToSet::Release() {
  // Swapping with a temporary frees the storage, which clear() would keep.
  std::vector<Block>().swap(blocks_);
  size_ = 0;
}

}  // namespace VantorAnalysis
