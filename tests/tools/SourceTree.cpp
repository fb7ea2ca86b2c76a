// SourceTree.cpp - a temporary folder of source files, and reading back markup.
#include "SourceTree.hpp"

#include <libxml/parser.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace vantor_test {

namespace fs = std::filesystem;

SourceTree::SourceTree() {
  std::string pattern = "/tmp/vantor-source-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) != nullptr) path_ = name.data();
}

SourceTree::~SourceTree() {
  if (path_.empty()) return;
  std::error_code ignored;
  // A test may have taken permissions away; they come back so that all goes.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path_, ignored))
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string SourceTree::Write(const std::string& relative, const std::string& content) const {
  const fs::path file = fs::path(path_) / relative;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << content;
  return file.string();
}

std::string SourceTree::Folder(const std::string& relative) const {
  const fs::path folder = fs::path(path_) / relative;
  fs::create_directories(folder);
  return folder.string();
}

std::string Unmark(std::string_view markup) {
  std::string bytes;
  for (std::size_t i = 0; i < markup.size(); ++i) {
    const char c = markup[i];
    if (c == '<') {
      const std::size_t end = markup.find('>', i);
      const std::string_view tag = markup.substr(i, end - i + 1);
      const std::string_view escape = "<escape char=\"0x";
      if (tag.substr(0, escape.size()) == escape)
        bytes += static_cast<char>(
            std::strtol(std::string(tag.substr(escape.size(), 2)).c_str(), nullptr, 16));
      i = end;
    } else if (c == '&') {
      const std::size_t end = markup.find(';', i);
      const std::string_view entity = markup.substr(i, end - i + 1);
      if (entity == "&lt;")
        bytes += '<';
      else if (entity == "&gt;")
        bytes += '>';
      else if (entity == "&amp;")
        bytes += '&';
      else if (entity == "&quot;")
        bytes += '"';
      else if (entity == "&apos;")
        bytes += '\'';
      i = end;
    } else {
      bytes += c;
    }
  }
  return bytes;
}

std::string UnmarkDocument(const std::string& document) {
  const std::size_t root = document.find("<unit");
  if (root == std::string::npos) return "";
  const std::size_t begin = document.find('>', root) + 1;
  const std::size_t end = document.rfind("</unit>");
  return Unmark(std::string_view(document).substr(begin, end - begin));
}

bool IsWellFormed(const std::string& document) {
  xmlDocPtr parsed =
      xmlReadMemory(document.data(), static_cast<int>(document.size()), "doc.xml", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
  if (parsed == nullptr) return false;
  xmlFreeDoc(parsed);
  return true;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string SourcePath(const std::string& relative) {
  const char* root = std::getenv("VANTOR_SOURCE_DIR");
  return std::string(root != nullptr ? root : ".") + "/" + relative;
}

}  // namespace vantor_test
