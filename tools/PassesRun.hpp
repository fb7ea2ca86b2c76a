// PassesRun.hpp - the two passes of `vantor -a` as the vantor program runs them.
//
// The first pass collects functions and classes over every input, the
// second feeds Andersen's analysis (or the empty algorithm) with what the
// first found, then the result is written: the text report, the DOT digraph
// or JSON, or the message that no algorithm was chosen. Tests and fuzz
// targets call RunPasses directly with their own streams. Tools layer;
// nothing outlives the run.
#ifndef VANTOR_TOOLS_PASSESRUN_HPP
#define VANTOR_TOOLS_PASSESRUN_HPP

#include <iosfwd>
#include <vector>

#include "tools/DocumentWalk.hpp"

namespace VantorDriver {

/// What the command line asked for, beyond the input.
struct RunOptions {
  bool andersen = false;  ///< run Andersen's analysis and print its result
  bool graphviz = false;  ///< print the result as a DOT digraph
  bool timer = false;     ///< write the two timing lines to the error stream
  bool json = false;      ///< print the result as JSON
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

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_PASSESRUN_HPP
