// SourceTree.hpp - a temporary folder of source files, and reading back markup.
//
// Test support for the tests of source input (vantor-mark, vantor on C and
// C++ files, the compilation database): a fresh folder under /tmp that the
// object removes with everything in it, files written into it by relative
// path, and the helpers that read a document back: Unmark undoes the markup
// (tags removed, entities and escape elements turned back into bytes) and
// IsWellFormed asks libxml2 whether a document parses. The object owns its
// folder.
#ifndef VANTOR_TESTS_TOOLS_SOURCETREE_HPP
#define VANTOR_TESTS_TOOLS_SOURCETREE_HPP

#include <string>
#include <string_view>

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

/// The bytes a piece of markup stands for.
std::string Unmark(std::string_view markup);

/// The bytes of the root unit's content in a single-unit document.
std::string UnmarkDocument(const std::string& document);

/// True when libxml2 parses the document without error.
bool IsWellFormed(const std::string& document);

/// The bytes of a file, or an empty string when it cannot be read.
std::string ReadBytes(const std::string& path);

/// A path of the source tree (VANTOR_SOURCE_DIR, else the current folder).
std::string SourcePath(const std::string& relative);

}  // namespace vantor_test

#endif  // VANTOR_TESTS_TOOLS_SOURCETREE_HPP
