// PointsToExplanation.cpp - why a pointer's set holds an object.
#include "wholeprogram/PointsToExplanation.hpp"

#include <deque>
#include <ostream>
#include <string>
#include <unordered_map>

#include "wholeprogram/WholeProgramAnalysis.hpp"

namespace VantorAnalysis {
namespace {

using How = ExplanationStep::How;

/// The cell a load or store of `field` through a pointer to `object` reaches,
/// as the solver found it; kNoNode when it made none.
NodeId CellOf(const ConstraintGraph& graph, NodeId object, FieldId field) {
  if (graph.HoldsNoPointers(object)) return kNoNode;
  return field == kNoField ? object : graph.FindFieldNode(object, field);
}

/// The first object of `set` that `test` accepts; kNoNode for none.
template <typename Test>
NodeId FirstTarget(const PointsToSet& set, Test test) {
  NodeId found = kNoNode;
  set.ForEach([&](NodeId target) {
    if (found == kNoNode && test(target)) found = target;
  });
  return found;
}

}  // namespace

std::vector<ExplanationStep> ExplainPointsTo(const WholeProgramAnalysis& analysis, NodeId pointer,
                                             NodeId object) {
  const ConstraintGraph& graph = analysis.Graph();
  const auto holds = [&](NodeId node) {
    return node < graph.NodeCount() && analysis.PointsTo(node).Contains(object);
  };
  if (!holds(pointer)) return {};

  // Every way a node that holds the object got it, as the step into it.
  std::unordered_map<NodeId, std::vector<ExplanationStep>> into;
  std::unordered_map<NodeId, ExplanationStep> origin;
  for (const Constraint& c : graph.Constraints()) {
    switch (c.kind) {
      case ConstraintKind::AddressOf:
        if (c.src == object) origin.emplace(c.dst, ExplanationStep{How::AddressOf, c.src, c.dst});
        break;
      case ConstraintKind::FieldAddress:
        // The field's cell is the object itself where the target has no
        // fields of its own (a collapsed record, a function).
        if (holds(c.dst)) {
          const NodeId base = FirstTarget(analysis.PointsTo(c.src), [&](NodeId target) {
            return graph.FindFieldNode(target, c.field) == object;
          });
          if (base != kNoNode)
            origin.emplace(c.dst, ExplanationStep{How::FieldAddress, c.src, c.dst, base});
        }
        break;
      case ConstraintKind::Widen:
        // The cells of a widening are those of the object's outermost one.
        if (holds(c.dst)) {
          const NodeId near = FirstTarget(analysis.PointsTo(c.src), [&](NodeId target) {
            return graph.Root(target) == graph.Root(object);
          });
          if (near != kNoNode)
            origin.emplace(c.dst, ExplanationStep{How::Widen, c.src, c.dst, near});
        }
        break;
      case ConstraintKind::Copy:
        if (holds(c.dst) && holds(c.src))
          into[c.dst].push_back(ExplanationStep{How::Copy, c.src, c.dst});
        break;
      case ConstraintKind::Load:
        if (holds(c.dst))
          analysis.PointsTo(c.src).ForEach([&](NodeId target) {
            const NodeId cell = CellOf(graph, target, c.field);
            if (cell != kNoNode && cell != c.dst && holds(cell))
              into[c.dst].push_back(ExplanationStep{How::Load, cell, c.dst, c.src});
          });
        break;
      case ConstraintKind::Store:
        if (holds(c.src))
          analysis.PointsTo(c.dst).ForEach([&](NodeId target) {
            const NodeId cell = CellOf(graph, target, c.field);
            if (cell != kNoNode && cell != c.src && holds(cell))
              into[cell].push_back(ExplanationStep{How::Store, c.src, cell, c.dst});
          });
        break;
    }
  }

  // Breadth first from the pointer back to a node where the address is
  // taken: the first one found ends the shortest chain.
  std::unordered_map<NodeId, ExplanationStep> reachedBy;  // the step out of each node
  std::deque<NodeId> queue{pointer};
  reachedBy.emplace(pointer, ExplanationStep{How::Copy, kNoNode, kNoNode});
  NodeId start = kNoNode;
  NodeId farthest = pointer;
  while (!queue.empty() && start == kNoNode) {
    const NodeId node = queue.front();
    queue.pop_front();
    farthest = node;
    if (origin.count(node) != 0) {
      start = node;
      break;
    }
    const auto found = into.find(node);
    if (found == into.end()) continue;
    for (const ExplanationStep& step : found->second)
      if (reachedBy.emplace(step.from, step).second) queue.push_back(step.from);
  }

  std::vector<ExplanationStep> steps;
  const NodeId first = start != kNoNode ? start : farthest;
  if (start != kNoNode) steps.push_back(origin.at(start));
  for (NodeId node = first; node != pointer;) {
    const ExplanationStep& step = reachedBy.at(node);
    steps.push_back(step);
    node = step.to;
  }
  return steps;
}

void WriteExplanation(const WholeProgramAnalysis& analysis,
                      const std::vector<ExplanationStep>& steps, std::ostream& out) {
  const ObjectTable& objects = analysis.Objects();
  const ConstraintGraph& graph = analysis.Graph();
  const auto name = [&](NodeId node) {
    std::string text = objects.Name(node);
    const std::string& file = objects.File(node);
    if (!file.empty()) text += " (" + file + ':' + std::to_string(objects.Line(node)) + ')';
    return text;
  };
  if (steps.empty()) return;
  const How first = steps.front().how;
  if (!StartsAChain(first))
    out << "  (how " << name(steps.front().from)
        << " got it is not in the constraints: the external world, or a library's effect)\n";
  // Values with no name of their own (a call's result, a subexpression) are
  // passed through: each line goes from one named node to the next, with
  // what happened on the way.
  std::string from =
      first == How::AddressOf ? "&" + name(steps.front().from) : name(steps.front().from);
  std::string how;
  for (const ExplanationStep& step : steps) {
    std::string what;
    switch (step.how) {
      case How::AddressOf:
        what = "address taken";
        break;
      case How::FieldAddress:
        what = "address of a field of " + name(step.through);
        break;
      case How::Widen:
        what = "moved by an unknown offset, or taken whole, from " + name(step.through);
        break;
      case How::Copy:
        break;
      case How::Load:
        what = "load through " + name(step.through);
        break;
      case How::Store:
        what = "store through " + name(step.through);
        break;
    }
    if (!what.empty()) how += (how.empty() ? "" : ", then ") + what;
    if (graph.Kind(step.to) == ObjectKind::Temporary) continue;
    out << "  " << from << " -> " << name(step.to) << ": " << (how.empty() ? "copy" : how) << '\n';
    from = name(step.to);
    how.clear();
  }
}

}  // namespace VantorAnalysis
