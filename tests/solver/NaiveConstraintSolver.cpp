// NaiveConstraintSolver.cpp - the reference the constraint solver's tests compare against.
#include "NaiveConstraintSolver.hpp"

namespace VantorAnalysis {

std::vector<NodeId> NaiveConstraintSolver::PointsTo(NodeId node) const {
  std::vector<NodeId> ids;
  if (node >= sets_.size()) return ids;
  for (std::size_t id = 0; id < sets_[node].size() * 64; ++id) {
    if ((sets_[node][id / 64] >> (id % 64) & 1u) != 0) ids.push_back(static_cast<NodeId>(id));
  }
  return ids;
}

void NaiveConstraintSolver::Grow() {
  const std::size_t words = (graph_.NodeCount() + 63) / 64;
  sets_.resize(graph_.NodeCount());
  for (Bits& bits : sets_) bits.resize(words, 0);
}

bool NaiveConstraintSolver::Insert(NodeId dst, NodeId object) {
  Grow();
  std::uint64_t& word = sets_[dst][object / 64];
  const std::uint64_t bit = std::uint64_t{1} << (object % 64);
  if ((word & bit) != 0) return false;
  word |= bit;
  return true;
}

bool NaiveConstraintSolver::Include(NodeId dst, NodeId src) {
  Grow();
  bool changed = false;
  for (std::size_t i = 0; i < sets_[dst].size(); ++i) {
    const std::uint64_t merged = sets_[dst][i] | sets_[src][i];
    changed |= merged != sets_[dst][i];
    sets_[dst][i] = merged;
  }
  return changed;
}

void NaiveConstraintSolver::Solve() {
  bool changed = true;
  while (changed) {
    changed = false;
    Grow();
    // Copies, not references: field nodes and the handler grow the graph.
    for (std::size_t i = 0; i < graph_.Constraints().size(); ++i) {
      const Constraint c = graph_.Constraints()[i];
      auto target = [&](NodeId object) {
        return c.field == kNoField ? object : graph_.FieldNode(object, c.field);
      };
      switch (c.kind) {
        case ConstraintKind::AddressOf:
          changed |= Insert(c.dst, c.src);
          break;
        case ConstraintKind::Copy:
          changed |= Include(c.dst, c.src);
          break;
        case ConstraintKind::Load:
          for (NodeId object : Members(c.src))
            if (!graph_.HoldsNoPointers(object)) changed |= Include(c.dst, target(object));
          break;
        case ConstraintKind::Store:
          for (NodeId object : Members(c.dst))
            if (!graph_.HoldsNoPointers(object)) changed |= Include(target(object), c.src);
          break;
        case ConstraintKind::FieldAddress:
          for (NodeId object : Members(c.src)) {
            changed |= Insert(c.dst, graph_.FieldNode(object, c.field));
          }
          break;
        case ConstraintKind::Widen:
          for (NodeId object : Members(c.src)) {
            if (c.field == kUnknownOffset && !graph_.OffsetLeavesField(object)) {
              changed |= Insert(c.dst, object);
              continue;
            }
            const NodeId whole = c.field == kUnknownOffset ? graph_.Root(object) : object;
            graph_.TakeWhole(whole);
            if (graph_.IsFieldless(whole)) {
              changed |= Insert(c.dst, whole);
              continue;
            }
            graph_.MakeDeclaredFields(whole);
            Grow();
            std::vector<NodeId> cells{whole};
            graph_.FieldsBelow(whole, cells);
            for (NodeId cell : cells) changed |= Insert(c.dst, cell);
          }
          break;
      }
    }
    for (CallSiteId site = 0; site < graph_.CallSites().size(); ++site) {
      for (NodeId object : Members(graph_.CallSites()[site])) {
        if (graph_.Kind(object) != ObjectKind::Function) continue;
        if (!reported_.insert({site, object}).second) continue;
        changed = true;
        if (handler_) handler_(graph_, site, object);
      }
    }
  }
  Grow();
}

}  // namespace VantorAnalysis
