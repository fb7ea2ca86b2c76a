// PointsToSet.cpp - a set of dense integer ids as a sparse bit vector.
#include "solver/PointsToSet.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace VantorAnalysis {

/// Set bits of a block. Without the popcnt instruction (x86-64's baseline
/// lacks it) the builtin is a call into the compiler's runtime, which the
/// unions of large sets make often; the bit-parallel sum is inline instead.
static inline std::size_t PopCount(std::uint64_t bits) {
#if defined(__POPCNT__) || !defined(__x86_64__)
  return static_cast<std::size_t>(__builtin_popcountll(bits));
#else
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fu;
  return static_cast<std::size_t>((bits * 0x0101010101010101u) >> 56);
#endif
}

/// The strides of SeekForward, once the next two blocks are below `index`;
/// `low` is the second of them.
template <typename Block>
static Block* GallopForward(Block* low, Block* end, std::uint32_t index) {
  std::size_t stride = 1;
  for (;;) {
    if (static_cast<std::size_t>(end - low) <= stride) break;
    Block* probe = low + stride;
    if (probe->index >= index) {
      end = probe;
      break;
    }
    low = probe;
    stride *= 2;
  }
  return std::lower_bound(low + 1, end, index,
                          [](const Block& b, std::uint32_t i) { return b.index < i; });
}

/// The first block of [from, end) whose index is at least `index`. Steps one
/// block at a time for the first two, then doubles its stride: merging a
/// handful of blocks into a set of thousands costs their logarithm, not the
/// size of the set, while sets of similar size still advance block by block.
template <typename Block>
static inline Block* SeekForward(Block* from, Block* end, std::uint32_t index) {
  if (from == end || from->index >= index) return from;
  ++from;
  if (from == end || from->index >= index) return from;
  return GallopForward(from, end, index);
}

/// The first block of [begin, end) whose index is above `index`, searched
/// from the end with a doubling stride (the mirror of SeekForward).
template <typename Block>
static Block* SeekBackward(Block* begin, Block* end, std::uint32_t index) {
  if (begin == end || end[-1].index <= index) return end;
  Block* high = end - 1;  // high->index > index
  std::size_t stride = 1;
  for (;;) {
    if (static_cast<std::size_t>(high - begin) < stride) break;
    Block* probe = high - stride;
    if (probe->index <= index) {
      begin = probe + 1;
      break;
    }
    high = probe;
    stride *= 2;
  }
  return std::upper_bound(begin, high, index,
                          [](std::uint32_t i, const Block& b) { return i < b.index; });
}

PointsToSet::PointsToSet(const PointsToSet& other) { *this = other; }

PointsToSet& PointsToSet::operator=(const PointsToSet& other) {
  if (this == &other) return *this;
  const std::uint32_t count = other.Count();
  if (count == 0) {
    Clear();
    return *this;
  }
  if (data_ == nullptr || data_->capacity < count) {
    // Copies are exact-sized: they are made for results and merges, not to grow.
    Release();
    Reserve(count);
  }
  std::memcpy(static_cast<void*>(Blocks()), other.Blocks(), count * sizeof(Block));
  SetCounts(count, other.data_->size);
  return *this;
}

void PointsToSet::Reserve(std::size_t count) {
  const std::size_t capacity = data_ == nullptr ? 0 : data_->capacity;
  if (count <= capacity) return;
  // Sets grow by half: the solver's sets are kept for the whole run, and
  // doubling would leave a quarter of their storage unused on average.
  std::size_t grown = capacity + capacity / 2;
  if (grown < count) grown = count;
  void* moved = std::realloc(static_cast<void*>(data_), sizeof(Header) + grown * sizeof(Block));
  if (moved == nullptr) throw std::bad_alloc();
  if (data_ == nullptr) *static_cast<Header*>(moved) = Header{0, 0, 0};
  data_ = static_cast<Header*>(moved);
  data_->capacity = static_cast<std::uint32_t>(grown);
}

bool PointsToSet::Contains(Id id) const {
  const std::uint32_t index = id / 64u;
  const Block* end = BlocksEnd();
  const Block* it = std::lower_bound(BlocksBegin(), end, index,
                                     [](const Block& b, std::uint32_t i) { return b.index < i; });
  return it != end && it->index == index && (it->bits >> (id % 64u) & 1u) != 0;
}

