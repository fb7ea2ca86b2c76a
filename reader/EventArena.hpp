// EventArena.hpp - the compact record of a stretch of reader callbacks: one growing block of bytes.
//
// A recording parse writes each callback it receives as a record (an
// operation byte, the parser's line and column, then the arguments: strings
// as a length and their bytes with a NUL behind, so that reading hands out
// pointers into the block) and the changes of the element stack as records
// of their own. Names and namespaces recur on nearly every record, so a
// string written shortly before in the same block is written again only as
// a reference to that copy (an element's namespace alone would otherwise be
// most of its record). EventReader walks the records in order. Reader layer,
// internal. An arena owns its block; a reader borrows the arena.
#ifndef VANTOR_READER_EVENTARENA_HPP
#define VANTOR_READER_EVENTARENA_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

/// What a record stands for.
enum class event_op : std::uint8_t {
  start_document,
  end_document,
  start_root,
  start_unit,
  start_element,
  meta_tag,
  end_root,
  end_unit,
  end_element,
  characters_root,
  characters_unit,
  comment,
  cdata_block,
  processing_instruction,
  push,            // a name went on the element stack
  pop,             // the last name left it
  clear,           // the stack was emptied
  meta_collected,  // a meta tag was kept for later
};

/// A growing block of bytes; throws std::bad_alloc when memory runs out.
class EventArena {
 public:
  EventArena() = default;
  EventArena(const EventArena&) = delete;
  EventArena& operator=(const EventArena&) = delete;
  EventArena(EventArena&& other) noexcept { swap(other); }
  EventArena& operator=(EventArena&& other) noexcept {
    swap(other);
    return *this;
  }
  ~EventArena() { std::free(bytes); }

  void swap(EventArena& other) noexcept {
    std::swap(bytes, other.bytes);
    std::swap(used, other.used);
    std::swap(capacity, other.capacity);
    std::swap(recent, other.recent);
  }

  const char* data() const { return bytes; }
  std::size_t size() const { return used; }
  bool empty() const { return used == 0; }
  void clear() {
    used = 0;
    recent.fill(Recent());
  }

  void op(event_op operation) { *room(1) = char(operation); }

  void u32(std::uint32_t value) { std::memcpy(room(4), &value, 4); }

  /// A string that may be null.
  void string(const char* text) {
    if (text == nullptr) {
      u32(null_length);
      return;
    }
    bytes_with_nul(text, std::strlen(text));
  }

  /// A string that may be null and is likely to recur (a name, a namespace):
  /// when the same pointer was written shortly before and still holds the
  /// same text, only a reference to the earlier copy is written. The parser
  /// hands out each name and namespace from its dictionary, one pointer per
  /// text, so a repeat costs one comparison. Read back by EventReader::string
  /// like any other.
  void shared_string(const char* text) {
    if (text == nullptr) {
      u32(null_length);
      return;
    }
    Recent& slot = recent[slot_of(text)];
    // strncmp stops at the NUL of either: the pointer may now hold a shorter text.
    if (slot.text == text && std::strncmp(bytes + slot.offset, text, slot.length + 1) == 0) {
      u32(reference_flag | slot.offset);
      return;
    }
    const std::size_t length = std::strlen(text);
    const std::size_t copy_at = used + 4;
    if (length <= longest_shared && copy_at < reference_flag - 1) {
      slot.text = text;
      slot.offset = std::uint32_t(copy_at);
      slot.length = std::uint32_t(length);
    }
    bytes_with_nul(text, length);
  }

  /// `length` bytes and a NUL behind them.
  void bytes_with_nul(const char* text, std::size_t length) {
    u32(std::uint32_t(length));
    char* out = room(length + 1);
    if (length != 0) std::memcpy(out, text, length);
    out[length] = '\0';
  }

  static constexpr std::uint32_t null_length = 0xFFFFFFFFu;
  /// Marks a length field that holds the offset of an earlier copy instead.
  /// Offsets stay below 0x7FFFFFFF, so no reference reads as null_length.
  static constexpr std::uint32_t reference_flag = 0x80000000u;

 private:
  // The strings shared_string wrote last, one per slot of a small table
  // indexed by their address.
  struct Recent {
    const char* text = nullptr;
    std::uint32_t offset = 0;  // of the copy's first byte
    std::uint32_t length = 0;
  };
  static constexpr std::size_t recent_slots = 64;
  static constexpr std::size_t longest_shared = 256;

  static std::size_t slot_of(const char* text) {
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    return std::size_t((std::uint64_t(address) * 0x9E3779B97F4A7C15ull) >> 58);  // 6 bits
  }

  char* room(std::size_t count) {
    if (capacity - used < count) grow(count);
    char* out = bytes + used;
    used += count;
    return out;
  }

  void grow(std::size_t count) {
    std::size_t wanted = capacity != 0 ? 2 * capacity : 4096;
    while (wanted - used < count) wanted *= 2;
    char* more = static_cast<char*>(std::realloc(bytes, wanted));
    if (more == nullptr) throw std::bad_alloc();
    bytes = more;
    capacity = wanted;
  }

  char* bytes = nullptr;
  std::size_t used = 0;
  std::size_t capacity = 0;
  std::array<Recent, recent_slots> recent{};
};

/// Walks the records of an arena from its start.
class EventReader {
 public:
  explicit EventReader(const EventArena& arena)
      : begin(arena.data()), at(arena.data()), end(arena.data() + arena.size()) {}

  bool done() const { return at == end; }
  event_op op() { return event_op(*at++); }
  std::uint32_t u32() {
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    at += 4;
    return value;
  }
  /// A string written by EventArena::string or shared_string: null or
  /// NUL-terminated.
  const char* string() {
    const std::uint32_t length = u32();
    if (length == EventArena::null_length) return nullptr;
    if ((length & EventArena::reference_flag) != 0)
      return begin + (length & ~EventArena::reference_flag);
    const char* text = at;
    at += length + 1;
    return text;
  }
  /// Bytes written by bytes_with_nul, with their length.
  const char* bytes(int& length) {
    length = int(u32());
    const char* text = at;
    at += length + 1;
    return text;
  }

 private:
  const char* begin;
  const char* at;
  const char* end;
};

#endif  // VANTOR_READER_EVENTARENA_HPP
