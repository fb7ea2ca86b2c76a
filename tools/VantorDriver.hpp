// VantorDriver.hpp - the run logic of the vantor program.
//
// The tools layer: option handling on top of Boost.Program_options, the two
// passes over the Tessel input (one document, or several walked as one
// archive of all their units), the result output, the timing lines, the
// progress line on a terminal and the reports of the ways a run can fail.
// main() forwards to RunCommandLine and checks that standard output took
// everything; tests and fuzz targets call RunCommandLine or RunPasses
// directly with their own streams. Nothing here owns anything beyond one
// run.
#ifndef VANTOR_TOOLS_VANTORDRIVER_HPP
#define VANTOR_TOOLS_VANTORDRIVER_HPP

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

#include "reader/VarselController.hpp"

namespace VantorDriver {

/// Exit statuses of the program.
enum ExitStatus : int {
  kExitSuccess = 0,        ///< every path that finishes, the help included
  kExitInputFailure = 1,   ///< an input cannot be read or libxml2 rejects it
  kExitOutputFailure = 1,  ///< standard output did not take the whole output
  kExitUsage = 2,          ///< the command line cannot be used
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
  bool json = false;      ///< print the result as JSON
};

/// Makes a fresh controller over the input; called once per pass. It throws
/// what the VarselController constructor throws (the string "File does not
/// exist").
using ControllerFactory = std::function<std::unique_ptr<VarselController>()>;

/// Told where a run of RunPasses stands. Every operation does nothing here.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  /// A walk (1 or 2) over all inputs begins.
  virtual void WalkStarts(int /*walk*/) {}
  /// The input of this index is about to be opened and parsed.
  virtual void InputStarts(std::size_t /*index*/) {}
  /// A walk has read all inputs; the second ends before the result is written.
  virtual void WalkEnds(int /*walk*/) {}
};

/// Runs both passes as the program does, once the input is known: the first
/// pass collects functions and classes, the second feeds Andersen's analysis
/// (or the empty algorithm), then the result, or the message that no
/// algorithm was chosen, goes to out; the timing lines go to err. Exceptions
/// pass through: the reader's "File does not exist" string, a rejected
/// document as DocumentError, memory exhaustion; nothing has been written to
/// out when they do.
void RunPasses(const ControllerFactory& open, const RunOptions& options, std::ostream& out,
               std::ostream& err);

/// The same over several inputs, which form one program: the first pass
/// reads every input in turn, then the second does, each time as one archive
/// holding the units of all of them, in this order. Exceptions pass through
/// as above; `observer`, when given, learns which input is under way.
void RunPasses(const std::vector<ControllerFactory>& inputs, const RunOptions& options,
               std::ostream& out, std::ostream& err, RunObserver* observer = nullptr);

/// The whole program: parses the arguments, prints the help (or the
/// version), runs the passes on every input, as one archive of all their
/// units, and reports a failure as one line on err, naming the input
/// and the reason. `errIsTerminal` says whether err is a terminal: only then
/// is the progress line drawn. Returns the exit status.
int RunCommandLine(int argc, const char* const argv[], std::ostream& out, std::ostream& err,
                   bool errIsTerminal = false);

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_VANTORDRIVER_HPP
