// PointsToExplanation.hpp - why a pointer's set holds an object.
//
// After solving, the answer to "why may p point to o": one shortest chain of
// steps from where o's address is taken to p, each step a constraint of the
// solved graph (a copy, a load or store through a pointer whose set is
// known now, an address taken). Only nodes whose sets hold o are walked, so
// the chain is one the solver itself may have followed. Steps the graph does
// not show (what the escape model's world hands out) end the chain early,
// and the explanation says so. Analysis layer.
#ifndef VANTOR_WHOLEPROGRAM_POINTSTOEXPLANATION_HPP
#define VANTOR_WHOLEPROGRAM_POINTSTOEXPLANATION_HPP

#include <iosfwd>
#include <vector>

#include "solver/ConstraintGraph.hpp"

namespace VantorAnalysis {

class WholeProgramAnalysis;

/// One step of an explanation: `to` holds the object because of `how`
/// applied to `from` (and, for loads and stores, to `through`, the pointer
/// whose target is the cell read or written; for FieldAddress and Widen,
/// `through` is the target of `from` the object was found beside).
struct ExplanationStep {
  enum class How {
    AddressOf,     ///< to ⊇ {object}: the address is taken here
    FieldAddress,  ///< to ⊇ &from->field: the object is the field of `through`
    Widen,         ///< to ⊇ the cells around `through`, which from points to
    Copy,          ///< to ⊇ from
    Load,          ///< to ⊇ *through (from is the cell read)
    Store,         ///< *through ⊇ from (to is the cell written)
  };
  How how;
  NodeId from = kNoNode;
  NodeId to = kNoNode;
  NodeId through = kNoNode;
};

/// True for the steps that bring the object in from nothing held before:
/// an address taken, a field's address, a widening.
inline bool StartsAChain(ExplanationStep::How how) {
  using How = ExplanationStep::How;
  return how == How::AddressOf || how == How::FieldAddress || how == How::Widen;
}

/// The steps that bring `object` into `pointer`'s set, first step first;
/// empty when the set does not hold it. When the first step does not start
/// a chain (StartsAChain), the chain could not be traced further back than
/// its first `from`.
std::vector<ExplanationStep> ExplainPointsTo(const WholeProgramAnalysis& analysis, NodeId pointer,
                                             NodeId object);

/// Writes the steps one per line, with the names of the report, as
/// "  FROM -> TO: HOW" (see the manual page's --why).
void WriteExplanation(const WholeProgramAnalysis& analysis,
                      const std::vector<ExplanationStep>& steps, std::ostream& out);

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_POINTSTOEXPLANATION_HPP
