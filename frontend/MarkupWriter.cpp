// MarkupWriter.cpp - nesting the spans of a unit and writing them with its text.
//
// Spans are sorted, the elements apart from the empty ones, by start, then
// longer ones first, then by creation order, and written in one pass with a
// stack of open elements.
// The text goes into one buffer: the caller's string, or a buffer handed to a
// sink and emptied whenever it has grown past kPiece.
#include "frontend/MarkupWriter.hpp"

#include <algorithm>
#include <cstdint>

namespace VantorFrontend {

namespace {

// Length of the well-formed UTF-8 sequence at text[i] that XML 1.0 can hold,
// or 0 when the byte there must be escaped.
std::size_t XmlCharLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return (lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r') ? 1 : 0;
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  const bool nonCharacter = code == 0xFFFE || code == 0xFFFF;
  if (overlong || surrogate || nonCharacter || code > 0x10FFFF) return 0;
  return length;
}

void AppendEscapeElement(unsigned char byte, std::string& out) {
  static const char kHex[] = "0123456789abcdef";
  out += "<escape char=\"0x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
  out += "\"/>";
}

// Offsets where each line starts; a line ends at LF, CR LF or a lone CR.
std::vector<std::size_t> LineStarts(std::string_view source) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '\n' ||
        (source[i] == '\r' && (i + 1 == source.size() || source[i + 1] != '\n')))
      starts.push_back(i + 1);
  }
  return starts;
}

// About how many bytes the markup of source takes: its bytes, every tag and, with
// positions, a mark on each line. The writer reserves that much, so the text is
// not copied each time it outgrows its buffer.
std::size_t EstimatedSize(std::string_view source, const MarkupSpanList& list, bool positions) {
  std::size_t size = source.size();
  for (const PackedSpan& span : list.Spans())
    size += 2 * list.Text(span.name).size() + list.Text(span.attributes).size() + 5;
  if (positions)
    size += 48 * static_cast<std::size_t>(std::count(source.begin(), source.end(), '\n'));
  return size;
}

/// How much text the streaming writer gathers before handing it on.
constexpr std::size_t kPiece = 64 * 1024;

}  // namespace

void AppendEscapedText(std::string_view text, std::string& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '&') {
      out += "&amp;";
      ++i;
    } else if (c == '<') {
      out += "&lt;";
      ++i;
    } else if (c == '>') {
      out += "&gt;";
      ++i;
    } else if (const std::size_t length = XmlCharLength(text, i)) {
      out.append(text.data() + i, length);
      i += length;
    } else {
      AppendEscapeElement(static_cast<unsigned char>(c), out);
      ++i;
    }
  }
}

void AppendAttributeValue(std::string_view text, std::string& out) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
}

