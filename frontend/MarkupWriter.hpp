// MarkupWriter.hpp - merges source bytes and element spans into Tessel text.
//
// The writer owns the rule that makes the markup lossless: every byte of the
// source is written once, in order, as character data (with `&`, `<`, `>`
// as entities) or, where XML 1.0 cannot hold it, as `<escape char="0xNN"/>`.
// Elements go around the bytes they cover; a span that would cross an element
// already open is left out, so a wrong range costs a tag, never a byte. Part of
// the frontend layer, independent of clang; it borrows the source and spans.
#ifndef VANTOR_FRONTEND_MARKUPWRITER_HPP
#define VANTOR_FRONTEND_MARKUPWRITER_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/LineMarkers.hpp"
#include "frontend/MarkupSpan.hpp"

namespace VantorFrontend {

/// How one unit's content is written.
struct MarkupWriterOptions {
  /// Write `<pos:position pos:line="L" pos:column="C"/>` before the first
  /// element that begins on each line (columns count bytes from 1).
  bool positions = true;
  /// For preprocessed text: the file and line each line of it was written at.
  /// A mark then gives that line, and `pos:file="F"` after its column wherever
  /// the file differs from the previous mark's (the first mark's: from
  /// lineMap->files[0], the unit's own file). Borrowed; null for a file as written.
  const LineMap* lineMap = nullptr;
};

/// Where the writer hands its text on, piece by piece, in order.
class MarkupSink {
 public:
  virtual ~MarkupSink() = default;
  virtual void Write(std::string_view text) = 0;
};

/// Writes the content of one unit (the text between its start and end tags)
/// to out, appending. Returns how many spans were left out because they
/// crossed another element or lay outside the source. Sorts the list's spans
/// in place: afterwards they are no longer in creation order. The source must
/// be shorter than MarkupSpanList::kFar.
std::size_t WriteMarkup(std::string_view source, MarkupSpanList& spans,
                        const MarkupWriterOptions& options, std::string& out);

/// The same, handing the text to sink as it is made, in pieces of some tens
/// of kilobytes, so that the unit's text is never held whole.
std::size_t WriteMarkup(std::string_view source, MarkupSpanList& spans,
                        const MarkupWriterOptions& options, MarkupSink& sink);

/// The same for spans spelled out.
std::size_t WriteMarkup(std::string_view source, const std::vector<MarkupSpan>& spans,
                        const MarkupWriterOptions& options, std::string& out);

/// Appends source bytes as character data: entities for `&`, `<` and `>`,
/// an escape element for each byte XML 1.0 cannot hold.
void AppendEscapedText(std::string_view text, std::string& out);

/// Appends text as the value of a double-quoted attribute.
void AppendAttributeValue(std::string_view text, std::string& out);

}  // namespace VantorFrontend

#endif  // VANTOR_FRONTEND_MARKUPWRITER_HPP
