// NaiveConstraintSolver.hpp - the reference the constraint solver's tests compare against.
//
// Solves a ConstraintGraph by the plainest means: every constraint and every
// call site is applied to dense bit sets (one bit per node of the graph), over
// and over, until a whole round changes nothing. Slow, and obviously right, which is its one
// purpose. Test support of the analysis layer's solver library; it borrows the
// graph (growing it by field nodes and through the handler, as the real solver
// does) and owns its sets.
#ifndef VANTOR_TESTS_SOLVER_NAIVECONSTRAINTSOLVER_HPP
#define VANTOR_TESTS_SOLVER_NAIVECONSTRAINTSOLVER_HPP

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "solver/ConstraintGraph.hpp"
#include "solver/ConstraintSolver.hpp"

namespace VantorAnalysis {

/// Fixed-point iteration without difference propagation or cycle merging.
class NaiveConstraintSolver {
 public:
  explicit NaiveConstraintSolver(ConstraintGraph& graph) : graph_(graph) {}

  /// Same contract as ConstraintSolver's handler: once per (site, function).
  void SetCallTargetHandler(ConstraintSolver::CallTargetHandler handler) {
    handler_ = std::move(handler);
  }
  void Solve();
  /// The node's set in increasing order; empty for a node made after the
  /// last Solve.
  std::vector<NodeId> PointsTo(NodeId node) const;

 private:
  using Bits = std::vector<std::uint64_t>;

  void Grow();
  bool Insert(NodeId dst, NodeId object);
  bool Include(NodeId dst, NodeId src);
  std::vector<NodeId> Members(NodeId node) const { return PointsTo(node); }

  ConstraintGraph& graph_;
  ConstraintSolver::CallTargetHandler handler_;
  std::vector<Bits> sets_;  ///< every set as long as the graph has nodes
  std::set<std::pair<CallSiteId, NodeId>> reported_;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_TESTS_SOLVER_NAIVECONSTRAINTSOLVER_HPP
