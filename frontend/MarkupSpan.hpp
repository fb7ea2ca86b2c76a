// MarkupSpan.hpp - the elements to be written around stretches of source bytes.
//
// The front end describes its markup as a flat list of spans: a byte range of
// the source, the element's qualified name and its attributes. MarkupWriter
// nests the list and merges it with the text. Part of the frontend layer, with
// no dependency on clang. A large unit has tens of millions of spans, alive
// beside clang's syntax tree while they are made, so the list keeps each one
// packed in 16 bytes: 32-bit offsets (clang's source locations cannot reach
// further) and creation order, its name and attributes as 16-bit numbers into
// a table of the distinct texts the list owns, in a deque: it grows by blocks,
// never holding a list twice the size it needs while it moves.
#ifndef VANTOR_FRONTEND_MARKUPSPAN_HPP
#define VANTOR_FRONTEND_MARKUPSPAN_HPP

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace VantorFrontend {

/// An element over the source bytes [begin, end), spelled out. An empty range
/// is written as an empty element (`<block_content/>`).
struct MarkupSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string name;        ///< qualified element name, e.g. "decl" or "cpp:include"
  std::string attributes;  ///< written verbatim after the name: ` type="default"`
  std::size_t order = 0;   ///< creation order; of two spans over one range the
                           ///< earlier one is the outer element
};

/// A span as the list keeps it: name and attributes are numbers of texts in
/// the list's table (0 is the empty text).
struct PackedSpan {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  std::uint32_t order = 0;  ///< as MarkupSpan::order
  std::uint16_t name = 0;
  std::uint16_t attributes = 0;
};

/// The spans of one unit in creation order. Add the outer element of two
/// with the same range first.
class MarkupSpanList {
 public:
  /// Offsets are kept in 32 bits: an offset from kFar on stands for one past
  /// any source the writer is given, whose size must stay below it.
  static constexpr std::size_t kFar = std::numeric_limits<std::uint32_t>::max();

  MarkupSpanList() { Intern({}); }
  MarkupSpanList(const MarkupSpanList&) = delete;
  MarkupSpanList& operator=(const MarkupSpanList&) = delete;

  /// Adds an element over [begin, end). A reversed range is ignored.
  void Add(std::size_t begin, std::size_t end, std::string_view name,
           std::string_view attributes = {}) {
    AddInOrder(begin, end, name, attributes, spans_.size());
  }
  /// Adds an element with the creation order given rather than the next one.
  /// Throws std::length_error past 2^32 spans or 2^16 distinct texts.
  void AddInOrder(std::size_t begin, std::size_t end, std::string_view name,
                  std::string_view attributes, std::size_t order) {
    if (end < begin) return;
    if (order >= kFar) throw std::length_error("more markup spans than one unit can hold");
    spans_.push_back(PackedSpan{Narrow(begin), Narrow(end), static_cast<std::uint32_t>(order),
                                Intern(name), Intern(attributes)});
  }
  /// The text numbered id: a span's name or attributes.
  const std::string& Text(std::uint16_t id) const { return *texts_[id]; }
  const std::deque<PackedSpan>& Spans() const { return spans_; }
  /// The spans, for the writer to sort in place.
  std::deque<PackedSpan>& Spans() { return spans_; }

 private:
  static std::uint32_t Narrow(std::size_t offset) {
    return static_cast<std::uint32_t>(offset < kFar ? offset : kFar);
  }
  std::uint16_t Intern(std::string_view text) {
    const auto found = ids_.find(text);
    if (found != ids_.end()) return found->second;
    if (texts_.size() > std::numeric_limits<std::uint16_t>::max())
      throw std::length_error("more distinct element names and attributes than one unit can hold");
    const std::string& kept = storage_.emplace_back(text);
    const auto id = static_cast<std::uint16_t>(texts_.size());
    texts_.push_back(&kept);
    ids_.emplace(kept, id);
    return id;
  }

  std::deque<PackedSpan> spans_;
  std::deque<std::string> storage_;  // a deque: the texts never move
  std::vector<const std::string*> texts_;
  std::unordered_map<std::string_view, std::uint16_t> ids_;
};

}  // namespace VantorFrontend

#endif  // VANTOR_FRONTEND_MARKUPSPAN_HPP
