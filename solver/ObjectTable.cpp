// ObjectTable.cpp - names, files and lines of the nodes of a constraint graph.
#include "solver/ObjectTable.hpp"

#include <utility>

namespace VantorAnalysis {

// Ties names and source places to graph node ids: adding an object creates its node and fills the
// entry at that id, while lookups follow a field node's bases back to the object holding the
// entry.
static const std::string kEmpty;

NodeId ObjectTable::AddObject(ObjectKind kind, std::string name, std::string file, int line) {
  const NodeId node = graph_.AddNode(kind);
  // Nodes made directly in the graph leave gaps in the ids: with 3 entries and node 5, this grows
  // to 6 and slots 3 and 4 stay unknown.
  if (entries_.size() <= node) entries_.resize(node + 1);
  entries_[node] = Entry{std::move(name), std::move(file), line, true};
  return node;
}

FieldId ObjectTable::InternField(std::string_view name) {
  const auto [it, inserted] =
      fieldIds_.try_emplace(std::string(name), static_cast<FieldId>(fieldNames_.size()));
  // Pushing only on insertion keeps each id equal to its name's position in fieldNames_.
  if (inserted) fieldNames_.push_back(it->first);
  return it->second;
}

const std::string& ObjectTable::FieldName(FieldId field) const {
  // The reference points into fieldNames_, so interning another name may invalidate it.
  return field < fieldNames_.size() ? fieldNames_[field] : kEmpty;
}

NodeId ObjectTable::Field(NodeId base, std::string_view field) {
  return graph_.FieldNode(base, InternField(field));
}

NodeId ObjectTable::Root(NodeId node) const {
  while (graph_.FieldBase(node) != kNoNode) node = graph_.FieldBase(node);
  return node;
}

const ObjectTable::Entry* ObjectTable::Find(NodeId node) const {
  return node < entries_.size() && entries_[node].known ? &entries_[node] : nullptr;
}

std::string ObjectTable::Name(NodeId node) const {
  const NodeId base = graph_.FieldBase(node);
  // Recursion names the base first: "s", then "s.f", then "s.f.g".
  if (base != kNoNode) return Name(base) + "." + FieldName(graph_.FieldOf(node));
  if (const Entry* entry = Find(node)) return entry->name;
  return "#" + std::to_string(node);
}

const std::string& ObjectTable::File(NodeId node) const {
  const Entry* entry = Find(Root(node));
  return entry != nullptr ? entry->file : kEmpty;
}

int ObjectTable::Line(NodeId node) const {
  const Entry* entry = Find(Root(node));
  return entry != nullptr ? entry->line : 0;
}

}  // namespace VantorAnalysis
