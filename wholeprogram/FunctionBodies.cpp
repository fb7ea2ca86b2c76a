// FunctionBodies.cpp - which nodes of a translated function body are its own.
#include "wholeprogram/FunctionBodies.hpp"

#include <algorithm>
#include <map>

namespace VantorAnalysis {

// Works out which nodes belong to each recorded function body and answers lookups in the resulting
// list. OwnedBodies marks the shared nodes first, then builds each body's list from its node range
// and its function's nodes, adds fields by their root object, sorts, and counts the constraints
// that touch the list. Owns and IndexOf search by bisection, so they depend on that sort.
bool OwnedBody::Owns(NodeId node) const { return IndexOf(node) != own.size(); }

// With `own` = {3, 7, 9}, node 7 gives 1, while 8 gives 3, the size, because lower_bound stops at
// 9.
std::size_t OwnedBody::IndexOf(NodeId node) const {
  const auto found = std::lower_bound(own.begin(), own.end(), node);
  return found != own.end() && *found == node ? static_cast<std::size_t>(found - own.begin())
                                              : own.size();
}

namespace {

void AddFunctionNodes(const FunctionNodes& function, std::vector<NodeId>& out) {
  for (NodeId node : {function.result, function.varargs, function.self})
    if (node != kNoNode) out.push_back(node);
  out.insert(out.end(), function.parameters.begin(), function.parameters.end());
}

}  // namespace

std::vector<OwnedBody> OwnedBodies(const ProgramFacts& facts, const ConstraintGraph& graph,
                                   const MemoryModel& memory) {
  // Nodes every body may name: globals and the nodes of each function, which
  // calls bind. A function's own nodes are added back to its body below.
  std::vector<char> shared(graph.NodeCount(), 0);
  for (const auto& [key, node] : memory.Globals())
    if (node < shared.size()) shared[node] = 1;
  for (const FunctionNodes& function : facts.functions) {
    std::vector<NodeId> nodes{function.object};
    AddFunctionNodes(function, nodes);
    for (NodeId node : nodes)
      if (node < shared.size()) shared[node] = 1;
  }
  const NodeId world = memory.WorldIfMade();
  std::map<std::string, std::size_t> definitions;
  for (const FunctionBody& body : facts.bodies) ++definitions[body.key];

  std::vector<OwnedBody> out;
  out.reserve(facts.bodies.size());
  std::vector<char> own(graph.NodeCount(), 0);
  for (std::size_t b = 0; b < facts.bodies.size(); ++b) {
    const FunctionBody& body = facts.bodies[b];
    OwnedBody owned;
    owned.body = b;
    owned.function = facts.functionIndex.at(body.key);
    // When two bodies have the same key, neither is copyable. The range is half open, so a world
    // at nodesEnd does not count.
    owned.copyable = definitions[body.key] == 1 &&
                     !(world != kNoNode && world >= body.nodesBegin && world < body.nodesEnd);
    std::vector<NodeId> functionNodes;
    AddFunctionNodes(facts.functions[owned.function], functionNodes);
    // Only nodes outside the range are added here; the loop below picks up those inside it, so
    // none is listed twice.
    for (NodeId node : functionNodes)
      if (node < body.nodesBegin || node >= body.nodesEnd) owned.own.push_back(node);
    for (NodeId node = body.nodesBegin; node < body.nodesEnd; ++node) {
      const ObjectKind kind = graph.Kind(node);
      if (kind == ObjectKind::Function || kind == ObjectKind::String || kind == ObjectKind::Field)
        continue;
      if (shared[node] != 0 &&
          std::find(functionNodes.begin(), functionNodes.end(), node) == functionNodes.end())
        continue;
      owned.own.push_back(node);
    }
    // The marks must be set before the field pass, which looks up each field's root in them.
    for (NodeId node : owned.own) own[node] = 1;
    // A field is the body's own when the object it belongs to is.
    for (NodeId node = body.nodesBegin; node < body.nodesEnd; ++node)
      if (graph.Kind(node) == ObjectKind::Field && own[graph.Root(node)] != 0) {
        owned.own.push_back(node);
        // Marking the field as well lets the constraint count below see constraints that name only
        // a field.
        own[node] = 1;
      }
    std::sort(owned.own.begin(), owned.own.end());
    const std::vector<Constraint>& constraints = graph.Constraints();
    for (std::size_t c = body.constraintsBegin; c < body.constraintsEnd; ++c)
      if (own[constraints[c].dst] != 0 || own[constraints[c].src] != 0) ++owned.ownConstraints;
    // `own` is reused for the next body, so exactly the marks set for this one are cleared.
    for (NodeId node : owned.own) own[node] = 0;
    out.push_back(std::move(owned));
  }
  return out;
}

}  // namespace VantorAnalysis
