// SourceCommandLine.hpp - the parts of a command line that say how source is converted.
//
// Both programs that read C and C++ source (vantor-mark, and vantor on source
// inputs) take compiler flags after `--`, a language that overrides the
// choice by extension, and a build folder whose compile_commands.json gives
// each file its flags. The helpers here split those off the command line and
// turn them into the front end's conversion jobs; only PlanJobs needs the
// front end's library. Tools layer, on top of the front end; nothing here
// owns anything beyond its results.
#ifndef VANTOR_TOOLS_SOURCECOMMANDLINE_HPP
#define VANTOR_TOOLS_SOURCECOMMANDLINE_HPP

#include <optional>
#include <string>
#include <vector>

#include "frontend/CompilationDatabase.hpp"
#include "frontend/SourceMarker.hpp"

namespace VantorDriver {

/// The program's own arguments (argv[0] included) and the compiler flags
/// after the first `--`.
struct SplitArguments {
  std::vector<std::string> own;
  std::vector<std::string> compilerFlags;
};

inline SplitArguments SplitAtCompilerFlags(int argc, const char* const argv[]) {
  SplitArguments split;
  bool flags = false;
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!flags && i > 0 && argument == "--")
      flags = true;
    else if (flags)
      split.compilerFlags.push_back(argument);
    else
      split.own.push_back(argument);
  }
  return split;
}

/// "C" or "C++" (also "c", "c++"), or nothing for any other name.
inline std::optional<VantorFrontend::Language> ParseLanguage(const std::string& name) {
  if (name == "C" || name == "c") return VantorFrontend::Language::kC;
  if (name == "C++" || name == "c++") return VantorFrontend::Language::kCxx;
  return std::nullopt;
}

/// True when `path` (absolute) matches one of `globs` (fnmatch(3) patterns,
/// where '*' also matches '/'): as it is, relative to `databaseFolder` (the
/// folder of compile_commands.json) or relative to the working folder; a
/// relative form is tried only for a file beneath that folder.
bool IsExcluded(const std::string& path, const std::string& databaseFolder,
                const std::vector<std::string>& globs);

/// For a file given on the command line that does not exist: when it is
/// relative and the database of `buildDir` names a file whose path ends in
/// it, a note saying where files are found and naming that file (the first
/// one, in the database's order); else empty.
std::string WorkingFolderNote(const std::string& file, const std::string& buildDir);

/// The conversion jobs for `files`: with a build folder (buildDir not empty)
/// each file it names gets its own flags, the others and every file without
/// one get base.flags; with a build folder and no files, every file of the
/// database but those `excludes` matches (IsExcluded). Throws a std::string
/// naming the build folder when its database cannot be read, and UsageError
/// when the excludes leave no file.
std::vector<VantorFrontend::ConversionJob> PlanJobs(const std::vector<std::string>& files,
                                                    const std::string& buildDir,
                                                    const VantorFrontend::MarkOptions& base,
                                                    const std::vector<std::string>& excludes = {});

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_SOURCECOMMANDLINE_HPP
