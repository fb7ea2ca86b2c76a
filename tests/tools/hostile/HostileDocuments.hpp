// HostileDocuments.hpp - a scratch folder and the documents the hostile-input tests feed vantor.
//
// Part of the hostile-input end-to-end tests. `Workspace` owns a fresh temporary folder and
// removes it with everything inside when destroyed. The free functions build document text;
// documents whose content depends on a path (a named pipe) or that are too large or too
// binary for a checked-in file are generated here at test time.
#ifndef VANTOR_TESTS_TOOLS_HOSTILE_HOSTILEDOCUMENTS_HPP
#define VANTOR_TESTS_TOOLS_HOSTILE_HOSTILEDOCUMENTS_HPP

#include <cstddef>
#include <string>

namespace hostile {

/// A temporary folder for one test program; removed recursively on destruction.
class Workspace {
 public:
  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const std::string& Path() const { return path; }

  /// Writes `content` byte for byte to `name` inside the folder and returns the full path.
  std::string Write(const std::string& name, const std::string& content) const;

  /// Creates a named pipe `name` inside the folder and returns its full path. Opening it for
  /// reading blocks until a writer appears, which never happens: a reader that touches it hangs.
  std::string MakeFifo(const std::string& name) const;

 private:
  std::string path;
};

/// The XML declaration and the namespace declarations that every Tessel root carries.
extern const char* const kXmlDeclaration;
extern const char* const kRootNamespaces;

/// A function `f` whose body declares int x and int *p and assigns p = &x, as Tessel.
std::string PointerFunction();

/// `PointerFunction()` with the target variable x named by `markup` (the element content of
/// its two name elements, so character references and raw bytes may be used).
std::string PointerFunctionTo(const std::string& markup);
/// The text report for `PointerFunctionTo`, the target reported as `name`.
std::string PointerReportTo(const std::string& name);

/// The text report (`vantor -a`) for a document holding exactly `PointerFunction()`.
extern const char* const kPointerReport;
/// The GraphViz report (`vantor -a -g`) for the same document.
extern const char* const kPointerDigraph;
/// The text report for a document without any points-to facts.
extern const char* const kEmptyReport;

/// A single-unit document: declaration, root unit with namespaces and the given content.
std::string SingleUnit(const std::string& content, const std::string& unitAttributes = "");

/// `PointerFunction()` with its innermost statements wrapped in `depth` nested blocks.
std::string DeeplyNestedBlocks(std::size_t depth);

/// A single-unit document whose declaration statement for x carries `count` attributes.
std::string ManyAttributes(std::size_t count);

/// `size` bytes from a fixed-seed generator, the same on every run and machine.
std::string BinaryGarbage(std::size_t size, unsigned seed);

/// Writes a single-unit document holding `PointerFunction()` with a block comment of
/// `textBytes` characters between the declarations and the assignment, in pieces, so the
/// test itself never holds the document. Returns the document's size in bytes.
std::size_t WriteHugeTextRun(const std::string& path, std::size_t textBytes);

}  // namespace hostile

#endif