namespace {

// The writer over either output: out is the text so far, handed to sink (when
// there is one) and cleared each time it passes kPiece.
std::size_t Write(std::string_view source, MarkupSpanList& list, const MarkupWriterOptions& options,
                  std::string& out, MarkupSink* sink) {
  // Empty elements are kept apart: one that starts where other elements
  // start goes among them by creation order, which no single order of all
  // spans could express. One sort puts the elements first, by start, longer
  // ones first, then by creation order, and the empty ones after them, by
  // start and creation order. It is a merge sort: the spans come in long runs
  // of rising starts (the comments and directives, then the declarations),
  // which lead std::sort's quicksort into its heap sort (four times slower on
  // kernel units). Its buffer, half the list, is taken once clang's syntax
  // tree is gone.
  std::deque<PackedSpan>& spans = list.Spans();
  std::stable_sort(spans.begin(), spans.end(), [](const PackedSpan& a, const PackedSpan& b) {
    const bool aEmpty = a.begin == a.end;
    const bool bEmpty = b.begin == b.end;
    if (aEmpty != bEmpty) return bEmpty;
    if (a.begin != b.begin) return a.begin < b.begin;
    if (a.end != b.end) return a.end > b.end;
    return a.order < b.order;
  });
  const auto firstEmpty = std::partition_point(
      spans.begin(), spans.end(), [](const PackedSpan& s) { return s.begin != s.end; });
  const std::size_t elementCount = static_cast<std::size_t>(firstEmpty - spans.begin());
  const std::size_t emptyCount = spans.size() - elementCount;
  const auto empties = firstEmpty;
  if (sink == nullptr) out.reserve(out.size() + EstimatedSize(source, list, options.positions));
  const auto handOn = [&] {
    if (sink != nullptr && out.size() >= kPiece) {
      sink->Write(out);
      out.clear();
    }
  };

  const std::vector<std::size_t> lineStarts =
      options.positions ? LineStarts(source) : std::vector<std::size_t>{};
  std::size_t line = 0;         // index into lineStarts of the line holding the last start tag
  std::size_t markedLines = 0;  // lines [0, markedLines) have their mark already
  std::size_t written = 0;      // source bytes written so far
  std::size_t dropped = 0;
  std::size_t markedFile = 0;  // the file of the last mark, as an index into lineMap->files
  std::vector<const PackedSpan*> open;

  const auto writeTextTo = [&](std::size_t offset) {
    if (offset > written) {
      AppendEscapedText(source.substr(written, offset - written), out);
      written = offset;
    }
  };
  // Closes the open elements that end at or before offset.
  const auto closeTo = [&](std::size_t offset) {
    while (!open.empty() && open.back()->end <= offset) {
      writeTextTo(open.back()->end);
      out += "</";
      out += list.Text(open.back()->name);
      out += '>';
      open.pop_back();
    }
  };
  // Everything before a start tag at offset, the position mark included.
  const auto startAt = [&](std::size_t offset) {
    writeTextTo(offset);
    if (!options.positions) return;
    while (line + 1 < lineStarts.size() && lineStarts[line + 1] <= offset) ++line;
    if (line < markedLines) return;
    const LineMap* map = options.lineMap;
    const bool mapped = map != nullptr && line < map->lines.size();
    out += "<pos:position pos:line=\"";
    out += mapped ? std::to_string(map->lines[line].line) : std::to_string(line + 1);
    out += "\" pos:column=\"";
    out += std::to_string(offset - lineStarts[line] + 1);
    out += '"';
    if (mapped && map->lines[line].file != markedFile) {
      markedFile = map->lines[line].file;
      out += " pos:file=\"";
      AppendAttributeValue(map->files[markedFile], out);
      out += '"';
    }
    out += "/>";
    markedLines = line + 1;
  };
  const auto writeEmpty = [&](const PackedSpan& span) {
    if (span.begin > source.size()) {
      ++dropped;
      return;
    }
    closeTo(span.begin);
    startAt(span.begin);
    out += '<';
    out += list.Text(span.name);
    out += list.Text(span.attributes);
    out += "/>";
  };

  std::size_t nextEmpty = 0;
  for (std::size_t element = 0; element < elementCount; ++element) {
    const PackedSpan& span = spans[element];
    while (nextEmpty < emptyCount &&
           (empties[nextEmpty].begin < span.begin ||
            (empties[nextEmpty].begin == span.begin && empties[nextEmpty].order < span.order)))
      writeEmpty(empties[nextEmpty++]);
    if (span.end > source.size()) {
      ++dropped;
      continue;
    }
    closeTo(span.begin);
    if (!open.empty() && span.end > open.back()->end) {
      ++dropped;
      continue;
    }
    startAt(span.begin);
    out += '<';
    out += list.Text(span.name);
    out += list.Text(span.attributes);
    out += '>';
    open.push_back(&span);
    handOn();
  }
  while (nextEmpty < emptyCount) {
    writeEmpty(empties[nextEmpty++]);
    handOn();
  }
  closeTo(source.size());
  writeTextTo(source.size());
  if (sink != nullptr && !out.empty()) {
    sink->Write(out);
    out.clear();
  }
  return dropped;
}

}  // namespace

std::size_t WriteMarkup(std::string_view source, MarkupSpanList& list,
                        const MarkupWriterOptions& options, std::string& out) {
  return Write(source, list, options, out, nullptr);
}

std::size_t WriteMarkup(std::string_view source, MarkupSpanList& list,
                        const MarkupWriterOptions& options, MarkupSink& sink) {
  std::string buffer;
  buffer.reserve(2 * kPiece);
  return Write(source, list, options, buffer, &sink);
}

std::size_t WriteMarkup(std::string_view source, const std::vector<MarkupSpan>& spans,
                        const MarkupWriterOptions& options, std::string& out) {
  MarkupSpanList list;
  for (const MarkupSpan& span : spans)
    list.AddInOrder(span.begin, span.end, span.name, span.attributes, span.order);
  return WriteMarkup(source, list, options, out);
}

}  // namespace VantorFrontend
