// SolverStorage.hpp - compact containers of the constraint solver library.
//
// Three containers sized for graphs of tens of millions of nodes, where a
// std::vector per node (24 bytes of handle and a heap block each) and the
// doubling copies of huge per-node vectors are what fill the memory:
//   - ChunkedArray: a per-node array in fixed chunks, so growing it never
//     copies what it holds and never leaves more than one chunk unused;
//   - CompactList: a growable array behind one pointer, its length and
//     capacity in front of the elements in the same allocation;
//   - PairSet: an open-addressing set of 64-bit keys;
//   - PairMap: an open-addressing map from 64-bit keys to 32-bit values.
// Part of the analysis layer's solver library, installed because the graph's
// header holds its nodes in one; the graph and the solver use these, their
// users need not. Uses only the standard library. Each container owns its
// storage.
#ifndef VANTOR_SOLVER_SOLVERSTORAGE_HPP
#define VANTOR_SOLVER_SOLVERSTORAGE_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace VantorAnalysis {

/// An array indexed by node id that only grows. Elements live in chunks of
/// 2^16; the first chunk grows like a vector, so a small graph pays for what
/// it uses. Elements never move once their chunk is full.
template <typename T>
class ChunkedArray {
 public:
  static constexpr unsigned kShift = 16;
  static constexpr std::size_t kChunk = std::size_t{1} << kShift;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return chunks_[i >> kShift][i & (kChunk - 1)]; }
  const T& operator[](std::size_t i) const { return chunks_[i >> kShift][i & (kChunk - 1)]; }
  T& back() { return (*this)[size_ - 1]; }

  /// Grows to `count` elements, each new one a copy of `value`. Never shrinks.
  void resize(std::size_t count, const T& value = T()) {
    while (size_ < count) {
      if (chunks_.empty() || chunks_.back().size() == kChunk) {
        chunks_.emplace_back();
        if (chunks_.size() > 1) chunks_.back().reserve(kChunk);
      }
      std::vector<T>& last = chunks_.back();
      const std::size_t take = std::min(kChunk - last.size(), count - size_);
      last.resize(last.size() + take, value);
      size_ += take;
    }
  }
  void push_back(const T& value) { resize(size_ + 1, value); }

  /// Bytes held on the heap by the chunks (not by what the elements own).
  std::size_t HeapBytes() const {
    std::size_t bytes = chunks_.capacity() * sizeof(std::vector<T>);
    for (const std::vector<T>& chunk : chunks_) bytes += chunk.capacity() * sizeof(T);
    return bytes;
  }

 private:
  std::vector<std::vector<T>> chunks_;
  std::size_t size_ = 0;
};

/// A growable array of trivially copyable elements behind one pointer: empty
/// costs 8 bytes and no allocation. The allocation starts with the length and
/// the capacity; it grows by half, not by double.
template <typename T>
class CompactList {
  static_assert(std::is_trivially_copyable<T>::value, "CompactList moves its elements bytewise");
  static_assert(alignof(T) <= 8, "elements follow an 8-byte header");

