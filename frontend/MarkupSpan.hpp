// MarkupSpan.hpp - one element to be written around a stretch of source bytes.
//
// The front end describes its markup as a flat list of spans: a byte range of
// the source, the element's qualified name and its attributes. MarkupWriter
// nests the list and merges it with the text. Part of the frontend layer, with
// no dependency on clang; a span owns copies of its name and attributes.
#ifndef VANTOR_FRONTEND_MARKUPSPAN_HPP
#define VANTOR_FRONTEND_MARKUPSPAN_HPP

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace VantorFrontend {

/// An element over the source bytes [begin, end). An empty range is written
/// as an empty element (`<block_content/>`).
struct MarkupSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string name;        ///< qualified element name, e.g. "decl" or "cpp:include"
  std::string attributes;  ///< written verbatim after the name: ` type="default"`
  std::size_t order = 0;   ///< creation order; of two spans over one range the
                           ///< earlier one is the outer element
};

/// The spans of one unit in creation order. Add the outer element of two
/// with the same range first.
class MarkupSpanList {
 public:
  /// Adds an element over [begin, end). A reversed range is ignored.
  void Add(std::size_t begin, std::size_t end, std::string name, std::string attributes = {}) {
    if (end < begin) return;
    spans_.push_back(MarkupSpan{begin, end, std::move(name), std::move(attributes), spans_.size()});
  }
  const std::vector<MarkupSpan>& Spans() const { return spans_; }
  std::vector<MarkupSpan>& Spans() { return spans_; }

 private:
  std::vector<MarkupSpan> spans_;
};

}  // namespace VantorFrontend

#endif  // VANTOR_FRONTEND_MARKUPSPAN_HPP
