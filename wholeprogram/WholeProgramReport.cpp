// WholeProgramReport.cpp - the outputs of the whole-program analysis.
#include "wholeprogram/WholeProgramReport.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <tuple>
#include <unordered_map>

#include "model/JsonText.hpp"

namespace VantorAnalysis {
namespace {

// Turns a solved analysis into text, GraphViz and JSON, and answers name queries and alias
// assertions. ReportedPointers is the hub: it folds per-call-site copies into their originals and
// returns one sorted list, which the points-to writers and FindPointer consume. The call graph
// writers read CallGraph directly, and WriteJson combines both sources. The analysis is taken by
// const reference, so Solve must have run before points-to sets, edges or aliases are read. Node
// ids index the name and rank tables, which therefore cover temporaries too.
const char* KindName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Variable:
      return "variable";
    case ObjectKind::Heap:
      return "heap";
    case ObjectKind::Function:
      return "function";
    case ObjectKind::String:
      return "string";
    case ObjectKind::Field:
      return "field";
    case ObjectKind::Varargs:
      return "varargs";
    case ObjectKind::Temporary:
      return "temporary";
  }
  // Reached only by a value without a case above, so the JSON still gets a non-null kind.
  return "object";
}

/// The root object of a field node.
NodeId RootOf(const ConstraintGraph& graph, NodeId node) {
  // The bound ends the climb after 512 steps even if the base chain were a cycle; the node
  // returned may then still be a field.
  for (int guard = 0; guard < 512 && graph.Kind(node) == ObjectKind::Field; ++guard)
    node = graph.FieldBase(node);
  return node;
}

// Quotes a name as a DOT identifier, putting a backslash before quotes and backslashes: a"b
// becomes "a\"b". Other characters pass through as they are.
std::string DotId(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

/// Every node's name, composed once for a whole report.
std::vector<std::string> AllNames(const WholeProgramAnalysis& analysis) {
  const ConstraintGraph& graph = analysis.Graph();
  // Sized by node count so that a node id is the index; temporaries keep an empty string.
  std::vector<std::string> names(graph.NodeCount());
  for (NodeId node = 0; node < graph.NodeCount(); ++node)
    if (graph.Kind(node) != ObjectKind::Temporary) names[node] = analysis.Objects().Name(node);
  return names;
}

// Lets a reader of the JSON tell "no file" or "no function" from a name: empty text becomes a bare
// null, anything else a quoted string.
std::string JsonNullable(const std::string& text) {
  return text.empty() ? std::string("null") : JsonString(text);
}

}  // namespace