 public:
  CompactList() = default;
  CompactList(const CompactList& other) { Assign(other); }
  CompactList(CompactList&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
  CompactList& operator=(const CompactList& other) {
    if (this != &other) {
      release();
      Assign(other);
    }
    return *this;
  }
  CompactList& operator=(CompactList&& other) noexcept {
    std::swap(data_, other.data_);
    return *this;
  }
  ~CompactList() { release(); }

  std::uint32_t size() const { return data_ == nullptr ? 0 : header()->size; }
  std::uint32_t capacity() const { return data_ == nullptr ? 0 : header()->capacity; }
  bool empty() const { return size() == 0; }
  T* begin() { return data_ == nullptr ? nullptr : elements(); }
  T* end() { return begin() + size(); }
  const T* begin() const { return data_ == nullptr ? nullptr : elements(); }
  const T* end() const { return begin() + size(); }
  T& operator[](std::size_t i) { return elements()[i]; }
  const T& operator[](std::size_t i) const { return elements()[i]; }

  void push_back(const T& value) {
    Reserve(size() + 1);
    elements()[header()->size++] = value;
  }
  /// Appends `count` elements from `values`, which must not point into this list.
  void append(const T* values, std::size_t count) {
    if (count == 0) return;
    Reserve(size() + count);
    std::memcpy(static_cast<void*>(elements() + header()->size), values, count * sizeof(T));
    header()->size += static_cast<std::uint32_t>(count);
  }
  /// Makes room for `count` elements in all.
  void reserve(std::size_t count) { Reserve(count); }
  /// Gives back the capacity beyond the length (all of it when empty).
  void shrink_to_fit() {
    const std::uint32_t count = size();
    if (count == capacity()) return;
    if (count == 0) {
      release();
      return;
    }
    void* moved = std::realloc(data_, sizeof(Header) + count * sizeof(T));
    if (moved == nullptr) return;  // the larger block is still valid
    data_ = moved;
    header()->capacity = count;
  }
  /// Keeps the first `count` elements (count <= size()).
  void truncate(std::size_t count) {
    if (data_ != nullptr) header()->size = static_cast<std::uint32_t>(count);
  }
  void release() {
    std::free(data_);
    data_ = nullptr;
  }
  std::size_t HeapBytes() const {
    return data_ == nullptr ? 0 : sizeof(Header) + header()->capacity * sizeof(T);
  }

 private:
  struct Header {
    std::uint32_t size;
    std::uint32_t capacity;
  };
  static_assert(sizeof(Header) == 8, "header keeps 8-byte alignment of the elements");

  Header* header() const { return static_cast<Header*>(data_); }
  T* elements() const { return reinterpret_cast<T*>(static_cast<Header*>(data_) + 1); }

  void Reserve(std::size_t count) {
    const std::size_t capacity = data_ == nullptr ? 0 : header()->capacity;
    if (count <= capacity) return;
    std::size_t grown = capacity < 4 ? 4 : capacity + capacity / 2;
    if (grown < count) grown = count;
    void* moved = std::realloc(data_, sizeof(Header) + grown * sizeof(T));
    if (moved == nullptr) throw std::bad_alloc();
    if (data_ == nullptr) *static_cast<Header*>(moved) = Header{0, 0};
    data_ = moved;
    header()->capacity = static_cast<std::uint32_t>(grown);
  }
  void Assign(const CompactList& other) {
    if (other.empty()) return;
    append(other.begin(), other.size());
  }

  void* data_ = nullptr;
};

/// The slot of `key` in an open-addressing table of `size` slots (a power of
/// two): the key's bits mixed so that neighbouring pairs spread.
inline std::size_t MixedSlot(std::uint64_t key, std::size_t size) {
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdull;
  key ^= key >> 33;
  return static_cast<std::size_t>(key) & (size - 1);
}

/// A set of 64-bit keys by open addressing with linear probing. The key with
/// every bit set is reserved to mark empty slots.
class PairSet {
 public:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

  /// Adds key; true when it was not in the set yet.
  bool Insert(std::uint64_t key) {
    if ((count_ + 1) * 4 > slots_.size() * 3) Grow();
    std::size_t i = Slot(key);
    while (slots_[i] != kEmpty) {
      if (slots_[i] == key) return false;
      i = (i + 1) & (slots_.size() - 1);
    }
    slots_[i] = key;
    ++count_;
    return true;
  }
  std::size_t HeapBytes() const { return slots_.capacity() * sizeof(std::uint64_t); }

 private:
  std::size_t Slot(std::uint64_t key) const { return MixedSlot(key, slots_.size()); }
  void Grow() {
    std::vector<std::uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, kEmpty);
    count_ = 0;
    for (std::uint64_t key : old) {
      if (key != kEmpty) Insert(key);
    }
  }

  std::vector<std::uint64_t> slots_;
  std::size_t count_ = 0;
};

/// A map from 64-bit keys to 32-bit values by open addressing with linear
/// probing. The key with every bit set is reserved to mark empty slots.
class PairMap {
 public:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  static constexpr std::uint32_t kAbsent = ~std::uint32_t{0};

  /// The value of key, kAbsent when key is not in the map.
  std::uint32_t Find(std::uint64_t key) const {
    if (slots_.empty()) return kAbsent;
    for (std::size_t i = Slot(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].key == key) return slots_[i].value;
      if (slots_[i].key == kEmpty) return kAbsent;
    }
  }
  /// Maps key to value, replacing what it mapped to before.
  void Insert(std::uint64_t key, std::uint32_t value) {
    if ((count_ + 1) * 4 > slots_.size() * 3) Grow();
    std::size_t i = Slot(key);
    while (slots_[i].key != kEmpty && slots_[i].key != key) i = (i + 1) & (slots_.size() - 1);
    if (slots_[i].key == kEmpty) ++count_;
    slots_[i] = Entry{key, value};
  }
  std::size_t size() const { return count_; }
  std::size_t HeapBytes() const { return slots_.capacity() * sizeof(Entry); }

 private:
  struct Entry {
    std::uint64_t key;
    std::uint32_t value;
  };
  std::size_t Slot(std::uint64_t key) const { return MixedSlot(key, slots_.size()); }
  void Grow() {
    std::vector<Entry> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Entry{kEmpty, 0});
    count_ = 0;
    for (const Entry& entry : old) {
      if (entry.key != kEmpty) Insert(entry.key, entry.value);
    }
  }

  std::vector<Entry> slots_;
  std::size_t count_ = 0;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_SOLVER_SOLVERSTORAGE_HPP
