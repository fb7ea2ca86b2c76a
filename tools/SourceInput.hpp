// SourceInput.hpp - C and C++ source inputs of vantor, converted once into markup.
//
// vantor accepts source files wherever it accepts a Tessel document. Each run
// of consecutive source inputs on the command line (or, with a build folder
// and no inputs, every file of its database) is converted once, before
// anything is analysed, into one document: a single unit for one file, an
// archive of one unit per file, in order, for several. The conversion is
// vantor-mark's, run as a child process from the folder vantor itself lives
// in: clang's libraries are then loaded only when there is source to
// convert, and a run on Tessel documents costs what it always did. The
// child's output is read, as standard input is, into a StreamCopy: in memory
// up to the copy's limit, in an unnamed temporary file beyond it, and both
// walks read that copy. The child's messages (clang's warnings, one line per
// file it cannot convert, its progress line) go straight to standard error.
// Tools layer; the result owns the copy.
#ifndef VANTOR_TOOLS_SOURCEINPUT_HPP
#define VANTOR_TOOLS_SOURCEINPUT_HPP

#include <memory>
#include <string>
#include <vector>

#include "tools/StreamCopy.hpp"

namespace VantorDriver {

/// The extensions of C and C++ files: those vantor-mark chooses a language by.
bool HasSourceExtension(const std::string& name);

/// True when the input `name` is C or C++ source: its extension says so, or
/// a language is given and the name is neither "-" nor that of a Tessel
/// document (.xml, also compressed: .xml.gz, .xml.xz, .xml.lzma).
bool IsSourceInput(const std::string& name, bool languageGiven);

/// The converter could not convert every file, or refused its command line
/// (`usage`: an --exclude that leaves no file); it has said why on standard
/// error, so there is nothing more to say.
struct ConversionFailed {
  bool usage = false;
};

/// How the source inputs of a run are converted.
struct SourceOptions {
  std::string language;                    ///< "C", "C++" or empty: by extension
  std::string buildDir;                    ///< -p; empty: none
  std::vector<std::string> excludes;       ///< --exclude: database files left out
  std::vector<std::string> compilerFlags;  ///< the flags after `--`
  unsigned threads = 0;                    ///< 0: the converter's default
  bool progress = false;                   ///< the converter may draw its progress line
  bool expanded = false;                   ///< convert to the expanded form (--expanded)
  bool forceProgress = false;              ///< it draws it whatever the count (--progress)
};

/// Converts `files` (none: every file of options.buildDir's database) into
/// one document held in the returned copy. Throws ConversionFailed when the
/// converter reported its failures itself, and a std::string, without a
/// file's name, when it cannot be run or ends in another way.
std::unique_ptr<StreamCopy> ConvertSources(const std::vector<std::string>& files,
                                           const SourceOptions& options);

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_SOURCEINPUT_HPP