// Works in two passes and a clean-up: declared pointers first, which are listed even with no
// targets, then other nodes that hold something, and last the sorting of targets and entries.
// Copies add their targets to the entry of the node they are reported as.
std::vector<ReportedPointer> ReportedPointers(const WholeProgramAnalysis& analysis) {
  const ObjectTable& objects = analysis.Objects();
  const ConstraintGraph& graph = analysis.Graph();
  const ProgramFacts& facts = analysis.Facts();
  // A function copied per call site reports each of its pointers once, with
  // what all its copies hold; copies of its locals stand for the originals
  // among the targets too.
  const CallContexts& contexts = analysis.Contexts();
  std::vector<ReportedPointer> out;
  // Maps a reported node to its index in `out`. Indices survive the vector's growth, where
  // references would not; they go stale at the final sort, after which the map is not used.
  std::unordered_map<NodeId, std::size_t> entryOf;
  // Targets are sorted by name: each name is composed once, and each
  // object's place in that order is a number.
  std::vector<NodeId> order;
  for (NodeId node = 0; node < graph.NodeCount(); ++node)
    if (graph.Kind(node) != ObjectKind::Temporary) order.push_back(node);
  {
    std::vector<std::string> names(graph.NodeCount());
    for (NodeId node : order) names[node] = objects.Name(node);
    // Stable, so nodes with equal names stay in id order and get distinct, repeatable ranks.
    std::stable_sort(order.begin(), order.end(),
                     [&](NodeId a, NodeId b) { return names[a] < names[b]; });
  }
  // Temporaries keep rank 0, which they share with the first named node; the target sort below
  // therefore needs the id as a tie-break.
  std::vector<std::uint32_t> rank(graph.NodeCount(), 0);
  for (std::uint32_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
  // Only appends, so a target that several copies hold, or whose copies fold into one original,
  // can appear repeatedly until the clean-up loop.
  auto addTargets = [&](std::size_t entry, NodeId holder) {
    for (NodeId target : analysis.PointsTo(holder).ToVector())
      out[entry].targets.push_back(contexts.ReportedAs(target));
  };
  for (const PointerEntry& entry : facts.pointers) {
    // A node listed more than once in the facts keeps the name and place of its first entry.
    if (!entryOf.emplace(entry.node, out.size()).second) continue;
    out.push_back({entry.node, entry.name, entry.function, entry.file, entry.line, {}});
    addTargets(out.size() - 1, entry.node);
  }
  // Objects that hold addresses without a declaration saying so: fields,
  // heap objects, parameters of functions without a body, globals of
  // headers the analysis did not read.
  std::map<std::tuple<std::string, std::string, int>, std::size_t> copiedWithoutOriginal;
  for (NodeId node = 0; node < graph.NodeCount(); ++node) {
    const ObjectKind kind = graph.Kind(node);
    if (kind == ObjectKind::Temporary || kind == ObjectKind::Function) continue;
    const NodeId reported = contexts.ReportedAs(node);
    const auto listed = entryOf.find(reported);
    if (listed != entryOf.end()) {
      // Only a copy adds to an existing entry here; a declared pointer's own set already went in
      // during the first pass.
      if (reported != node) addTargets(listed->second, node);
      continue;
    }
    // Unlike declared pointers, these nodes are left out when they hold nothing.
    if (analysis.PointsTo(node).Empty()) continue;
    // A field only copies have: one entry for all of them.
    if (contexts.IsCopy(reported)) {
      const auto key = std::make_tuple(objects.Name(node), objects.File(node), objects.Line(node));
      // Stores the index that the push_back below will fill, so nothing may be appended to `out`
      // in between. With two such copies of one name, file and line, the first makes the entry and
      // the second only adds its targets.
      const auto [found, inserted] = copiedWithoutOriginal.try_emplace(key, out.size());
      if (!inserted) {
        addTargets(found->second, node);
        continue;
      }
    }
    entryOf.emplace(reported, out.size());
    // Owners are looked up by root object, so a field of a local is reported under the function
    // that owns the whole variable. Without an owner the function stays empty.
    const NodeId root = RootOf(graph, reported);
    const auto owner = facts.ownerFunction.find(root);
    out.push_back({reported,
                   objects.Name(reported),
                   owner != facts.ownerFunction.end() ? owner->second : std::string(),
                   objects.File(reported),
                   objects.Line(reported),
                   {}});
    // Reads the set of `node`, not of `reported`: when a copy leads here, its set is the one just
    // found non-empty.
    addTargets(out.size() - 1, node);
  }
  for (ReportedPointer& pointer : out) {
    std::vector<NodeId>& targets = pointer.targets;
    // Rank order is name order without comparing strings again. The id tie-break puts equal ids
    // side by side, which the erase below relies on.
    std::sort(targets.begin(), targets.end(),
              [&](NodeId a, NodeId b) { return rank[a] != rank[b] ? rank[a] < rank[b] : a < b; });
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  }
  // The node id comes last, so entries alike in name, file and line still have a fixed order and
  // the output is repeatable.
  std::sort(out.begin(), out.end(), [](const ReportedPointer& a, const ReportedPointer& b) {
    return std::tie(a.name, a.file, a.line, a.node) < std::tie(b.name, b.file, b.line, b.node);
  });
  return out;
}

// A line reads `p in f at a.c:3 -> x, y`; the function and the place are each dropped when empty,
// and a pointer without targets ends in `(nothing)`.
void WriteText(const WholeProgramAnalysis& analysis, std::ostream& out) {
  const std::vector<std::string> names = AllNames(analysis);
  for (const ReportedPointer& pointer : ReportedPointers(analysis)) {
    out << pointer.name;
    if (!pointer.function.empty()) out << " in " << pointer.function;
    if (!pointer.file.empty()) out << " at " << pointer.file << ':' << pointer.line;
    out << " ->";
    if (pointer.targets.empty()) out << " (nothing)";
    for (std::size_t i = 0; i < pointer.targets.size(); ++i)
      out << (i == 0 ? " " : ", ") << names[pointer.targets[i]];
    out << '\n';
  }
  const std::set<std::string>& assumed = analysis.AssumedFunctions();
  if (!assumed.empty()) {
    out << "assumed to return an object of their own:";
    bool first = true;
    for (const std::string& name : assumed) {
      out << (first ? " " : ", ") << name;
      first = false;
    }
    out << '\n';
  }
  out.flush();
}

// Vertices are identified by name alone, so distinct pointers or objects with the same name merge
// into one vertex.
void WriteGraphViz(const WholeProgramAnalysis& analysis, std::ostream& out) {
  const std::vector<std::string> names = AllNames(analysis);
  out << "digraph points_to {\n";
  for (const ReportedPointer& pointer : ReportedPointers(analysis)) {
    // Without an edge the pointer would not appear in the graph, so it gets a statement of its
    // own.
    if (pointer.targets.empty()) out << "  " << DotId(pointer.name) << ";\n";
    for (NodeId target : pointer.targets)
      out << "  " << DotId(pointer.name) << " -> " << DotId(names[target]) << ";\n";
  }
  out << "}\n";
  out.flush();
}

void WriteJson(const WholeProgramAnalysis& analysis, bool callGraph, std::ostream& out) {
  const ObjectTable& objects = analysis.Objects();
  const std::vector<ReportedPointer> pointers = ReportedPointers(analysis);
  // Targets are written as ids, so each id used must be described under "objects". The set lists
  // every one once, in ascending order, whether it came in as pointer, target or both.
  std::set<NodeId> mentioned;
  for (const ReportedPointer& pointer : pointers) {
    mentioned.insert(pointer.node);
    mentioned.insert(pointer.targets.begin(), pointer.targets.end());
  }
  out << "{\n  \"analysis\": \"whole-program\",\n  \"pointers\": [";
  for (std::size_t i = 0; i < pointers.size(); ++i) {
    const ReportedPointer& p = pointers[i];
    out << (i == 0 ? "\n" : ",\n") << "    {\"name\": " << JsonString(p.name)
        << ", \"function\": " << JsonNullable(p.function) << ", \"file\": " << JsonNullable(p.file)
        << ", \"line\": " << p.line << ", \"object\": " << p.node << ", \"targets\": [";
    for (std::size_t t = 0; t < p.targets.size(); ++t) out << (t ? ", " : "") << p.targets[t];
    out << "]}";
  }
  // An empty list closes on the same line as `[]`; otherwise the bracket goes on a line of its
  // own.
  out << (pointers.empty() ? "],\n" : "\n  ],\n") << "  \"objects\": [";
  bool first = true;
  for (NodeId node : mentioned) {
    out << (first ? "\n" : ",\n") << "    {\"id\": " << node
        << ", \"kind\": " << JsonString(KindName(objects.Kind(node)))
        << ", \"name\": " << JsonString(objects.Name(node))
        << ", \"file\": " << JsonNullable(objects.File(node))
        << ", \"line\": " << objects.Line(node) << "}";
    first = false;
  }
  out << (mentioned.empty() ? "],\n" : "\n  ],\n") << "  \"assumed\": [";
  first = true;
  for (const std::string& name : analysis.AssumedFunctions()) {
    out << (first ? "" : ", ") << JsonString(name);
    first = false;
  }
  out << "],\n  \"external\": [";
  first = true;
  for (const auto& [name, calls] : analysis.ExternalCalls()) {
    out << (first ? "\n" : ",\n") << "    {\"name\": " << JsonString(name)
        << ", \"calls\": " << calls << "}";
    first = false;
  }
  // `first` still being true means that no external function was written.
  out << (first ? "]" : "\n  ]");
  // Without the flag the "calls" key is absent, not an empty list.
  if (callGraph) {
    out << ",\n  \"calls\": [";
    const std::vector<CallEdge> edges = analysis.CallGraph();
    for (std::size_t i = 0; i < edges.size(); ++i) {
      const CallEdge& e = edges[i];
      out << (i == 0 ? "\n" : ",\n") << "    {\"caller\": " << JsonNullable(e.caller)
          << ", \"callee\": " << JsonString(e.callee) << ", \"file\": " << JsonNullable(e.file)
          << ", \"line\": " << e.line << ", \"indirect\": " << (e.indirect ? "true" : "false")
          << "}";
    }
    out << (edges.empty() ? "]" : "\n  ]");
  }
  out << "\n}\n";
  out.flush();
}

void WriteCallGraphText(const WholeProgramAnalysis& analysis, std::ostream& out) {
  for (const CallEdge& edge : analysis.CallGraph()) {
    out << (edge.caller.empty() ? std::string("(file scope)") : edge.caller) << " -> "
        << edge.callee;
    // Calls from the external world have no place in the program.
    if (!edge.file.empty()) out << " at " << edge.file << ':' << edge.line;
    if (edge.indirect) out << " (indirect)";
    out << '\n';
  }
  out.flush();
}

void WriteCallGraphDot(const WholeProgramAnalysis& analysis, std::ostream& out) {
  out << "digraph calls {\n";
  // Leaves out file and line, so three direct calls from f to g draw one arrow. A direct and an
  // indirect call between the same two stay separate, one solid and one dashed.
  std::set<std::tuple<std::string, std::string, bool>> edges;
  for (const CallEdge& edge : analysis.CallGraph())
    edges.emplace(edge.caller.empty() ? std::string("(file scope)") : edge.caller, edge.callee,
                  edge.indirect);
  for (const auto& [caller, callee, indirect] : edges) {
    out << "  " << DotId(caller) << " -> " << DotId(callee);
    if (indirect) out << " [style=dashed]";
    out << ";\n";
  }
  out << "}\n";
  out.flush();
}

// Builds the whole report on each call. The fallback finds objects the report omits, such as an
// undeclared one that holds nothing.
std::vector<NodeId> FindPointer(const WholeProgramAnalysis& analysis, const std::string& name) {
  std::vector<NodeId> found;
  for (const ReportedPointer& pointer : ReportedPointers(analysis))
    if (pointer.name == name) found.push_back(pointer.node);
  if (!found.empty()) return found;
  return FindObjects(analysis, name);
}

// Returns matches in id order and does not fold copies into their originals.
std::vector<NodeId> FindObjects(const WholeProgramAnalysis& analysis, const std::string& name) {
  std::vector<NodeId> found;
  const ConstraintGraph& graph = analysis.Graph();
  for (NodeId node = 0; node < graph.NodeCount(); ++node)
    if (graph.Kind(node) != ObjectKind::Temporary && analysis.Objects().Name(node) == name)
      found.push_back(node);
  return found;
}

// One aliasing pair is enough; if either list is empty the answer is false.
bool MayAliasByName(const WholeProgramAnalysis& analysis, const std::vector<NodeId>& first,
                    const std::vector<NodeId>& second) {
  for (NodeId a : first)
    for (NodeId b : second)
      if (analysis.MayAlias(a, b)) return true;
  return false;
}

std::size_t WriteWarnings(const WholeProgramAnalysis& analysis, std::ostream& err) {
  const std::vector<WalkWarning>& warnings = analysis.Facts().warnings;
  for (const WalkWarning& warning : warnings)
    err << warning.file << ':' << warning.line << ": warning: " << warning.message << '\n';
  if (!warnings.empty()) err.flush();
  return warnings.size();
}

std::size_t WriteChecks(const WholeProgramAnalysis& analysis, std::ostream& out) {
  std::size_t failed = 0;
  std::size_t expectedFailures = 0;
  std::size_t unexpectedPasses = 0;
  const std::vector<AliasAssertion>& assertions = analysis.Facts().assertions;
  for (const AliasAssertion& assertion : assertions) {
    const bool alias = analysis.MayAlias(assertion.first, assertion.second);
    // A may-analysis can only answer "may" for MUSTALIAS.
    const bool pass = assertion.kind == AliasAssertion::Kind::No ? !alias : alias;
    const char* verdict = pass ? "PASS" : "FAIL";
    if (assertion.expectedFailure) {
      verdict = pass ? "XPASS" : "XFAIL";
      // The conditional selects which counter to increment, so an assertion marked as an expected
      // failure never reaches `failed`.
      ++(pass ? unexpectedPasses : expectedFailures);
    } else if (!pass) {
      ++failed;
    }
    out << assertion.file << ':' << assertion.line << ": " << assertion.text << ": " << verdict
        << '\n';
  }
  // Each assertion raises at most one of the three counters, so the subtraction cannot wrap: 5
  // assertions with 1 failed, 1 XFAIL and 1 XPASS give 2 passed.
  out << assertions.size() << (assertions.size() == 1 ? " assertion: " : " assertions: ")
      << assertions.size() - failed - expectedFailures - unexpectedPasses << " passed, " << failed
      << " failed";
  // Only programs that mark expected failures see their counts.
  if (expectedFailures + unexpectedPasses != 0)
    out << ", " << expectedFailures << " expected failures, " << unexpectedPasses
        << " unexpected passes";
  out << '\n';
  out.flush();
  return failed;
}

}  // namespace VantorAnalysis
