// FunctionBodies.hpp - which nodes of a translated function body are its own.
//
// The constraint walk records, per function body, the ranges of nodes,
// constraints and call sites it made (ProgramFacts::bodies). A body's own
// nodes are those only its code names: its locals, temporaries, parameters,
// result, `this`, variadic arguments, the objects its `new` makes and the
// fields of all of these. Globals, functions, string literals and other
// functions' nodes are shared, even when the body happened to make them
// first. Both the allocation wrapper search and the per-call-site copies
// work on own nodes. Analysis layer.
#ifndef VANTOR_WHOLEPROGRAM_FUNCTIONBODIES_HPP
#define VANTOR_WHOLEPROGRAM_FUNCTIONBODIES_HPP

#include <cstddef>
#include <vector>

#include "solver/ConstraintGraph.hpp"
#include "wholeprogram/MemoryModel.hpp"
#include "wholeprogram/ProgramFacts.hpp"

namespace VantorAnalysis {

/// One function body with its own nodes.
struct OwnedBody {
  std::size_t body = 0;      ///< index into ProgramFacts::bodies
  std::size_t function = 0;  ///< index into ProgramFacts::functions
  std::vector<NodeId> own;   ///< sorted: a field's base comes before the field
  /// The body's constraints that name one of its own nodes.
  std::size_t ownConstraints = 0;
  /// False when the body cannot be copied: its function was defined twice,
  /// or the walk of the body made the escape model's world.
  bool copyable = true;

  bool Owns(NodeId node) const;
  /// The position of `node` in `own`; own.size() when it is not one.
  std::size_t IndexOf(NodeId node) const;
};

/// The own nodes of every body the walk recorded, in the order of
/// ProgramFacts::bodies (functions must have been made for every key).
std::vector<OwnedBody> OwnedBodies(const ProgramFacts& facts, const ConstraintGraph& graph,
                                   const MemoryModel& memory);

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_FUNCTIONBODIES_HPP
