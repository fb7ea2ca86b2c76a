// SourceTree.hpp - a temporary folder of source files, and reading back markup.
//
// Test support for the tests of source input (vantor-mark, vantor on C and
// C++ files, the compilation database): a fresh folder under /tmp that the
// object removes with everything in it, files written into it by relative
// path, and UnmarkDocument, which reads a single-unit document back into the
// bytes of its file (through Unmark of tests/support/TesselText.hpp). The
// object owns its folder.
#ifndef VANTOR_TESTS_TOOLS_SOURCETREE_HPP
#define VANTOR_TESTS_TOOLS_SOURCETREE_HPP

#include <string>

#include "tests/support/SourceFiles.hpp"
#include "tests/support/TesselText.hpp"

namespace vantor_test {

class SourceTree {
 public:
  SourceTree();
  ~SourceTree();
  SourceTree(const SourceTree&) = delete;
  SourceTree& operator=(const SourceTree&) = delete;

  /// The folder's absolute path.
  const std::string& Path() const { return path_; }
  /// Writes `content` to `relative` (folders made as needed); returns its absolute path.
  std::string Write(const std::string& relative, const std::string& content) const;
  /// Makes the folder `relative`; returns its absolute path.
  std::string Folder(const std::string& relative) const;

 private:
  std::string path_;
};

/// The bytes of the root unit's content in a single-unit document.
std::string UnmarkDocument(const std::string& document);

using test_support::SourcePath;

}  // namespace vantor_test

#endif  // VANTOR_TESTS_TOOLS_SOURCETREE_HPP
