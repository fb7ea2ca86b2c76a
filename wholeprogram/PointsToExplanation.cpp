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
  return field == kNoField ? object : graph.FindFieldNode(object, field);
}

/// True when the cells of a Widen from an object of `source`'s set may be
/// `object`: the same outermost object.
bool AroundEachOther(const ConstraintGraph& graph, NodeId a, NodeId b) {
  return graph.Root(a) == graph.Root(b);
}

}  // namespace

std::vector<ExplanationStep> ExplainPointsTo(const WholeProgramAnalysis& analysis,
                                             NodeId pointer, NodeId object) {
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
          NodeId base = kNoNode;
          analysis.PointsTo(c.src).ForEach([&](NodeId target) {
            if (base == kNoNode && CellOf(graph, target, c.field) == object) base = target;
          });
          if (base != kNoNode)
            origin.emplace(c.dst, ExplanationStep{How::FieldAddress, c.src, c.dst, base});
        }
        break;
      case ConstraintKind::Widen:
        if (holds(c.dst)) {
          NodeId near = kNoNode;
          analysis.PointsTo(c.src).ForEach([&](NodeId target) {
            if (near == kNoNode && AroundEachOther(graph, target, object)) near = target;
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
  const auto name = [&](NodeId node) {
    std::string text = objects.Name(node);
    const std::string& file = objects.File(node);
    if (!file.empty()) text += " (" + file + ':' + std::to_string(objects.Line(node)) + ')';
    return text;
  };
  if (!steps.empty() && steps.front().how != How::AddressOf &&
      steps.front().how != How::FieldAddress && steps.front().how != How::Widen)
    out << "  (how " << name(steps.front().from)
        << " got it is not in the constraints: the external world, or a library's effect)\n";
  for (const ExplanationStep& step : steps) {
    switch (step.how) {
      case How::AddressOf:
        out << "  &" << name(step.from) << " -> " << name(step.to) << ": address taken\n";
        break;
      case How::FieldAddress:
        out << "  " << name(step.from) << " -> " << name(step.to) << ": address of a field of "
            << name(step.through) << ", which " << name(step.from) << " points to\n";
        break;
      case How::Widen:
        out << "  " << name(step.from) << " -> " << name(step.to)
            << ": moved by an unknown offset, or taken whole, from " << name(step.through)
            << '\n';
        break;
      case How::Copy:
        out << "  " << name(step.from) << " -> " << name(step.to) << ": copy\n";
        break;
      case How::Load:
        out << "  " << name(step.from) << " -> " << name(step.to) << ": load through "
            << name(step.through) << '\n';
        break;
      case How::Store:
        out << "  " << name(step.from) << " -> " << name(step.to) << ": store through "
            << name(step.through) << '\n';
        break;
    }
  }
}

}  // namespace VantorAnalysis
