// NameTable.hpp - a small hash map from element name to value, tuned for the element table.
//
// NameTable is the map type of the dispatcher's element table (actions by
// element local name). It behaves as a hash map keyed by string_view (find,
// count, emplace, erase, size, iteration over key/value pairs, assignment
// from a list of pairs), and is built for the one lookup made for every
// element, attribute and run of text: the entries sit in one array in
// insertion order, and an open-addressing index of power-of-two size over
// them is probed with a hash that reads a short name in one or two words, so
// a lookup is a few instructions and one comparison. Erasing rebuilds the
// index; it happens only when elements are unregistered. Dispatch layer; the
// table owns its values and borrows the characters its keys view.
#ifndef VANTOR_DISPATCH_NAMETABLE_HPP
#define VANTOR_DISPATCH_NAMETABLE_HPP

#include <algorithm>  // std::fill
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace VarselEventDispatch {

/// Values by name. Keys are views: whoever inserts one keeps its characters
/// alive for as long as the entry exists.
template <typename Value>
class NameTable {
 public:
  using key_type = std::string_view;
  using mapped_type = Value;
  using value_type = std::pair<std::string_view, Value>;
  using size_type = std::size_t;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  NameTable() = default;
  NameTable(std::initializer_list<value_type> init) { *this = init; }
  NameTable(const NameTable&) = default;
  /// The source is left empty, with a version of its own beyond the old one.
  NameTable(NameTable&& other) noexcept
      : entries(std::move(other.entries)),
        prints(std::move(other.prints)),
        slots(std::move(other.slots)),
        version(other.version) {
    other.clear();
  }

  /// An assigned table gets a version beyond both its own and the source's,
  /// so that no lookup remembered from either matches it.
  NameTable& operator=(const NameTable& other) {
    if (this != &other) {
      entries = other.entries;
      prints = other.prints;
      slots = other.slots;
      version = (version > other.version ? version : other.version) + 1;
    }
    return *this;
  }
  NameTable& operator=(NameTable&& other) noexcept {
    if (this != &other) {
      const std::uint64_t next = (version > other.version ? version : other.version) + 1;
      entries = std::move(other.entries);
      prints = std::move(other.prints);
      slots = std::move(other.slots);
      version = next;
      other.clear();
    }
    return *this;
  }

  /// Replaces the contents; of equal keys the first is kept, as a hash map
  /// built from the same list would.
  NameTable& operator=(std::initializer_list<value_type> init) {
    entries.clear();
    prints.clear();
    slots.clear();
    ++version;
    reserve(init.size());
    for (const value_type& entry : init) emplace(entry.first, entry.second);
    return *this;
  }

  /// Prepares room for `count` entries without growing the index.
  void reserve(size_type count) {
    entries.reserve(count);
    prints.reserve(count);
    if (SlotCountFor(count) > slots.size()) Rehash(SlotCountFor(count));
  }

  iterator find(std::string_view key) {
    const std::int32_t i = Locate(key);
    return i < 0 ? entries.end() : entries.begin() + i;
  }
  const_iterator find(std::string_view key) const {
    const std::int32_t i = Locate(key);
    return i < 0 ? entries.end() : entries.begin() + i;
  }

  /// The value under `key`, or null: the dispatch path's lookup.
  const Value* Lookup(std::string_view key) const {
    const std::int32_t i = Locate(key);
    return i < 0 ? nullptr : &entries[std::size_t(i)].second;
  }

  size_type count(std::string_view key) const { return Locate(key) < 0 ? 0 : 1; }

  /// Inserts unless `key` is present; returns the entry and whether it is new.
  std::pair<iterator, bool> emplace(std::string_view key, Value value) {
    const std::int32_t found = Locate(key);
    if (found >= 0) return {entries.begin() + found, false};
    if (SlotCountFor(entries.size() + 1) > slots.size()) Rehash(SlotCountFor(entries.size() + 1));
    entries.emplace_back(key, std::move(value));
    prints.push_back(Print(key));
    ++version;
    Place(static_cast<std::int32_t>(entries.size() - 1));
    return {entries.end() - 1, true};
  }

  /// Removes the entry under `key`; returns how many were removed (0 or 1).
  /// The entries after it move down one place, keeping insertion order.
  size_type erase(std::string_view key) {
    const std::int32_t found = Locate(key);
    if (found < 0) return 0;
    entries.erase(entries.begin() + found);
    prints.erase(prints.begin() + found);
    ++version;
    Rehash(slots.size());
    return 1;
  }

  void clear() {
    entries.clear();
    prints.clear();
    ++version;
    std::fill(slots.begin(), slots.end(), kEmpty);
  }

  size_type size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }

  /// Grows whenever an entry is added or removed or the table is assigned.
  /// While it stays the same, a pointer returned by Lookup stays valid and
  /// names the entry for the same key (values changed in place through an
  /// iterator are read through it).
  std::uint64_t Version() const { return version; }

  iterator begin() { return entries.begin(); }
  iterator end() { return entries.end(); }
  const_iterator begin() const { return entries.begin(); }
  const_iterator end() const { return entries.end(); }

 private:
  static constexpr std::int32_t kEmpty = -1;

  // At most half the slots are used, so probe runs stay short; at least 16.
  static size_type SlotCountFor(size_type count) {
    size_type slotCount = 16;
    while (slotCount < 2 * count) slotCount *= 2;
    return slotCount;
  }

  // A name of up to 16 bytes read as one 64-bit word pair, without a loop
  // over its bytes (whose trip count would vary from name to name and defeat
  // branch prediction): 8 to 16 bytes as the first and last 8 (overlapping
  // when shorter than 16), 4 to 7 as the first and last 4, 1 to 3 as the
  // first, middle and last byte. Together with the length the pair holds
  // every byte of the name, so equal prints mean equal names. A longer name
  // is read as its first and last 8 bytes too; those are only hashed, and
  // compared in full. Every entry keeps the print of its key, so a lookup
  // reads the name it is given once and compares words, not bytes.
  struct KeyPrint {
    std::uint64_t head;
    std::uint64_t tail;
    std::size_t size;
  };

  static KeyPrint Print(std::string_view key) {
    const char* p = key.data();
    const std::size_t n = key.size();
    KeyPrint w{0, 0, n};
    if (n >= 8) {
      std::memcpy(&w.head, p, 8);
      std::memcpy(&w.tail, p + n - 8, 8);
    } else if (n >= 4) {
      std::uint32_t head;
      std::uint32_t tail;
      std::memcpy(&head, p, 4);
      std::memcpy(&tail, p + n - 4, 4);
      w.head = head;
      w.tail = tail;
    } else if (n > 0) {
      w.head = static_cast<unsigned char>(p[0]) |
               std::uint64_t(static_cast<unsigned char>(p[n / 2])) << 8 |
               std::uint64_t(static_cast<unsigned char>(p[n - 1])) << 16;
    }
    return w;
  }

  static std::uint64_t Hash(const KeyPrint& w) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = (w.size * kMultiplier) ^ w.head;
    h = (h * kMultiplier) ^ w.tail;
    h *= kMultiplier;
    return h ^ (h >> 32);
  }

  /// Whether entry `i` is keyed by the name printed as `w`.
  bool Matches(std::size_t i, const KeyPrint& w, std::string_view key) const {
    const KeyPrint& mine = prints[i];
    if (mine.size != w.size || mine.head != w.head || mine.tail != w.tail) return false;
    return w.size <= 16 || std::memcmp(entries[i].first.data(), key.data(), w.size) == 0;
  }

  std::int32_t Locate(std::string_view key) const {
    if (slots.empty()) return kEmpty;
    const KeyPrint w = Print(key);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t s = Hash(w) & mask;; s = (s + 1) & mask) {
      const std::int32_t i = slots[s];
      if (i == kEmpty || Matches(std::size_t(i), w, key)) return i;
    }
  }

  void Place(std::int32_t index) {
    const std::size_t mask = slots.size() - 1;
    std::size_t s = Hash(prints[std::size_t(index)]) & mask;
    while (slots[s] != kEmpty) s = (s + 1) & mask;
    slots[s] = index;
  }

  void Rehash(size_type slotCount) {
    slots.assign(slotCount, kEmpty);
    for (std::size_t i = 0; i < entries.size(); ++i) Place(static_cast<std::int32_t>(i));
  }

  std::vector<value_type> entries;
  std::vector<KeyPrint> prints;     // prints[i] is Print(entries[i].first)
  std::vector<std::int32_t> slots;  // entry index per slot, or kEmpty
  std::uint64_t version = 0;
};

}  // namespace VarselEventDispatch

#endif  // VANTOR_DISPATCH_NAMETABLE_HPP
