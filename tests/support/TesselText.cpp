// TesselText.cpp - reading markup back into bytes, and a libxml2 parse.
#include "tests/support/TesselText.hpp"

#include <libxml/parser.h>

#include "tests/support/TesselEntities.hpp"

namespace test_support {

// Turns markup back into bytes in one left-to-right pass that drops tags and decodes escape
// elements and entities, and separately checks whether a document parses.
std::string Unmark(std::string_view markup) {
  std::string bytes;
  std::size_t i = 0;
  while (i < markup.size()) {
    const char c = markup[i];
    if (c == '<') {
      const std::size_t close = markup.find('>', i);
      const std::string_view tag = markup.substr(i, close - i + 1);
      constexpr std::string_view kEscape = "<escape char=\"0x";
      // Two hex digits follow the prefix, so <escape char="0x1b"/> adds the single byte 27; other
      // tags add nothing.
      if (tag.substr(0, kEscape.size()) == kEscape)
        bytes +=
            static_cast<char>(std::stoi(std::string(tag.substr(kEscape.size(), 2)), nullptr, 16));
      i = close + 1;
    } else if (c == '&') {
      const std::size_t semicolon = markup.find(';', i);
      // The name without its delimiters: for "&lt;" at 0, semicolon is 3 and the entity is "lt".
      const std::string_view entity = markup.substr(i + 1, semicolon - i - 1);
      if (!tessel_entities::AppendReference(entity, bytes))
        bytes += "&" + std::string(entity) + ";";  // makes the comparison fail visibly
      i = semicolon + 1;
    } else {
      bytes += c;
      ++i;
    }
  }
  return bytes;
}

bool IsWellFormed(const std::string& document) {
  // Without the recover option a malformed document yields null; a non-null tree belongs to the
  // caller, hence the free below.
  xmlDocPtr parsed =
      xmlReadMemory(document.data(), static_cast<int>(document.size()), "unit.xml", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
  if (!parsed) return false;
  xmlFreeDoc(parsed);
  return true;
}

}  // namespace test_support
