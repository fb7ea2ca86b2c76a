// CompilationDatabase.hpp - the compile flags a build uses for each of its files.
//
// A BuildFlags reads a build folder's compile_commands.json through clang's
// own compilation-database support and answers, for a source file, the flags
// its build compiles it with, reduced to what a syntax-only parse needs: the
// compiler's name, the file itself, the output and dependency-file options
// are gone, and relative paths of the include and sysroot options are made
// absolute against the command's folder, so the flags work from any current
// folder and in any thread. PlanConversions turns a command line's files into
// the conversion jobs of the front end. Part of the frontend layer; the
// header needs no clang header, and the object owns the loaded database.
#ifndef VANTOR_FRONTEND_COMPILATIONDATABASE_HPP
#define VANTOR_FRONTEND_COMPILATIONDATABASE_HPP

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/SourceMarker.hpp"

namespace VantorFrontend {

class BuildFlags {
 public:
  /// Loads the database of `buildDir` (a folder holding compile_commands.json,
  /// or the path of such a file). Returns null and sets `error` to one line
  /// when there is none or it cannot be read.
  static std::unique_ptr<BuildFlags> Load(const std::string& buildDir, std::string& error);

  ~BuildFlags();
  BuildFlags(const BuildFlags&) = delete;
  BuildFlags& operator=(const BuildFlags&) = delete;

  /// Every file the database names, as absolute paths, each once, in the
  /// order of its first command.
  std::vector<std::string> Files() const;

  /// The flags of the first command the database has for `path` (resolved
  /// against the current folder), or nothing when it names no such file.
  std::optional<std::vector<std::string>> FlagsFor(const std::string& path) const;

 private:
  struct Database;
  explicit BuildFlags(std::unique_ptr<Database> database);
  std::unique_ptr<Database> database_;
};

/// One file to convert, with the options to convert it with.
struct ConversionJob {
  std::string path;  ///< as given; it is also the unit's filename
  MarkOptions options;
};

/// The jobs for `files` in the order given: a file the database names gets
/// its flags from there, every other file (and every file when there is no
/// database) gets base.flags. With a database and no files, every file of
/// the database is converted, named by its absolute path. The other options
/// are base's.
std::vector<ConversionJob> PlanConversions(const std::vector<std::string>& files,
                                           const BuildFlags* database, const MarkOptions& base);

}  // namespace VantorFrontend

#endif  // VANTOR_FRONTEND_COMPILATIONDATABASE_HPP
