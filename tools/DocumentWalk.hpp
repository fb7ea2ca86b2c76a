// DocumentWalk.hpp - one walk of a dispatcher over every input, as one archive.
//
// Shared by the passes of `-a` and the walks of `-w`: each input is opened
// through its factory, placed in the walk (first, last) and parsed into the
// dispatcher; a document libxml2 rejects surfaces as DocumentError with the
// line of the failure. A RunObserver is told which walk and which input are
// under way. Tools layer; the caller owns the controllers a walk made.
#ifndef VANTOR_TOOLS_DOCUMENTWALK_HPP
#define VANTOR_TOOLS_DOCUMENTWALK_HPP

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "reader/VarselController.hpp"

namespace VantorDriver {

class JoiningDispatcher;

/// A document libxml2 rejected, with the line libxml2 recorded for the
/// failure (0 when it recorded none). Thrown by WalkInputs in place of the
/// reader's SAXError; it is one, so handlers of SAXError catch it too.
struct DocumentError : SAXError {
  DocumentError(const SAXError& error, int line) : SAXError(error), line(line) {}
  int line;
};

/// Makes a fresh controller over the input; called once per pass. It throws
/// what the VarselController constructor throws (the string "File does not
/// exist").
using ControllerFactory = std::function<std::unique_ptr<VarselController>()>;

/// Told where a run stands. Every operation does nothing here.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  /// A walk (1 or 2) over all inputs begins.
  virtual void WalkStarts(int /*walk*/) {}
  /// The input of this index is about to be opened and parsed.
  virtual void InputStarts(std::size_t /*index*/) {}
  /// A walk has read all inputs; the second ends before the result is written.
  virtual void WalkEnds(int /*walk*/) {}
  /// -w solves after its walks: it starts, tells its counts as it goes
  /// (constraints taken in, nodes processed, the largest set), and ends
  /// before the result is written.
  virtual void SolvingStarts() {}
  virtual void Solving(std::size_t /*constraints*/, std::size_t /*nodes*/,
                       std::size_t /*largest*/) {}
  virtual void SolvingEnds() {}
};

/// Parses every input in turn into `dispatcher`, telling `observer` which
/// one is under way. The controllers are kept in `controllers`: they must
/// outlive the dispatcher, whose handler state refers to the controller of
/// its last parse.
void WalkInputs(const std::vector<ControllerFactory>& inputs, JoiningDispatcher& dispatcher,
                std::vector<std::unique_ptr<VarselController>>& controllers, RunObserver& observer);

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_DOCUMENTWALK_HPP