std::vector<PointsToSet::Id> PointsToSet::ToVector() const {
  std::vector<Id> ids;
  ids.reserve(Size());
  ForEach([&ids](Id id) { ids.push_back(id); });
  return ids;
}

bool PointsToSet::operator==(const PointsToSet& other) const {
  if (Size() != other.Size() || Count() != other.Count()) return false;
  return std::equal(BlocksBegin(), BlocksEnd(), other.BlocksBegin());
}

bool PointsToSet::Insert(Id id) {
  const std::uint32_t index = id / 64u;
  const std::uint64_t bit = std::uint64_t{1} << (id % 64u);
  const std::uint32_t count = Count();
  // Ids tend to arrive in increasing order; appending is the common case.
  if (count == 0 || Blocks()[count - 1].index < index) {
    Reserve(count + 1);
    Blocks()[count] = Block{bit, index};
    SetCounts(count + 1, data_->size + 1);
    return true;
  }
  Block* begin = Blocks();
  Block* it = std::lower_bound(begin, begin + count, index,
                               [](const Block& b, std::uint32_t i) { return b.index < i; });
  if (it->index == index) {
    if ((it->bits & bit) != 0) return false;
    it->bits |= bit;
    ++data_->size;
    return true;
  }
  const std::size_t at = static_cast<std::size_t>(it - begin);
  Reserve(count + 1);
  begin = Blocks();
  std::memmove(static_cast<void*>(begin + at + 1), begin + at, (count - at) * sizeof(Block));
  begin[at] = Block{bit, index};
  SetCounts(count + 1, data_->size + 1);
  return true;
}

bool PointsToSet::UnionWith(const PointsToSet& other) {
  if (other.Empty() || &other == this) return false;
  // First pass: how many ids are new and how many blocks must be added. The
  // frequent "nothing new" case stops here without writing.
  std::size_t gained = 0;
  std::size_t extra = 0;
  {
    const Block* a = BlocksBegin();
    const Block* aEnd = BlocksEnd();
    for (const Block *block = other.BlocksBegin(), *end = other.BlocksEnd(); block != end;
         ++block) {
      a = SeekForward(a, aEnd, block->index);
      if (a != aEnd && a->index == block->index) {
        gained += PopCount(block->bits & ~a->bits);
      } else {
        gained += PopCount(block->bits);
        ++extra;
      }
    }
  }
  if (gained == 0) return false;
  const std::size_t size = Size() + gained;
  if (extra == 0) {
    // Every block is there already: only their bits change.
    Block* a = Blocks();
    Block* aEnd = a + Count();
    for (const Block *block = other.BlocksBegin(), *end = other.BlocksEnd(); block != end;
         ++block) {
      a = SeekForward(a, aEnd, block->index);
      a->bits |= block->bits;
    }
    SetCounts(Count(), size);
    return true;
  }
  // Second pass merges in place from the back, so the array only grows: the
  // blocks above each of other's move up in one piece.
  std::size_t i = Count();
  std::size_t j = other.Count();
  std::size_t k = i + extra;
  Reserve(k);
  Block* mine = Blocks();
  const Block* theirs = other.Blocks();
  SetCounts(k, size);
  while (j > 0) {
    if (k == i) {
      // Nothing is left to insert: the rest of other's blocks are all here.
      Block* a = mine;
      for (std::size_t t = 0; t < j; ++t) {
        a = SeekForward(a, mine + i, theirs[t].index);
        a->bits |= theirs[t].bits;
      }
      break;
    }
    const Block& block = theirs[j - 1];
    if (i > 0 && mine[i - 1].index > block.index) {
      const std::size_t above =
          static_cast<std::size_t>(SeekBackward(mine, mine + i, block.index) - mine);
      std::memmove(static_cast<void*>(mine + above + (k - i)), mine + above,
                   (i - above) * sizeof(Block));
      k -= i - above;
      i = above;
    }
    if (i > 0 && mine[i - 1].index == block.index) {
      mine[--k] = Block{mine[i - 1].bits | block.bits, block.index};
      --i;
      --j;
    } else {
      mine[--k] = block;
      --j;
    }
  }
  return true;
}

