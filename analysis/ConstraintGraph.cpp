// ConstraintGraph.cpp - the nodes and inclusion constraints of a points-to problem.
#include "analysis/ConstraintGraph.hpp"

#include <cassert>

namespace VantorAnalysis {

NodeId ConstraintGraph::AddNode(ObjectKind kind) {
  assert(nodes_.size() < kNoNode && "node ids exhausted");
  nodes_.push_back(Node{kind, 0, kNoNode, kNoField});
  return static_cast<NodeId>(nodes_.size() - 1);
}

NodeId ConstraintGraph::FieldNode(NodeId base, FieldId field) {
  assert(base < nodes_.size() && "field of an unknown node");
  assert(field != kNoField && "kNoField names no field");
  if (nodes_[base].depth >= maxFieldDepth_) return base;
  const auto [it, inserted] = fields_.try_emplace(FieldKey(base, field), kNoNode);
  if (!inserted) return it->second;
  const std::uint8_t depth = static_cast<std::uint8_t>(nodes_[base].depth + 1);
  const NodeId node = AddNode(ObjectKind::Field);
  nodes_[node].depth = depth;
  nodes_[node].base = base;
  nodes_[node].field = field;
  it->second = node;
  return node;
}

NodeId ConstraintGraph::FindFieldNode(NodeId base, FieldId field) const {
  if (base < nodes_.size() && nodes_[base].depth >= maxFieldDepth_) return base;
  const auto it = fields_.find(FieldKey(base, field));
  return it == fields_.end() ? kNoNode : it->second;
}

void ConstraintGraph::Append(ConstraintKind kind, NodeId dst, NodeId src, FieldId field) {
  assert(dst < nodes_.size() && src < nodes_.size() && "constraint on an unknown node");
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
  callSites_.push_back(callee);
  return static_cast<CallSiteId>(callSites_.size() - 1);
}

}  // namespace VantorAnalysis
