// WholeProgramRun.hpp - the whole-program analysis as the vantor program runs it.
//
// `vantor -w` reads every input twice as one program: the first walk learns
// the declarations, the second collects the constraints; then the analysis
// solves them and the chosen output is written: the points-to report (text,
// DOT or JSON), the call graph, the answer to `--alias`, or the results of
// the program's alias assertions (`--check`). Tools layer; nothing outlives
// the run.
#ifndef VANTOR_TOOLS_WHOLEPROGRAMRUN_HPP
#define VANTOR_TOOLS_WHOLEPROGRAMRUN_HPP

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/DocumentWalk.hpp"

namespace VantorDriver {

struct WholeProgramOptions {
  bool graphviz = false;
  bool json = false;
  bool callGraph = false;
  bool check = false;
  bool stats = false;              ///< one line of counts and times on the error stream
  bool timer = false;              ///< the two timing lines of -t
  std::vector<std::string> alias;  ///< two pointer names, or none
  std::vector<std::string> why;    ///< a pointer's name and an object's, or none
  /// NAME=EFFECT: calls of NAME do what EFFECT says (see --summary).
  std::vector<std::string> summaries;
  /// Files of summaries, one function per line (see --summaries).
  std::vector<std::string> summaryFiles;
  bool escape = true;  ///< the escape model for unknown external functions
  /// Per-call-site copies of small functions and allocation wrappers.
  bool contexts = true;
};

/// Runs both walks over the inputs (as one archive of all their units),
/// solves and writes the output. Returns the exit status: 0, or 1 when an
/// assertion of `--check` failed, or 2 when a name of `--alias` is unknown
/// (the message on err). Reading failures throw as RunPasses does.
int RunWholeProgram(const std::vector<ControllerFactory>& inputs,
                    const WholeProgramOptions& options, std::ostream& out, std::ostream& err,
                    RunObserver* observer = nullptr);

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_WHOLEPROGRAMRUN_HPP
