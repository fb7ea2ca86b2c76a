// SourceInput.hpp - C and C++ source inputs of vantor, converted once into markup.
//
// vantor accepts source files wherever it accepts a Tessel document. Each run
// of consecutive source inputs on the command line (or, with a build folder
// and no inputs, every file of its database) is converted once, before
// anything is analysed, into one document: a single unit for one file, an
// archive of one unit per file, in order, for several. The markup goes into a
// StreamCopy, so it stays in memory up to the copy's limit and moves to an
// unnamed temporary file beyond it, and both walks read that copy. Tools
// layer, on top of the front end; the result owns the copy.
#ifndef VANTOR_TOOLS_SOURCEINPUT_HPP
#define VANTOR_TOOLS_SOURCEINPUT_HPP

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/CompilationDatabase.hpp"
#include "frontend/SourceMarker.hpp"
#include "tools/StreamCopy.hpp"

namespace VantorDriver {

class ProgressMeter;

/// A file the front end could not convert: the message names it.
struct ConversionFailure {
  std::string message;
};

/// True when the input `name` is C or C++ source: its extension says so, or
/// a language is given and the name is neither "-" nor that of a Tessel
/// document (.xml, also compressed: .xml.gz, .xml.xz, .xml.lzma).
bool IsSourceInput(const std::string& name, const std::optional<VantorFrontend::Language>& language);

/// Converts the jobs with `threads` threads into one document held in the
/// returned copy: a single unit for one job, an archive otherwise. clang's
/// messages go to err in order; the meter, when given, counts the source
/// bytes. Throws ConversionFailure for the first file that cannot be
/// converted, and the copy's std::string reasons.
std::unique_ptr<StreamCopy> ConvertSources(const std::vector<VantorFrontend::ConversionJob>& jobs,
                                           unsigned threads, std::ostream& err,
                                           ProgressMeter* meter);

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_SOURCEINPUT_HPP
