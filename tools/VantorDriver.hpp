// VantorDriver.hpp - the run logic of the vantor program.
//
// The tools layer: option handling on top of Boost.Program_options, the two
// passes over one Tessel document, the result output, the timing lines and
// the reports of the three ways a run can fail. main() only forwards to
// RunCommandLine; tests and fuzz targets call RunCommandLine or RunPasses
// directly with their own streams. Nothing here owns anything beyond one
// run.
#ifndef VANTOR_TOOLS_VANTORDRIVER_HPP
#define VANTOR_TOOLS_VANTORDRIVER_HPP

#include <functional>
#include <iosfwd>
#include <memory>

#include "reader/VarselController.hpp"

namespace VantorDriver {

/// Exit statuses of the program.
enum ExitStatus : int {
  kExitSuccess = 0,      ///< every path that finishes, the help included
  kExitInputFailure = 1, ///< the input cannot be opened or libxml2 rejects it
  kExitUsage = 2,        ///< the command line cannot be used
};

/// A document libxml2 rejected, with the line libxml2 recorded for the
/// failure (0 when it recorded none). Thrown by RunPasses in place of the
/// reader's SAXError; it is one, so handlers of SAXError catch it too.
struct DocumentError : SAXError {
  DocumentError(const SAXError& error, int line) : SAXError(error), line(line) {}
  int line;
};

/// What the command line asked for, beyond the input.
struct RunOptions {
  bool andersen = false;  ///< run Andersen's analysis and print its result
  bool graphviz = false;  ///< print the result as a DOT digraph
  bool timer = false;     ///< write the two timing lines to the error stream
};

/// Makes a fresh controller over the input; called once per pass. It throws
/// what the VarselController constructor throws (the string "File does not
/// exist").
using ControllerFactory = std::function<std::unique_ptr<VarselController>()>;

/// Runs both passes as the program does, once the input is known: the first
/// pass collects functions and classes, the second feeds Andersen's analysis
/// (or the empty algorithm), then the result, or the message that no
/// algorithm was chosen, goes to out; the timing lines go to err. Exceptions
/// pass through: the reader's "File does not exist" string, a rejected
/// document as DocumentError, memory exhaustion; nothing has been written to
/// out when they do.
void RunPasses(const ControllerFactory& open, const RunOptions& options, std::ostream& out,
               std::ostream& err);

/// The whole program: parses the arguments, prints the help (or the
/// version), runs the passes on the first input file and reports a failure
/// as one line on err, naming the file and the reason. Returns the exit
/// status.
int RunCommandLine(int argc, const char* const argv[], std::ostream& out, std::ostream& err);

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_VANTORDRIVER_HPP
