// SourceTree.cpp - a temporary folder of source files, and reading back markup.
#include "SourceTree.hpp"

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
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer that ends in a
  // null byte.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // When no folder can be made, path_ stays empty, and the destructor takes that as nothing to
  // remove.
  if (mkdtemp(name.data()) != nullptr) path_ = name.data();
}

SourceTree::~SourceTree() {
  if (path_.empty()) return;
  std::error_code ignored;
  // A test may have taken permissions away; they come back so that all goes.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path_, ignored))
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  // With an error_code, remove_all reports a failure there and does not throw, so a leftover
  // folder does not fail a test.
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

std::string UnmarkDocument(const std::string& document) {
  const std::size_t root = document.find("<unit");
  if (root == std::string::npos) return "";
  // The content starts after the root's opening tag and ends at the last closing tag: in <unit
  // a="b">x</unit> it is x. Without a root the result is empty.
  const std::size_t begin = document.find('>', root) + 1;
  const std::size_t end = document.rfind("</unit>");
  return test_support::Unmark(std::string_view(document).substr(begin, end - begin));
}

}  // namespace vantor_test
