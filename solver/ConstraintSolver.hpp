// ConstraintSolver.hpp - solves the inclusion constraints of a ConstraintGraph.
//
// Computes the least points-to sets that satisfy every constraint of a graph,
// field nodes and calls through function pointers included: each function that
// reaches a call site's pointer is handed to a handler, whose new constraints
// are solved with the rest (the call graph grows while solving). A worklist in
// topological order passes on only what is new at each node, copy cycles are
// found while solving and merged into one node, and points-to sets are sparse
// bit vectors (PointsToSet), so the same graph always gives the same sets and
// the same order of work. Part of the analysis layer's solver library. The
// solver borrows the graph (which must outlive it, and which it grows by field
// nodes) and owns its sets.
#ifndef VANTOR_SOLVER_CONSTRAINTSOLVER_HPP
#define VANTOR_SOLVER_CONSTRAINTSOLVER_HPP

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "solver/ConstraintGraph.hpp"
#include "solver/PointsToSet.hpp"
#include "solver/SolverStorage.hpp"

namespace VantorAnalysis {

/// Counters of one solver's work, cumulative over its Solve calls.
struct SolverStatistics {
  std::size_t constraints = 0;     ///< constraints taken from the graph
  std::size_t callSites = 0;       ///< indirect call sites taken from the graph
  std::size_t copyEdges = 0;       ///< copy edges added, from constraints and while solving
  std::size_t nodesProcessed = 0;  ///< nodes taken from the worklist with something new
  std::size_t cyclePasses = 0;     ///< searches for copy cycles over the whole graph
  std::size_t mergedNodes = 0;     ///< nodes merged into another one's representative
  std::size_t callTargets = 0;     ///< (site, function) pairs given to the handler
  std::size_t largestSet = 0;      ///< the most objects a processed node's set held
};

/// Where a solver's heap memory goes, in bytes.
struct SolverMemory {
  std::size_t nodeArrays = 0;  ///< the per-node arrays themselves (handles, ids, ranks)
  std::size_t sets = 0;        ///< blocks of the points-to sets and of the pending deltas
  std::size_t edges = 0;       ///< copy edge lists
  std::size_t items = 0;       ///< loads, stores, field addresses and calls kept on nodes
  std::size_t other = 0;       ///< worklist and the record of reported call targets
  std::size_t Total() const { return nodeArrays + sets + edges + items + other; }
};

/// When the solver searches the whole graph for copy cycles, besides once at
/// the start. The defaults keep the searches to a small share of the run;
/// lower values find cycles made while solving sooner.
struct SolverOptions {
  /// A search is due once this many copy edges were added since the last one
  /// (or half as many as the last search saw, if that is more).
  std::size_t minNewEdges = 256;
  /// A search is also due, if any copy edge was added since the last one, once
  /// the propagation work since then reaches this many times the graph's size
  /// (nodes plus edges). 0 searches after every node that added an edge.
  std::size_t workPerPass = 4;
};

/// The optimised solver. Typical use:
///
///   ConstraintSolver solver(graph);
///   solver.SetCallTargetHandler(...);
///   solver.Solve();
///   for (NodeId object : solver.PointsTo(p).ToVector()) ...
///
/// The sets name the objects as they were added (never a representative), so
/// they can be reported directly.
class ConstraintSolver {
 public:
  /// Called once for each (call site, function node) as the function enters
  /// the site's pointer set. It may add nodes and constraints to the graph
  /// (typically argument-to-parameter and return-to-result copies); they are
  /// solved before Solve returns. It must not call Solve or destroy the
  /// solver.
  using CallTargetHandler =
      std::function<void(ConstraintGraph& graph, CallSiteId site, NodeId function)>;
  /// Told how far solving has come, every kProgressEvery nodes processed and
  /// when Solve returns. It must not touch the solver or the graph.
  using ProgressHandler = std::function<void(const SolverStatistics& statistics)>;
  static constexpr std::size_t kProgressEvery = 4096;

  explicit ConstraintSolver(ConstraintGraph& graph, SolverOptions options = {})
      : graph_(graph), options_(options) {}
  ConstraintSolver(const ConstraintSolver&) = delete;
  ConstraintSolver& operator=(const ConstraintSolver&) = delete;

