// TesselEntities.hpp - the character references of Tessel text, both ways.
//
// Tessel writes `&`, `<` and `>` of the source as the entities `&amp;`,
// `&lt;` and `&gt;`; readers that undo the markup by hand turn those, the
// two other predefined entities and numeric references back into bytes.
// Shared by the benchmark's writer and round-trip checker (bench/) and the
// test helpers (TesselText): a plain static library on the standard library
// alone, beside the layers, so that either side can build it without the
// other. Functions only; the caller owns every string.
#ifndef VANTOR_TESTS_SUPPORT_TESSELENTITIES_HPP
#define VANTOR_TESTS_SUPPORT_TESSELENTITIES_HPP

#include <string>
#include <string_view>

namespace tessel_entities {

/// The entity Tessel writes for `c` ("&amp;", "&lt;", "&gt;"), or nullptr
/// when the character stands for itself.
inline const char* EntityFor(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    default:
      return nullptr;
  }
}

/// Appends code point `code` to `out` in UTF-8.
void AppendUtf8(unsigned long code, std::string& out);

/// Appends what the reference `&name;` stands for, `name` given without
/// the ampersand and the semicolon: one of amp, lt, gt, quot, apos, or a
/// decimal (#38) or hexadecimal (#x26) character reference. Returns false,
/// appending nothing, for any other name.
bool AppendReference(std::string_view name, std::string& out);

}  // namespace tessel_entities

#endif  // VANTOR_TESTS_SUPPORT_TESSELENTITIES_HPP
