// DeclStack.hpp - the stack of open scopes of the second pass.
//
// The second pass keeps one DeclFrame per open block on top of a file-level
// frame and resolves a name to its most recent declaration by searching from
// the innermost frame outward. Part of the analysis layer; the stack owns
// its frames by value, and popping a frame discards everything in it.
#ifndef VANTOR_ANALYSIS_DECLSTACK_HPP
#define VANTOR_ANALYSIS_DECLSTACK_HPP

#include <deque>
#include <string>

#include "analysis/DeclFrame.hpp"
#include "model/Function.hpp"
#include "model/Variable.hpp"

/// Open scopes, innermost at the front.
///
/// A new stack has no frames; its owner creates the first one. PopFrame and
/// the Add operations require at least one frame.
class DeclStack {
 public:
  std::deque<DeclFrame> frames;  ///< front: innermost scope; back: file level

  DeclStack() = default;

  /// Opens a new, empty innermost scope.
  void CreateFrame();
  /// Discards the innermost scope and everything declared in it.
  void PopFrame();

  /// Adds to the innermost scope; the first variable of a name in a frame wins.
  void AddVarToFrame(Variable v);
  /// Adds to the innermost scope under f's own name and parameter count.
  void AddFuncToFrame(Function f);
  /// Adds to the innermost scope under the given (composed) name.
  void AddFuncToFrame(std::string name, Function f);

  /// The variable of that name in the innermost frame that has the name; a
  /// default Variable (empty()) when no frame has it.
  Variable GetPreviousVarOccurence(const std::string& name);
  /// The function under that name and parameter count in the innermost
  /// frame that has the key; a default Function (empty name) otherwise.
  Function GetPreviousFuncOccurence(const std::string& name, int parameterCount);
  /// The same search without copying: the stored function, or null when no
  /// frame has the key. Valid until the frame holding it is popped.
  const Function* FindPreviousFunc(const std::string& name, int parameterCount) const;
  /// FindPreviousFunc for a key already built with VantorAnalysis::FunctionKey.
  const Function* FindPreviousFuncByKey(const std::string& key) const;
  /// The GetPreviousVarOccurence search without copying: the stored
  /// variable, or null when no frame has the name. Valid until the frame
  /// holding it is popped.
  const Variable* FindPreviousVar(const std::string& name) const;
};

#endif  // VANTOR_ANALYSIS_DECLSTACK_HPP
