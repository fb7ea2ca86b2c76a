// SourceFiles.hpp - paths into the source tree and whole files read as bytes.
//
// Tests run from any folder; CTest gives them the top of the tree in
// VANTOR_SOURCE_DIR, and SourcePath builds paths below it. ReadFile returns a
// file's bytes exactly (binary mode). Shared test support of every layer; it
// depends on no library and owns nothing.
#ifndef VANTOR_TESTS_SUPPORT_SOURCEFILES_HPP
#define VANTOR_TESTS_SUPPORT_SOURCEFILES_HPP

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

/// `relative` below the top of the source tree (the current folder when
/// VANTOR_SOURCE_DIR is not set).
inline std::string SourcePath(const std::string& relative) {
  const char* root = std::getenv("VANTOR_SOURCE_DIR");
  return std::string(root != nullptr ? root : ".") + "/" + relative;
}

/// The bytes of a file, or an empty string when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace test_support

#endif  // VANTOR_TESTS_SUPPORT_SOURCEFILES_HPP