bool PointsToSet::UnionWith(const PointsToSet& other, PointsToSet& added) {
  if (other.Empty() || &other == this) return false;
  // What is new is gathered first, into `added` itself when it is empty (the
  // usual case: a node's delta since it was last processed) and into a
  // reused buffer otherwise, so the hot path allocates little once warm.
  // Most unions of a run bring nothing new: the blocks up to the first new
  // bit are only read, and nothing is allocated when there is none.
  const Block* a = BlocksBegin();
  const Block* aEnd = BlocksEnd();
  const Block* block = other.BlocksBegin();
  const Block* end = other.BlocksEnd();
  for (; block != end; ++block) {
    a = SeekForward(a, aEnd, block->index);
    if (a == aEnd || a->index != block->index || (block->bits & ~a->bits) != 0) break;
  }
  if (block == end) return false;
  static thread_local PointsToSet scratch;
  PointsToSet& fresh = added.Empty() ? added : scratch;
  fresh.Reserve(static_cast<std::size_t>(end - block));
  Block* out = fresh.Blocks();
  std::size_t blocks = 0;
  std::size_t size = 0;
  for (; block != end; ++block) {
    a = SeekForward(a, aEnd, block->index);
    const std::uint64_t bits =
        (a != aEnd && a->index == block->index) ? block->bits & ~a->bits : block->bits;
    if (bits == 0) continue;
    out[blocks++] = Block{bits, block->index};
    size += PopCount(bits);
  }
  fresh.SetCounts(blocks, size);
  UnionWith(fresh);
  if (&fresh == &scratch) added.UnionWith(fresh);
  return true;
}

void PointsToSet::Subtract(const PointsToSet& other) {
  if (Empty() || other.Empty()) return;
  if (&other == this) {
    Clear();
    return;
  }
  const Block* b = other.BlocksBegin();
  const Block* bEnd = other.BlocksEnd();
  Block* mine = Blocks();
  const std::size_t count = Count();
  std::size_t out = 0;
  std::size_t size = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Block block = mine[i];
    while (b != bEnd && b->index < block.index) ++b;
    const std::uint64_t bits =
        (b != bEnd && b->index == block.index) ? block.bits & ~b->bits : block.bits;
    if (bits == 0) continue;
    mine[out++] = Block{bits, block.index};
    size += PopCount(bits);
  }
  SetCounts(out, size);
}

void PointsToSet::IntersectWith(const PointsToSet& other) {
  if (&other == this || Empty()) return;
  const Block* b = other.BlocksBegin();
  const Block* bEnd = other.BlocksEnd();
  Block* mine = Blocks();
  const std::size_t count = Count();
  std::size_t out = 0;
  std::size_t size = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Block block = mine[i];
    while (b != bEnd && b->index < block.index) ++b;
    if (b == bEnd) break;
    if (b->index != block.index) continue;
    const std::uint64_t bits = block.bits & b->bits;
    if (bits == 0) continue;
    mine[out++] = Block{bits, block.index};
    size += PopCount(bits);
  }
  SetCounts(out, size);
}

void PointsToSet::AssignUnion(const std::vector<const PointsToSet*>& sets) {
  std::vector<Block> all;
  std::size_t total = 0;
  for (const PointsToSet* set : sets) {
    if (set != nullptr) total += set->Count();
  }
  all.reserve(total);
  for (const PointsToSet* set : sets) {
    if (set != nullptr) all.insert(all.end(), set->BlocksBegin(), set->BlocksEnd());
  }
  std::sort(all.begin(), all.end(),
            [](const Block& x, const Block& y) { return x.index < y.index; });
  std::size_t out = 0;
  for (const Block& block : all) {
    if (out > 0 && all[out - 1].index == block.index) {
      all[out - 1].bits |= block.bits;
    } else {
      all[out++] = block;
    }
  }
  std::size_t size = 0;
  for (std::size_t i = 0; i < out; ++i) size += PopCount(all[i].bits);
  if (out == 0) {
    Clear();
    return;
  }
  if (data_ == nullptr || data_->capacity < out) {
    Release();
    Reserve(out);
  }
  std::memcpy(static_cast<void*>(Blocks()), all.data(), out * sizeof(Block));
  SetCounts(out, size);
}

void PointsToSet::Clear() { SetCounts(0, 0); }

void PointsToSet::Release() {
  std::free(static_cast<void*>(data_));
  data_ = nullptr;
}

}  // namespace VantorAnalysis
