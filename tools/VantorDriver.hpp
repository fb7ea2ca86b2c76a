// VantorDriver.hpp - the command line of the vantor program.
//
// The tools layer: option handling on top of Boost.Program_options, the
// inputs prepared for the walks (files, copied streams, converted source),
// the analysis the command line chose (the two passes of -a, PassesRun.hpp,
// or the whole-program analysis of -w, WholeProgramRun.hpp), the progress
// line on a terminal and the reports of the ways a run can fail. main()
// forwards to RunCommandLine and checks that standard output took
// everything; tests and fuzz targets call RunCommandLine or RunPasses
// directly with their own streams. Nothing here owns anything beyond one
// run.
#ifndef VANTOR_TOOLS_VANTORDRIVER_HPP
#define VANTOR_TOOLS_VANTORDRIVER_HPP

#include <iosfwd>

#include "tools/DocumentWalk.hpp"
#include "tools/ExitStatus.hpp"
#include "tools/PassesRun.hpp"

namespace VantorDriver {

/// The whole program: parses the arguments, prints the help (or the
/// version), runs the passes on every input, as one archive of all their
/// units, and reports a failure as one line on err, naming the input
/// and the reason. `errIsTerminal` says whether err is a terminal: only then
/// is the progress line drawn. Returns the exit status.
int RunCommandLine(int argc, const char* const argv[], std::ostream& out, std::ostream& err,
                   bool errIsTerminal = false);

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_VANTORDRIVER_HPP
