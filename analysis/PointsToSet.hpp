// PointsToSet.hpp - a set of dense integer ids as a sparse bit vector.
//
// The value type the constraint solver keeps per node: the ids of the abstract
// objects a node may point to, and the part of them not yet passed on. The set
// is a sorted array of 64-bit words, each tagged with the index of the 64 ids
// it covers, so a singleton costs one word while 64 neighbouring ids cost the
// same; union, difference and equality walk two arrays in step. Iteration is
// always in increasing id order, which is what makes the solver's results and
// its processing order independent of any hashing. Part of the analysis
// layer's solver library; it owns its storage and depends on nothing else.
#ifndef VANTOR_ANALYSIS_POINTSTOSET_HPP
#define VANTOR_ANALYSIS_POINTSTOSET_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VantorAnalysis {

/// A set of 32-bit ids, stored as sorted (word index, 64-bit mask) blocks.
///
/// No block is ever empty, so two sets hold the same ids exactly when their
/// block arrays are equal, and Size() is kept up to date by every operation.
class PointsToSet {
 public:
  using Id = std::uint32_t;

  /// @name Queries
  /// @{
  bool Empty() const { return blocks_.empty(); }
  /// The number of ids in the set, counted as the set changes (constant time).
  std::size_t Size() const { return size_; }
  bool Contains(Id id) const;
  /// The number of 64-id blocks the set occupies; a measure of the cost of
  /// walking it.
  std::size_t BlockCount() const { return blocks_.size(); }
  /// Bytes held on the heap by this set.
  std::size_t HeapBytes() const { return blocks_.capacity() * sizeof(Block); }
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

  std::vector<Block> blocks_;
  std::size_t size_ = 0;
};

template <typename F>
void PointsToSet::ForEach(F&& f) const {
  for (const Block& block : blocks_) {
    std::uint64_t bits = block.bits;
    const Id base = block.index * 64u;
    while (bits != 0) {
      f(base + static_cast<Id>(__builtin_ctzll(bits)));
      bits &= bits - 1;
    }
  }
}

}  // namespace VantorAnalysis

#endif  // VANTOR_ANALYSIS_POINTSTOSET_HPP
