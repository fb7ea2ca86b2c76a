// ConstraintGraph.cpp - the nodes and inclusion constraints of a points-to problem.
#include "analysis/ConstraintGraph.hpp"

#include <cassert>

namespace VantorAnalysis {

// Records a points-to problem as nodes, constraints and indirect calls, where a node or call site
// id is its position in its list. Field nodes are made on demand: FieldNode asks FindFieldNode
// first, so a base and field pair keeps one node. Constraints go through Append, which expects
// both nodes to exist and stores repeats again.
NodeId ConstraintGraph::AddNode(ObjectKind kind) {
  assert(nodes_.size() < kNoNode && "node ids exhausted");
  nodes_.push_back(Node{kind, 0, kNoNode, kNoField, kNoNode, kNoNode});
  return static_cast<NodeId>(nodes_.size() - 1);
}

NodeId ConstraintGraph::FieldNode(NodeId base, FieldId field) {
  assert(base < nodes_.size() && "field of an unknown node");
  assert(field != kNoField && "kNoField names no field");
  const NodeId found = FindFieldNode(base, field);
  if (found != kNoNode) return found;
  const NodeId node = AddNode(ObjectKind::Field);
  Node& made = nodes_[node];
  made.depth = static_cast<std::uint8_t>(nodes_[base].depth + 1);
  made.base = base;
  made.field = field;
  // The new node goes to the front of the base's list. Its link must be set before the head
  // changes, or it would point at itself and a search for an absent field would never end.
  made.nextField = nodes_[base].firstField;
  nodes_[base].firstField = node;
  return node;
}

NodeId ConstraintGraph::FindFieldNode(NodeId base, FieldId field) const {
  assert(base < nodes_.size() && "field of an unknown node");
  // At the depth limit a node stands for its own fields: with a limit of 2, any field of a depth 2
  // node is that node, so nesting cannot add nodes forever.
  if (nodes_[base].depth >= maxFieldDepth_) return base;
  for (NodeId node = nodes_[base].firstField; node != kNoNode; node = nodes_[node].nextField) {
    if (nodes_[node].field == field) return node;
  }
  return kNoNode;
}

void ConstraintGraph::Append(ConstraintKind kind, NodeId dst, NodeId src, FieldId field) {
  assert(dst < nodes_.size() && src < nodes_.size() && "constraint on an unknown node");
  // Grown by half rather than doubled: at ten million constraints doubling
  // leaves up to half the array unused for the rest of the run.
  if (constraints_.size() == constraints_.capacity()) {
    // The constant gives an empty array its first room; capacities requested run 64, 160, 304 when
    // each is met exactly.
    constraints_.reserve(constraints_.capacity() + constraints_.capacity() / 2 + 64);
  }
  constraints_.push_back(Constraint{kind, dst, src, field});
}

void ConstraintGraph::AddAddressOf(NodeId pointer, NodeId object) {
  Append(ConstraintKind::AddressOf, pointer, object, kNoField);
}

void ConstraintGraph::AddCopy(NodeId dst, NodeId src) {
  Append(ConstraintKind::Copy, dst, src, kNoField);
}

void ConstraintGraph::AddLoad(NodeId dst, NodeId src, FieldId field) {
  Append(ConstraintKind::Load, dst, src, field);
}

void ConstraintGraph::AddStore(NodeId dst, NodeId src, FieldId field) {
  Append(ConstraintKind::Store, dst, src, field);
}

void ConstraintGraph::AddFieldAddress(NodeId dst, NodeId src, FieldId field) {
  assert(field != kNoField && "a field address needs a field");
  Append(ConstraintKind::FieldAddress, dst, src, field);
}

CallSiteId ConstraintGraph::AddIndirectCall(NodeId callee) {
  assert(callee < nodes_.size() && "call through an unknown node");
  // A repeated callee gets a new id, one per call.
  callSites_.push_back(callee);
  return static_cast<CallSiteId>(callSites_.size() - 1);
}

}  // namespace VantorAnalysis
