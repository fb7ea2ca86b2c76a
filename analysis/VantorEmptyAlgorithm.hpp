// VantorEmptyAlgorithm.hpp - the points-to algorithm that keeps nothing.
//
// Plugged into the second pass when no algorithm was chosen, so that the
// whole pass still runs (and can be timed) without collecting anything. Part
// of the analysis layer; it has no state.
#ifndef VANTOR_ANALYSIS_VANTOREMPTYALGORITHM_HPP
#define VANTOR_ANALYSIS_VANTOREMPTYALGORITHM_HPP

#include "model/Variable.hpp"

/// Accepts points-to and assignment facts and discards them.
class VantorEmptyAlgorithm {
 public:
  VantorEmptyAlgorithm() = default;

  void AddPointsToRelationship(Variable /*pointer*/, Variable /*target*/) {}
  void AddAssignmentRelationship(Variable /*receiver*/, Variable /*source*/) {}
  /// A newly allocated object, owned by the caller.
  VantorEmptyAlgorithm* Clone() const { return new VantorEmptyAlgorithm(*this); }
};

#endif  // VANTOR_ANALYSIS_VANTOREMPTYALGORITHM_HPP
