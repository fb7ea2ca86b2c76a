// MarkupSpan.hpp - the elements to be written around stretches of source bytes.
//
// The front end describes its markup as a flat list of spans: a byte range of
// the source, the element's qualified name and its attributes. MarkupWriter
// nests the list and merges it with the text. Part of the frontend layer, with
// no dependency on clang. A large unit has tens of millions of spans, so the
// list keeps each one packed in 32 bytes, its name and attributes as numbers
// into a table of the distinct texts the list owns, in a deque: it grows by
// blocks, never holding a list twice the size it needs while it moves.
#ifndef VANTOR_FRONTEND_MARKUPSPAN_HPP
#define VANTOR_FRONTEND_MARKUPSPAN_HPP

#include <cstddef>
#include <cstdint>
#include <deque>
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
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::uint32_t name = 0;
  std::uint32_t attributes = 0;
  std::uint64_t order = 0;  ///< as MarkupSpan::order
};

/// The spans of one unit in creation order. Add the outer element of two
/// with the same range first.
class MarkupSpanList {
 public:
  MarkupSpanList() { Intern({}); }
  MarkupSpanList(const MarkupSpanList&) = delete;
  MarkupSpanList& operator=(const MarkupSpanList&) = delete;

  /// Adds an element over [begin, end). A reversed range is ignored.
  void Add(std::size_t begin, std::size_t end, std::string_view name,
           std::string_view attributes = {}) {
    AddInOrder(begin, end, name, attributes, spans_.size());
  }
  /// Adds an element with the creation order given rather than the next one.
  void AddInOrder(std::size_t begin, std::size_t end, std::string_view name,
                  std::string_view attributes, std::size_t order) {
    if (end < begin) return;
    spans_.push_back(PackedSpan{begin, end, Intern(name), Intern(attributes), order});
  }
  /// The text numbered id: a span's name or attributes.
  const std::string& Text(std::uint32_t id) const { return *texts_[id]; }
  const std::deque<PackedSpan>& Spans() const { return spans_; }
  /// The spans, for the writer to sort in place.
  std::deque<PackedSpan>& Spans() { return spans_; }

 private:
  std::uint32_t Intern(std::string_view text) {
    const auto found = ids_.find(text);
    if (found != ids_.end()) return found->second;
    const std::string& kept = storage_.emplace_back(text);
    const auto id = static_cast<std::uint32_t>(texts_.size());
    texts_.push_back(&kept);
    ids_.emplace(kept, id);
    return id;
  }

  std::deque<PackedSpan> spans_;
  std::deque<std::string> storage_;  // a deque: the texts never move
  std::vector<const std::string*> texts_;
  std::unordered_map<std::string_view, std::uint32_t> ids_;
};

}  // namespace VantorFrontend

#endif  // VANTOR_FRONTEND_MARKUPSPAN_HPP