  /// Without a handler, function targets of call sites are not reported and
  /// add nothing. A handler set later sees only the targets found later.
  void SetCallTargetHandler(CallTargetHandler handler) { handler_ = std::move(handler); }
  /// Without a handler nothing is told; the work done is the same either way.
  void SetProgressHandler(ProgressHandler handler) { progress_ = std::move(handler); }
  /// Makes `object` stand for memory the program does not see: a load through
  /// a pointer to it gives the object itself, and what is stored through such
  /// a pointer goes to `escapes` instead, so the object's own set stays small
  /// however much reaches it. Give both before Solve.
  void SetUnknownMemory(NodeId object, NodeId escapes) {
    unknown_ = object;
    unknownEscapes_ = escapes;
  }

  /// Solves every constraint of the graph to the fixed point. May be called
  /// again after more constraints are added: the earlier result is extended,
  /// not recomputed.
  void Solve();

  /// @name Results
  /// Valid after Solve; a node made after the last Solve has an empty set.
  /// @{
  /// What `node` may point to.
  const PointsToSet& PointsTo(NodeId node) const;
  /// The node that stands for node's copy cycle (node itself if it is in
  /// none). Nodes with one representative have the same set.
  NodeId Representative(NodeId node) const;
  /// True when the two nodes' sets share an object.
  bool MayAlias(NodeId a, NodeId b) const;
  const SolverStatistics& Statistics() const { return stats_; }
  /// Bytes the solver holds on the heap now, by what they are for; the
  /// graph's own storage is ConstraintGraph::HeapBytes.
  SolverMemory Memory() const;
  /// @}

 private:
  enum class ItemKind : std::uint8_t { Load, Store, FieldAddress, Widen, Call };
  /// A constraint that depends on the objects a node points to, kept on that
  /// node: `other` is the load's or field address's destination, the store's
  /// source, or the call site.
  struct Item {
    ItemKind kind;
    FieldId field;
    std::uint32_t other;
  };
  static_assert(sizeof(Item) == 12, "items are stored inline, three words each");

  void GrowToGraph();
  NodeId Find(NodeId node) const;
  NodeId FieldOfObject(NodeId object, FieldId field);
  void Push(NodeId node);
  void Ingest();
  void Attach(NodeId node, Item item);
  void AddEdge(NodeId from, NodeId to);
  void AddObject(NodeId node, NodeId object);
  void Apply(const Item& item, const PointsToSet& objects);
  /// Adds to `target` the object and the cells around it a Widen item asks for.
  void Widen(NodeId target, NodeId object, FieldId mode);
  void Process(NodeId node);
  bool CollapseDue() const;
  void CollapseCycles();
  NodeId MergeGroup(const std::vector<NodeId>& members);
  void CompactSuccessors(NodeId node);

  ConstraintGraph& graph_;
  SolverOptions options_;
  CallTargetHandler handler_;
  ProgressHandler progress_;
  NodeId unknown_ = kNoNode;
  NodeId unknownEscapes_ = kNoNode;

  /// @name Per node, indexed by node id; only a representative's entries are used.
  /// Each is 1 to 8 bytes a node, in chunks (see SolverStorage.hpp): a graph of
  /// ten million nodes costs about 40 bytes a node before its sets and edges.
  /// @{
  mutable ChunkedArray<NodeId> parent_;  ///< union-find forest of merged nodes
  ChunkedArray<PointsToSet> pointsTo_;   ///< everything known so far
  ChunkedArray<PointsToSet> delta_;      ///< the part not yet passed on
  /// Copy edges; may hold merged ids and, in long lists, duplicates.
  ChunkedArray<CompactList<NodeId>> successors_;
  ChunkedArray<CompactList<Item>> items_;  ///< constraints on the node's objects
  ChunkedArray<std::uint32_t> rank_;       ///< topological position, lower first
  ChunkedArray<std::uint8_t> queued_;
  /// 1 when the node's successor list was compacted (sorted, no duplicates,
  /// representatives only) and has not changed since.
  ChunkedArray<std::uint8_t> compacted_;
  /// @}

  /// Min-heap of (rank << 32 | node).
  std::vector<std::uint64_t> worklist_;
  /// (site << 32 | function) pairs already given to the handler.
  PairSet reported_;
  /// Widen targets by the object whose cells they hold: a field of it made
  /// later (while solving) joins them. Looked up only, never walked.
  std::unordered_map<NodeId, std::vector<NodeId>> widenedBy_;
  PairSet widened_;  ///< (object, target) pairs in widenedBy_

  std::size_t constraintCursor_ = 0;
  std::size_t callSiteCursor_ = 0;
  std::uint32_t nextRank_ = 0;
  std::size_t edgesAtLastPass_ = 0;
  std::size_t edgesSinceLastPass_ = 0;
  std::size_t workSinceLastPass_ = 0;
  SolverStatistics stats_;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_SOLVER_CONSTRAINTSOLVER_HPP
