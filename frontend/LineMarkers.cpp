// LineMarkers.cpp - reading the line markers of preprocessed text.
//
// A marker is a line `# N "name" flags...` (or `#line N "name"`), the `#` first
// on the line; the name is a C string literal whose backslash escapes
// (`\\`, `\"`, octal) are undone.
#include "frontend/LineMarkers.hpp"

#include <cctype>
#include <optional>
#include <unordered_map>

namespace VantorFrontend {

namespace {

struct Marker {
  int line = 0;
  std::string file;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The marker a line holds, if it is one.
std::optional<Marker> ParseMarker(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size() || line[i] != '#') return std::nullopt;
  ++i;
  while (i < line.size() && IsBlank(line[i])) ++i;
  // Both spellings go on to the digit check below, which turns away other directives: `#define`
  // has no digit after the `#`.
  if (line.substr(i, 4) == "line") {
    i += 4;
    while (i < line.size() && IsBlank(line[i])) ++i;
  }
  Marker marker;
  const std::size_t digits = i;
  long value = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
    value = value * 10 + (line[i] - '0');
    if (value > 0x7fffffff) return std::nullopt;
    ++i;
  }
  if (i == digits) return std::nullopt;
  marker.line = static_cast<int>(value);
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size() || line[i] != '"') return std::nullopt;
  for (++i; i < line.size() && line[i] != '"'; ++i) {
    // A backslash that ends the line is kept as it is; the name then has no closing quote and the
    // line is refused after the loop.
    if (line[i] != '\\' || i + 1 == line.size()) {
      marker.file += line[i];
      continue;
    }
    ++i;
    if (line[i] >= '0' && line[i] <= '7') {
      int code = 0;
      for (int k = 0; k < 3 && i < line.size() && line[i] >= '0' && line[i] <= '7'; ++k, ++i)
        code = code * 8 + (line[i] - '0');
      // The octal loop stops one past its last digit, and the outer loop's ++i would skip that
      // character. For `\303x` the code is 3*64 + 0*8 + 3 = 195, and the `x` is read next.
      --i;
      marker.file += static_cast<char>(code);
    } else {
      marker.file += line[i];
    }
  }
  if (i == line.size()) return std::nullopt;
  return marker;
}

}  // namespace

LineMap ReadLineMarkers(std::string_view text, const std::string& mainFile) {
  LineMap map;
  std::unordered_map<std::string, std::size_t> index;
  // The current size is the number a new name would get; emplace leaves a known name's number
  // unchanged, so each name is stored once.
  const auto fileIndex = [&](const std::string& name) {
    const auto found = index.emplace(name, map.files.size());
    if (found.second) map.files.push_back(name);
    return found.first->second;
  };
  // Registered before any marker is read, so mainFile has index 0.
  WrittenLine next{fileIndex(mainFile), 1};
  std::size_t begin = 0;
  // With <=, empty text yields one entry, and "a\n" yields two, the second for the empty line
  // after the break.
  while (begin <= text.size()) {
    std::size_t end = begin;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    if (const std::optional<Marker> marker = ParseMarker(text.substr(begin, end - begin))) {
      // Not advanced here: after `# 12 "a.h"` the entries run 12, 12, 13.
      next = WrittenLine{fileIndex(marker->file), marker->line};
      map.lines.push_back(next);
    } else {
      map.lines.push_back(next);
      ++next.line;
    }
    if (end == text.size()) break;
    begin = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return map;
}

}  // namespace VantorFrontend
