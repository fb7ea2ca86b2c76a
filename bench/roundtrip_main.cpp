// roundtrip_main.cpp - vantor_bench_roundtrip: is a Tessel document well formed, and does
// every unit give back its source file byte for byte?
//
// Usage: vantor_bench_roundtrip [--root DIR] DOCUMENT...
// For each document: libxml2 parses it (a parse error, tags that cross or a byte XML
// cannot hold fail it), then each unit that carries a filename is read back as text:
// tags removed, the five predefined entities and character references decoded, every
// `<escape char="0xNN"/>` turned into its byte. The result must equal the file named
// (relative to --root, default the current folder). The check works on the document's
// text rather than on parsed character data, since an XML parser turns CR LF into LF.
// One line per failing unit on standard output; exit 1 if any failed, 2 on bad usage.
// A benchmark helper, beside the layers: it includes no layer's header, only the shared
// reading of character references (tests/support/TesselEntities.hpp).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include <libxml/parser.h>

#include "tests/support/TesselEntities.hpp"

namespace {

std::string ReadAll(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The value of attribute `name` in a start tag, or nothing.
bool Attribute(std::string_view tag, std::string_view name, std::string& value) {
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string_view::npos) return false;
  const std::size_t begin = at + key.size();
  const std::size_t end = tag.find('"', begin);
  if (end == std::string_view::npos) return false;
  value.clear();
  for (std::size_t i = begin; i < end; ++i) {
    if (tag[i] != '&') {
      value += tag[i];
      continue;
    }
    const std::size_t semicolon = tag.find(';', i);
    tessel_entities::AppendReference(tag.substr(i + 1, semicolon - i - 1), value);
    i = semicolon;
  }
  return true;
}

// Checks the units of one document; returns the number that failed.
int CheckUnits(const std::string& document, const std::string& docPath, const std::string& root) {
  int failures = 0;
  std::size_t i = 0;
  std::string filename;
  std::string bytes;
  bool inUnit = false;
  const auto finish = [&]() {
    bool readable = false;
    const std::string path = filename.empty() || filename[0] == '/' ? filename : root + filename;
    const std::string original = ReadAll(path, readable);
    if (!readable) {
      std::cout << docPath << ": " << filename << ": cannot read the source\n";
      ++failures;
      return;
    }
    if (original == bytes) return;
    std::size_t at = 0;
    while (at < original.size() && at < bytes.size() && original[at] == bytes[at]) ++at;
    std::cout << docPath << ": " << filename << ": round trip differs at byte " << at << " (source "
              << original.size() << " bytes, markup gives " << bytes.size() << ")\n";
    ++failures;
  };
  while (i < document.size()) {
    const char c = document[i];
    if (c == '<') {
      const std::size_t close = document.find('>', i);
      if (close == std::string::npos) break;
      const std::string_view tag(document.data() + i, close - i + 1);
      if (tag.rfind("<unit", 0) == 0 && (tag[5] == ' ' || tag[5] == '>')) {
        if (Attribute(tag, "filename", filename)) {
          inUnit = true;
          bytes.clear();
          if (tag[tag.size() - 2] == '/') {  // <unit .../>: an empty file
            finish();
            inUnit = false;
          }
        }
      } else if (tag == "</unit>") {
        if (inUnit) finish();
        inUnit = false;
      } else if (inUnit && tag.rfind("<escape char=\"0x", 0) == 0) {
        bytes +=
            static_cast<char>(std::strtol(std::string(tag.substr(16, 2)).c_str(), nullptr, 16));
      }
      i = close + 1;
    } else if (!inUnit) {
      ++i;
    } else if (c == '&') {
      const std::size_t semicolon = document.find(';', i);
      const std::string entity = document.substr(i + 1, semicolon - i - 1);
      if (!tessel_entities::AppendReference(entity, bytes)) bytes += "&" + entity + ";";
      i = semicolon + 1;
    } else {
      const std::size_t next = document.find_first_of("<&", i);
      const std::size_t end = next == std::string::npos ? document.size() : next;
      bytes.append(document, i, end - i);
      i = end;
    }
  }
  return failures;
}

void Quiet(void*, const char*, ...) {}

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  int first = 1;
  if (argc > 2 && std::string_view(argv[1]) == "--root") {
    root = argv[2];
    if (!root.empty() && root.back() != '/') root += '/';
    first = 3;
  }
  if (first >= argc) {
    std::cerr << "usage: vantor_bench_roundtrip [--root DIR] DOCUMENT...\n";
    return 2;
  }
  xmlSetGenericErrorFunc(nullptr, Quiet);
  int failures = 0;
  for (int a = first; a < argc; ++a) {
    const std::string path = argv[a];
    bool readable = false;
    const std::string document = ReadAll(path, readable);
    if (!readable) {
      std::cout << path << ": cannot read\n";
      ++failures;
      continue;
    }
    xmlDocPtr parsed =
        xmlReadMemory(document.data(), static_cast<int>(document.size()), path.c_str(), nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (!parsed) {
      const xmlError* error = xmlGetLastError();
      std::cout << path << ": not well-formed: line " << (error ? error->line : 0) << ": "
                << (error && error->message ? error->message : "?");
      ++failures;
      continue;
    }
    xmlFreeDoc(parsed);
    failures += CheckUnits(document, path, root);
  }
  return failures ? 1 : 0;
}
