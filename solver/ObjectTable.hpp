// ObjectTable.hpp - names, files and lines of the nodes of a constraint graph.
//
// The reporting side of the solver's nodes: the collector adds each abstract
// object here, which makes its node in the graph and remembers its kind, name,
// file and line; field names are interned to the FieldIds the graph uses.
// Field nodes, which the solver makes while solving, need no entry: their
// names are composed from their base ("s.f", "heap@a.c:12.next.prev") and
// they report their root object's file and line. Part of the analysis layer's
// solver library. The table owns its strings and borrows the graph, which
// must outlive it.
#ifndef VANTOR_SOLVER_OBJECTTABLE_HPP
#define VANTOR_SOLVER_OBJECTTABLE_HPP

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "solver/ConstraintGraph.hpp"

namespace VantorAnalysis {

/// Reporting data for the nodes of one ConstraintGraph.
class ObjectTable {
 public:
  explicit ObjectTable(ConstraintGraph& graph) : graph_(graph) {}

  /// Makes a node of `kind` in the graph and records its name and place.
  NodeId AddObject(ObjectKind kind, std::string name, std::string file = {}, int line = 0);
  /// The id of a field name; the same name always gets the same id.
  FieldId InternField(std::string_view name);
  /// The name of an interned field; "" for an id that was never handed out.
  const std::string& FieldName(FieldId field) const;
  /// The node of base.field, made on first use (ConstraintGraph::FieldNode).
  NodeId Field(NodeId base, std::string_view field);

  /// The node's name: as added, composed with '.' for field nodes, and
  /// "#<id>" for a node made in the graph directly (a temporary, say).
  std::string Name(NodeId node) const;
  /// The file and line of the node, or of the root object of a field node;
  /// empty and 0 for a node the table never saw.
  const std::string& File(NodeId node) const;
  int Line(NodeId node) const;
  ObjectKind Kind(NodeId node) const { return graph_.Kind(node); }

 private:
  struct Entry {
    std::string name;
    std::string file;
    int line = 0;
    bool known = false;
  };

  NodeId Root(NodeId node) const;
  const Entry* Find(NodeId node) const;

  ConstraintGraph& graph_;
  std::vector<Entry> entries_;  ///< indexed by node id; fields and temporaries stay unknown
  std::vector<std::string> fieldNames_;
  std::unordered_map<std::string, FieldId> fieldIds_;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_SOLVER_OBJECTTABLE_HPP
