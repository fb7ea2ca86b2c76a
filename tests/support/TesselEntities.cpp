// TesselEntities.cpp - the character references of Tessel text, both ways.
#include "tests/support/TesselEntities.hpp"

#include <cstdlib>

namespace tessel_entities {

// The size of the code picks one to four bytes: the lead byte marks the length and holds the top
// bits, and each later byte carries six more under 0x80.
void AppendUtf8(unsigned long code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // 0x20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool AppendReference(std::string_view name, std::string& out) {
  if (name == "amp") {
    out += '&';
  } else if (name == "lt") {
    out += '<';
  } else if (name == "gt") {
    out += '>';
  } else if (name == "quot") {
    out += '"';
  } else if (name == "apos") {
    out += '\'';
  } else if (name.size() > 2 && name[0] == '#' && name[1] == 'x') {
    // Tested before the decimal form, whose check "#x26" would also pass. The copy gives strtoul
    // the terminating null that a string_view does not promise.
    AppendUtf8(std::strtoul(std::string(name.substr(2)).c_str(), nullptr, 16), out);
  } else if (name.size() > 1 && name[0] == '#') {
    AppendUtf8(std::strtoul(std::string(name.substr(1)).c_str(), nullptr, 10), out);
  } else {
    // A lone "#" also ends here, as the numeric forms need something after it.
    return false;
  }
  return true;
}

}  // namespace tessel_entities
