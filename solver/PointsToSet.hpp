// PointsToSet.hpp - a set of dense integer ids as a sparse bit vector.
//
// The value type the constraint solver keeps per node: the ids of the abstract
// objects a node may point to, and the part of them not yet passed on. The set
// is a sorted array of 64-bit words, each tagged with the index of the 64 ids
// it covers, so a singleton costs one word while 64 neighbouring ids cost the
// same; union, difference and equality walk two arrays in step. The whole set
// is one pointer: an empty set allocates nothing, and a set's count of ids,
// blocks and capacity sit in front of its blocks in the same allocation, so a
// graph of millions of nodes pays 8 bytes for each set it does not use. Iteration is
// always in increasing id order, which is what makes the solver's results and
// its processing order independent of any hashing. Part of the analysis
// layer's solver library; it owns its storage and depends on nothing else.
#ifndef VANTOR_SOLVER_POINTSTOSET_HPP
#define VANTOR_SOLVER_POINTSTOSET_HPP

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace VantorAnalysis {

/// A set of 32-bit ids, stored as sorted (word index, 64-bit mask) blocks.
///
/// No block is ever empty, so two sets hold the same ids exactly when their
/// block arrays are equal, and Size() is kept up to date by every operation.
class PointsToSet {
 public:
  using Id = std::uint32_t;

  PointsToSet() = default;
  PointsToSet(const PointsToSet& other);
  PointsToSet(PointsToSet&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
  PointsToSet& operator=(const PointsToSet& other);
  PointsToSet& operator=(PointsToSet&& other) noexcept {
    std::swap(data_, other.data_);
    return *this;
  }
  ~PointsToSet() { Release(); }
  friend void swap(PointsToSet& a, PointsToSet& b) noexcept { std::swap(a.data_, b.data_); }

  /// @name Queries
  /// @{
  bool Empty() const { return Count() == 0; }
  /// The number of ids in the set, counted as the set changes (constant time).
  std::size_t Size() const { return data_ == nullptr ? 0 : data_->size; }
  bool Contains(Id id) const;
  /// The number of 64-id blocks the set occupies; a measure of the cost of
  /// walking it.
  std::size_t BlockCount() const { return Count(); }
  /// Bytes held on the heap by this set.
  std::size_t HeapBytes() const {
    return data_ == nullptr ? 0 : sizeof(Header) + data_->capacity * sizeof(Block);
  }
  /// The ids in increasing order.
  std::vector<Id> ToVector() const;
  /// Calls f(id) for every id in increasing order. f must not change this set.
  template <typename F>
  void ForEach(F&& f) const;
  bool operator==(const PointsToSet& other) const;
  bool operator!=(const PointsToSet& other) const { return !(*this == other); }
  /// @}

  /// @name Updates
  /// @{
  /// Adds id; returns true when it was not in the set yet.
  bool Insert(Id id);
  /// Adds every id of other; returns true when the set grew.
  bool UnionWith(const PointsToSet& other);
  /// Adds every id of other; the ids that were new here are also added to
  /// `added` (which may already hold ids). Returns true when the set grew.
  /// `added` must be neither this set nor other.
  bool UnionWith(const PointsToSet& other, PointsToSet& added);
  /// Removes every id of other.
  void Subtract(const PointsToSet& other);
  /// Keeps only the ids also in other.
  void IntersectWith(const PointsToSet& other);
  /// Replaces the set with the union of all `sets` in one pass over their
  /// blocks, cheaper than one UnionWith after another when there are many.
  /// Null entries are skipped; this set may be one of the inputs.
  void AssignUnion(const std::vector<const PointsToSet*>& sets);
  void Clear();
  /// Empties the set and gives its storage back.
  void Release();
  /// @}

 private:
  struct Block {
    std::uint64_t bits;
    std::uint32_t index;  ///< ids index*64 .. index*64+63
    bool operator==(const Block& other) const { return bits == other.bits && index == other.index; }
  };

  /// In front of the blocks, in the same allocation.
  struct Header {
    std::uint64_t size;      ///< ids in the set
    std::uint32_t count;     ///< blocks in use
    std::uint32_t capacity;  ///< blocks allocated
  };
  static_assert(sizeof(Header) == 16, "blocks follow the header 8-byte aligned");

  std::uint32_t Count() const { return data_ == nullptr ? 0 : data_->count; }
  Block* Blocks() const { return reinterpret_cast<Block*>(data_ + 1); }
  const Block* BlocksEnd() const { return data_ == nullptr ? nullptr : Blocks() + data_->count; }
  const Block* BlocksBegin() const { return data_ == nullptr ? nullptr : Blocks(); }
  /// Makes room for `count` blocks, keeping the ones there.
  void Reserve(std::size_t count);
  /// Sets the block count and the id count after the blocks were written.
  void SetCounts(std::size_t blocks, std::size_t size) {
    if (data_ == nullptr) return;
    data_->count = static_cast<std::uint32_t>(blocks);
    data_->size = size;
  }

  Header* data_ = nullptr;
};

template <typename F>
void PointsToSet::ForEach(F&& f) const {
  for (const Block *block = BlocksBegin(), *end = BlocksEnd(); block != end; ++block) {
    std::uint64_t bits = block->bits;
    const Id base = block->index * 64u;
    while (bits != 0) {
      f(base + static_cast<Id>(__builtin_ctzll(bits)));
      bits &= bits - 1;
    }
  }
}

}  // namespace VantorAnalysis

#endif  // VANTOR_SOLVER_POINTSTOSET_HPP
