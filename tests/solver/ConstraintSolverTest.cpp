// ConstraintSolverTest.cpp - tests of the constraint graph, the object table and the solver.
//
// Small problems written as text check every constraint form, fields reached
// through pointers and nested fields, the depth limit of fields, cycles merged
// into one representative (present from the start or closed while solving) and
// indirect calls resolved while solving, including a pointer that gains its
// function late and a function pointer that is itself the result of an
// indirect call. Random problems of many sizes, solved with the default and
// with the most eager cycle search, must give exactly the sets of the naive
// reference solver; the same problem solved twice must give the same ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "NaiveConstraintSolver.hpp"
#include "solver/ConstraintGraph.hpp"
#include "solver/ConstraintSolver.hpp"
#include "solver/ObjectTable.hpp"
#include "solver/PointsToSet.hpp"

namespace {

using namespace VantorAnalysis;

std::string Trim(const std::string& text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, separator)) parts.push_back(Trim(part));
  return parts;
}

/// A problem written as statements separated by ';':
///   p = &x    p = q    p = *q    *p = q    p = q->f    p->f = q    p = &q->f
///   p = q + ?  (an unknown offset)    p = all q  (the whole objects)
/// A name is a variable, made on first use; "s.f" is the field node f of s
/// and nests ("s.f.g"). Names are described back the same way.
class Program {
 public:
  explicit Program(const std::string& text = "") { Parse(text); }

  void Parse(const std::string& text) {
    for (const std::string& statement : Split(text, ';')) {
      if (!statement.empty()) Add(statement);
    }
  }

  NodeId Node(const std::string& path) {
    const std::vector<std::string> parts = Split(path, '.');
    auto [it, inserted] = roots_.try_emplace(parts[0], kNoNode);
    if (inserted) it->second = table.AddObject(ObjectKind::Variable, parts[0], "t.c", 1);
    NodeId node = it->second;
    for (std::size_t i = 1; i < parts.size(); ++i) node = graph.FieldNode(node, Field(parts[i]));
    return node;
  }
  FieldId Field(const std::string& name) { return table.InternField(name); }

  /// The node of `path` in `g` (this program's graph or a copy of it), or
  /// kNoNode when one of its fields was never made there.
  NodeId Lookup(const ConstraintGraph& g, const std::string& path) {
    const std::vector<std::string> parts = Split(path, '.');
    NodeId node = roots_.at(parts[0]);
    for (std::size_t i = 1; i < parts.size() && node != kNoNode; ++i) {
      node = g.FindFieldNode(node, Field(parts[i]));
    }
    return node;
  }

  /// The name of a node of `g`: roots by the table, fields composed.
  std::string Describe(const ConstraintGraph& g, NodeId node) const {
    if (g.FieldBase(node) == kNoNode) return table.Name(node);
    return Describe(g, g.FieldBase(node)) + "." + table.FieldName(g.FieldOf(node));
  }
  std::string Describe(const ConstraintGraph& g, const std::vector<NodeId>& nodes) const {
    std::vector<std::string> names;
    for (NodeId node : nodes) names.push_back(Describe(g, node));
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    return text;
  }

  ConstraintGraph graph;
  ObjectTable table{graph};

 private:
  void Add(const std::string& statement) {
    const auto equals = statement.find('=');
    ASSERT_NE(equals, std::string::npos) << statement;
    const std::string lhs = Trim(statement.substr(0, equals));
    const std::string rhs = Trim(statement.substr(equals + 1));
    const auto lhsArrow = lhs.find("->");
    if (lhs[0] == '*') {
      ASSERT_EQ(rhs.find_first_of("&*-"), std::string::npos) << statement;
      graph.AddStore(Node(lhs.substr(1)), Node(rhs));
      return;
    }
    if (lhsArrow != std::string::npos) {
      graph.AddStore(Node(lhs.substr(0, lhsArrow)), Node(rhs), Field(lhs.substr(lhsArrow + 2)));
      return;
    }
    const NodeId dst = Node(lhs);
    const auto arrow = rhs.find("->");
    if (rhs[0] == '&' && arrow != std::string::npos) {
      graph.AddFieldAddress(dst, Node(rhs.substr(1, arrow - 1)), Field(rhs.substr(arrow + 2)));
    } else if (rhs[0] == '&') {
      graph.AddAddressOf(dst, Node(rhs.substr(1)));
    } else if (rhs[0] == '*') {
      graph.AddLoad(dst, Node(rhs.substr(1)));
    } else if (rhs.size() > 4 && rhs.compare(rhs.size() - 4, 4, " + ?") == 0) {
      graph.AddUnknownOffset(dst, Node(rhs.substr(0, rhs.size() - 4)));
    } else if (rhs.compare(0, 4, "all ") == 0) {
      graph.AddWholeObjects(dst, Node(rhs.substr(4)));
    } else if (arrow != std::string::npos) {
      graph.AddLoad(dst, Node(rhs.substr(0, arrow)), Field(rhs.substr(arrow + 2)));
    } else {
      graph.AddCopy(dst, Node(rhs));
    }
  }

  std::map<std::string, NodeId> roots_;
};

struct SolveCase {
  const char* what;
  const char* program;
  std::vector<std::pair<const char*, const char*>> expect;  ///< node, its targets
};

/// Solves the program with both solvers and checks every listed node (node,
/// its targets); the program's own graph is left solved by the optimised one.
void ExpectBothSolve(Program& program,
                     const std::vector<std::pair<const char*, const char*>>& expect) {
  ConstraintGraph naiveGraph = program.graph;
  ConstraintSolver solver(program.graph);
  solver.Solve();
  NaiveConstraintSolver naive(naiveGraph);
  naive.Solve();
  for (const auto& [name, targets] : expect) {
    SCOPED_TRACE(name);
    const NodeId node = program.Lookup(program.graph, name);
    ASSERT_NE(node, kNoNode);
    EXPECT_EQ(program.Describe(program.graph, solver.PointsTo(node).ToVector()), targets);
    const NodeId naiveNode = program.Lookup(naiveGraph, name);
    ASSERT_NE(naiveNode, kNoNode);
    EXPECT_EQ(program.Describe(naiveGraph, naive.PointsTo(naiveNode)), targets);
  }
}

/// Solves the case with both solvers and checks every listed node.
void ExpectSolution(const SolveCase& c) {
  SCOPED_TRACE(c.what);
  Program program(c.program);
  ExpectBothSolve(program, c.expect);
}

TEST(ConstraintSolverTest, EachConstraintForm) {
  const SolveCase cases[] = {
      {"address of", "p = &x", {{"p", "x"}, {"x", ""}}},
      {"copy", "p = &x; q = p", {{"q", "x"}}},
      {"copy chain written backwards", "r = q; q = p; p = &x", {{"r", "x"}, {"q", "x"}}},
      {"load", "p = &x; x = &y; q = *p", {{"q", "y"}}},
      {"load through two pointees", "p = &x; p = &y; x = &a; y = &b; q = *p", {{"q", "a b"}}},
      {"store", "p = &x; q = &y; *p = q", {{"x", "y"}, {"p", "x"}}},
      {"store before its pointer is known", "*p = q; q = &y; r = &x; p = r", {{"x", "y"}}},
      {"store then load through an alias", "p = &x; r = p; *p = q; q = &y; s = *r", {{"s", "y"}}},
      {"pointer to itself", "p = &p; *p = q; q = &x", {{"p", "p x"}}},
      {"load of a load", "p = &q; q = &r; r = &x; t = *p; u = *t", {{"u", "x"}}},
      {"address taken in a loop of stores", "p = &a; a = &b; *p = p", {{"a", "a b"}}},
  };
  for (const SolveCase& c : cases) ExpectSolution(c);
}

// A value that holds nothing is kNoNode: constraints on it are left out
// rather than read as node ids.
TEST(ConstraintSolverTest, ConstraintsOnNoNodeAreLeftOut) {
  ConstraintGraph graph;
  const NodeId p = graph.AddNode(ObjectKind::Variable);
  const NodeId x = graph.AddNode(ObjectKind::Variable);
  graph.AddAddressOf(p, x);
  graph.AddCopy(p, kNoNode);
  graph.AddCopy(kNoNode, p);
  graph.AddLoad(kNoNode, p);
  graph.AddStore(p, kNoNode);
  graph.AddFieldAddress(kNoNode, p, 0);
  graph.AddUnknownOffset(kNoNode, p);
  EXPECT_EQ(graph.Constraints().size(), 1u);
  ConstraintSolver solver(graph);
  solver.Solve();
  EXPECT_EQ(solver.PointsTo(p).ToVector(), std::vector<NodeId>{x});
}

TEST(ConstraintSolverTest, FieldsThroughPointers) {
  const SolveCase cases[] = {
      {"field load", "s.f = &x; p = &s; q = p->f", {{"q", "x"}}},
      {"field store", "p = &s; p->f = q; q = &x", {{"s.f", "x"}, {"s", ""}}},
      {"fields kept apart",
       "p = &s; p->f = a; p->g = b; a = &x; b = &y; r = p->f; t = p->g",
       {{"r", "x"}, {"t", "y"}, {"s.f", "x"}, {"s.g", "y"}}},
      {"one field of two objects",
       "p = &s; p = &t; p->f = a; a = &x; r = s.f; u = t.f",
       {{"r", "x"}, {"u", "x"}}},
      {"address of a field", "p = &s; q = &p->f; *q = a; a = &x", {{"q", "s.f"}, {"s.f", "x"}}},
      {"nested fields",
       "p = &s; q = &p->a; q->b = r; r = &x; t = s.a.b",
       {{"t", "x"}, {"q", "s.a"}, {"s.a", ""}, {"s.a.b", "x"}}},
      {"a list on the heap",
       "h = &n1; n1.next = &n2; n2.next = &n3; p = h; q = p->next; r = q->next",
       {{"q", "n2"}, {"r", "n3"}}},
      {"field of a field store", "s.in = &t; p = &s; q = p->in; q->f = a; a = &x", {{"t.f", "x"}}},
  };
  for (const SolveCase& c : cases) ExpectSolution(c);
}

TEST(ConstraintSolverTest, WidenedPointersReachTheWholeObject) {
  const SolveCase cases[] = {
      {"unknown offset from a field of untyped memory stays in the field",
       "s.f = &a; s.g = &b; q = &p->f; p = &s; r = q + ?; t = *r",
       {{"r", "s.f"}, {"t", "a"}}},
      {"unknown offset from a nested untyped field stays in it",
       "q = &p->in; p = &s; u = q->x; s.in.x = &a; s.other = &b; r = q + ?",
       {{"r", "s.in"}}},
      {"unknown offset from a whole object keeps it alone",
       "s.f = &a; q = &s; r = q + ?",
       {{"r", "s"}}},
      {"whole objects of every target",
       "s.f = &a; t.g = &b; q = &s; q = &t; r = all q",
       {{"r", "s s.f t t.g"}}},
      {"a field made while solving joins an earlier widening",
       "q = &h; r = all q; p = &h; t = p->f; h.g = &a",
       {{"r", "h h.f h.g"}}},
      {"a field written after the widening statement",
       "q = &s; r = all q; s.f = &a",
       {{"r", "s s.f"}}},
  };
  for (const SolveCase& c : cases) ExpectSolution(c);
}

TEST(ConstraintSolverTest, SelfReferentialFieldStopsAtTheDepthLimit) {
  // p = &p->next: every round would make a field one deeper without a limit.
  Program program("p = &s; p = &p->next");
  program.graph.SetMaxFieldDepth(3);
  ConstraintGraph naiveGraph = program.graph;
  ConstraintSolver solver(program.graph);
  solver.Solve();
  const char* expected = "s s.next s.next.next s.next.next.next";
  EXPECT_EQ(program.Describe(program.graph, solver.PointsTo(program.Node("p")).ToVector()),
            expected);
  NaiveConstraintSolver naive(naiveGraph);
  naive.Solve();
  EXPECT_EQ(program.Describe(naiveGraph, naive.PointsTo(program.Node("p"))), expected);
}

TEST(ConstraintSolverTest, CycleCollapsesToOneRepresentative) {
  Program program("a = b; b = c; c = a; a = &x; c = &y; d = a; b = *d; x = &z");
  ConstraintSolver solver(program.graph);
  solver.Solve();
  const NodeId rep = solver.Representative(program.Node("a"));
  EXPECT_EQ(solver.Representative(program.Node("b")), rep);
  EXPECT_EQ(solver.Representative(program.Node("c")), rep);
  EXPECT_NE(solver.Representative(program.Node("d")), rep);
  for (const char* name : {"a", "b", "c"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(program.Describe(program.graph, solver.PointsTo(program.Node(name)).ToVector()),
              "x y z");
  }
  EXPECT_EQ(program.Describe(program.graph, solver.PointsTo(program.Node("d")).ToVector()),
            "x y z");
  EXPECT_EQ(solver.Statistics().mergedNodes, 2u);
  EXPECT_TRUE(solver.MayAlias(program.Node("a"), program.Node("d")));
  EXPECT_FALSE(solver.MayAlias(program.Node("a"), program.Node("y")));  // y points nowhere
}

TEST(ConstraintSolverTest, CycleClosedWhileSolvingIsCollapsed) {
  // v0 -> v1 -> ... -> vN-1 with an object each; the edge back from vN-1 to
  // v0 comes from a load and exists only once p's target is known. Without
  // merging, every object would travel the whole ring.
  const int count = 3000;
  ConstraintGraph graph;
  std::vector<NodeId> v;
  for (int i = 0; i < count; ++i) {
    v.push_back(graph.AddNode(ObjectKind::Variable));
    const NodeId object = graph.AddNode(ObjectKind::Heap);
    graph.AddAddressOf(v.back(), object);
    if (i > 0) graph.AddCopy(v[i], v[i - 1]);
  }
  const NodeId p = graph.AddNode(ObjectKind::Variable);
  graph.AddLoad(v[0], p);
  graph.AddAddressOf(p, v[count - 1]);
  ConstraintSolver solver(graph);
  solver.Solve();
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(solver.Representative(v[i]), solver.Representative(v[0])) << i;
  }
  EXPECT_EQ(solver.PointsTo(v[count / 2]).Size(), static_cast<std::size_t>(count));
  EXPECT_EQ(solver.Statistics().mergedNodes, static_cast<std::size_t>(count - 1));
}

// The progress handler sees the counts grow, hears last what Statistics says at the end,
// and changes nothing of the result.
TEST(ConstraintSolverTest, ProgressIsToldWithoutChangingTheResult) {
  // A chain of copies, each with an object of its own: the last set holds them all.
  constexpr std::size_t count = 3 * ConstraintSolver::kProgressEvery;
  auto build = [](ConstraintGraph& graph, std::vector<NodeId>& v) {
    for (std::size_t i = 0; i < count; ++i) {
      v.push_back(graph.AddNode(ObjectKind::Variable));
      graph.AddAddressOf(v.back(), graph.AddNode(ObjectKind::Heap));
      if (i > 0) graph.AddCopy(v[i], v[i - 1]);
    }
  };
  ConstraintGraph told, silent;
  std::vector<NodeId> v, w;
  build(told, v);
  build(silent, w);
  ConstraintSolver solver(told), plain(silent);
  std::vector<SolverStatistics> heard;
  solver.SetProgressHandler([&heard](const SolverStatistics& now) { heard.push_back(now); });
  solver.Solve();
  plain.Solve();
  ASSERT_GE(heard.size(), 2u);
  for (std::size_t i = 1; i < heard.size(); ++i) {
    EXPECT_GE(heard[i].nodesProcessed, heard[i - 1].nodesProcessed);
    EXPECT_GE(heard[i].largestSet, heard[i - 1].largestSet);
  }
  EXPECT_EQ(heard.back().nodesProcessed, solver.Statistics().nodesProcessed);
  EXPECT_EQ(heard.back().largestSet, count);
  EXPECT_EQ(solver.Statistics().largestSet, plain.Statistics().largestSet);
  for (std::size_t i = 0; i < count; i += count / 7)
    EXPECT_EQ(solver.PointsTo(v[i]).ToVector(), plain.PointsTo(w[i]).ToVector()) << i;
}

/// Functions and call sites for the call tests: the handler binds arguments
/// to parameters and the function's result to the call's, and logs each call.
struct CallWorld {
  struct Function {
    std::vector<NodeId> params;
    NodeId result;
  };
  struct Site {
    std::vector<NodeId> args;
    NodeId result;
  };
  std::map<NodeId, Function> functions;
  std::map<CallSiteId, Site> sites;
  std::vector<std::pair<CallSiteId, NodeId>> log;

  ConstraintSolver::CallTargetHandler Handler() {
    return [this](ConstraintGraph& graph, CallSiteId site, NodeId function) {
      log.emplace_back(site, function);
      const Function& f = functions.at(function);
      const Site& s = sites.at(site);
      for (std::size_t i = 0; i < f.params.size() && i < s.args.size(); ++i) {
        graph.AddCopy(f.params[i], s.args[i]);
      }
      graph.AddCopy(s.result, f.result);
    };
  }
};

TEST(ConstraintSolverTest, IndirectCallsResolvedWhileSolving) {
  // int *id(int *a) { return a; }      int *other(int *b) { return &g; }
  // fp = &id; r1 = fp(&x);             tbl = &slot; *tbl = fp2; fp2 = &other;
  // fq = *tbl; r2 = fq(&y); fp = fq;   (fp gains `other` only after the load)
  Program program;
  ObjectTable& table = program.table;
  ConstraintGraph& graph = program.graph;
  const NodeId id = table.AddObject(ObjectKind::Function, "id", "t.c", 1);
  const NodeId other = table.AddObject(ObjectKind::Function, "other", "t.c", 2);
  const NodeId a = program.Node("a"), b = program.Node("b");
  const NodeId idRet = program.Node("idRet"), otherRet = program.Node("otherRet");
  CallWorld world;
  world.functions[id] = {{a}, idRet};
  world.functions[other] = {{b}, otherRet};
  graph.AddCopy(idRet, a);
  graph.AddAddressOf(otherRet, program.Node("g"));

  graph.AddAddressOf(program.Node("fp"), id);
  graph.AddAddressOf(program.Node("argx"), program.Node("x"));
  const CallSiteId site1 = graph.AddIndirectCall(program.Node("fp"));
  world.sites[site1] = {{program.Node("argx")}, program.Node("r1")};
  graph.AddAddressOf(program.Node("tbl"), program.Node("slot"));
  graph.AddStore(program.Node("tbl"), program.Node("fp2"));
  graph.AddAddressOf(program.Node("fp2"), other);
  graph.AddLoad(program.Node("fq"), program.Node("tbl"));
  graph.AddAddressOf(program.Node("argy"), program.Node("y"));
  const CallSiteId site2 = graph.AddIndirectCall(program.Node("fq"));
  world.sites[site2] = {{program.Node("argy")}, program.Node("r2")};
  graph.AddCopy(program.Node("fp"), program.Node("fq"));

  ConstraintGraph naiveGraph = graph;
  CallWorld naiveWorld = world;
  ConstraintSolver solver(graph);
  solver.SetCallTargetHandler(world.Handler());
  solver.Solve();
  NaiveConstraintSolver naive(naiveGraph);
  naive.SetCallTargetHandler(naiveWorld.Handler());
  naive.Solve();

  const std::pair<const char*, const char*> expect[] = {
      {"r1", "g x"}, {"r2", "g"}, {"a", "x"}, {"b", "x y"}, {"fp", "id other"}, {"fq", "other"}};
  for (const auto& [name, targets] : expect) {
    SCOPED_TRACE(name);
    const NodeId node = program.Node(name);
    EXPECT_EQ(program.Describe(graph, solver.PointsTo(node).ToVector()), targets);
    EXPECT_EQ(program.Describe(naiveGraph, naive.PointsTo(node)), targets);
  }
  // Each (site, function) pair once, for both solvers.
  using Calls = std::set<std::pair<CallSiteId, NodeId>>;
  const Calls expected = {{site1, id}, {site1, other}, {site2, other}};
  EXPECT_EQ(world.log.size(), expected.size());
  EXPECT_EQ(Calls(world.log.begin(), world.log.end()), expected);
  EXPECT_EQ(naiveWorld.log.size(), expected.size());
  EXPECT_EQ(solver.Statistics().callTargets, expected.size());
}

TEST(ConstraintSolverTest, FunctionPointerReturnedByAnIndirectCall) {
  // fn_t getter(void) { return &target; }   void *target(void *v) { return v; }
  // gp = &getter; h = gp(); r = h(&x);  h's target is known only once the
  // first call is bound, and only objects of kind Function are offered.
  Program program;
  ObjectTable& table = program.table;
  ConstraintGraph& graph = program.graph;
  const NodeId getter = table.AddObject(ObjectKind::Function, "getter");
  const NodeId target = table.AddObject(ObjectKind::Function, "target");
  CallWorld world;
  world.functions[getter] = {{}, program.Node("getterRet")};
  world.functions[target] = {{program.Node("v")}, program.Node("targetRet")};
  graph.AddAddressOf(program.Node("getterRet"), target);
  graph.AddCopy(program.Node("targetRet"), program.Node("v"));
  graph.AddAddressOf(program.Node("gp"), getter);
  graph.AddAddressOf(program.Node("gp"), program.Node("notAFunction"));
  world.sites[graph.AddIndirectCall(program.Node("gp"))] = {{}, program.Node("h")};
  graph.AddAddressOf(program.Node("argx"), program.Node("x"));
  world.sites[graph.AddIndirectCall(program.Node("h"))] = {{program.Node("argx")},
                                                           program.Node("r")};
  ConstraintSolver solver(graph);
  solver.SetCallTargetHandler(world.Handler());
  solver.Solve();
  EXPECT_EQ(program.Describe(graph, solver.PointsTo(program.Node("h")).ToVector()), "target");
  EXPECT_EQ(program.Describe(graph, solver.PointsTo(program.Node("r")).ToVector()), "x");
  EXPECT_EQ(world.log.size(), 2u);
}

TEST(ConstraintSolverTest, CallSitesWithoutHandlerAddNothing) {
  Program program;
  const NodeId f = program.table.AddObject(ObjectKind::Function, "f");
  program.graph.AddAddressOf(program.Node("fp"), f);
  program.graph.AddIndirectCall(program.Node("fp"));
  ConstraintSolver solver(program.graph);
  solver.Solve();
  EXPECT_EQ(program.Describe(program.graph, solver.PointsTo(program.Node("fp")).ToVector()), "f");
  EXPECT_EQ(solver.Statistics().callTargets, 1u);
}

TEST(ConstraintSolverTest, SolvingAgainExtendsTheResult) {
  Program program("p = &x; q = p; *q = r");
  ConstraintSolver solver(program.graph);
  solver.Solve();
  EXPECT_EQ(program.Describe(program.graph, solver.PointsTo(program.Node("q")).ToVector()), "x");
  // A node made after the solve has an empty set until the next one.
  const NodeId late = program.Node("late");
  EXPECT_TRUE(solver.PointsTo(late).Empty());
  EXPECT_EQ(solver.Representative(late), late);
  program.graph.AddAddressOf(program.Node("r"), program.Node("y"));
  program.graph.AddCopy(late, program.Node("x"));
  program.graph.AddAddressOf(program.Node("p"), program.Node("z"));
  solver.Solve();
  EXPECT_EQ(program.Describe(program.graph, solver.PointsTo(program.Node("q")).ToVector()), "x z");
  EXPECT_EQ(program.Describe(program.graph, solver.PointsTo(late).ToVector()), "y");
  EXPECT_EQ(program.Describe(program.graph, solver.PointsTo(program.Node("z")).ToVector()), "y");
}

TEST(ConstraintGraphTest, FieldNodesAreMadeOncePerBaseAndField) {
  ConstraintGraph graph;
  const NodeId s = graph.AddNode(ObjectKind::Variable);
  const NodeId t = graph.AddNode(ObjectKind::Heap);
  EXPECT_EQ(graph.FindFieldNode(s, 0), kNoNode);
  const NodeId sf = graph.FieldNode(s, 0);
  EXPECT_EQ(graph.FieldNode(s, 0), sf);
  EXPECT_EQ(graph.FindFieldNode(s, 0), sf);
  EXPECT_NE(graph.FieldNode(s, 1), sf);
  EXPECT_NE(graph.FieldNode(t, 0), sf);
  EXPECT_EQ(graph.Kind(sf), ObjectKind::Field);
  EXPECT_EQ(graph.FieldBase(sf), s);
  EXPECT_EQ(graph.FieldOf(sf), 0u);
  EXPECT_EQ(graph.FieldBase(s), kNoNode);
  EXPECT_EQ(graph.FieldOf(s), kNoField);
  // Nesting up to the limit; at the limit a field node stands for its fields.
  graph.SetMaxFieldDepth(2);
  const NodeId sfg = graph.FieldNode(sf, 2);
  EXPECT_EQ(graph.FieldDepth(sfg), 2u);
  EXPECT_EQ(graph.FieldNode(sfg, 3), sfg);
  EXPECT_EQ(graph.FindFieldNode(sfg, 3), sfg);
  graph.SetMaxFieldDepth(0);
  EXPECT_EQ(graph.MaxFieldDepth(), 1u);
  graph.SetMaxFieldDepth(1000);
  EXPECT_EQ(graph.MaxFieldDepth(), 255u);
}

// An object that meets many field names keeps its fields in a table once its
// list grows long: the fields made before and after that point must still be
// found, each once, and a neighbour's fields of the same names kept apart.
TEST(ConstraintGraphTest, ObjectsWithManyFieldsKeepEachFieldOnce) {
  for (const FieldId count : {3u, 8u, 9u, 40u}) {
    SCOPED_TRACE(count);
    ConstraintGraph graph;
    const NodeId s = graph.AddNode(ObjectKind::Heap);
    const NodeId t = graph.AddNode(ObjectKind::Heap);
    std::vector<NodeId> ofS(count), ofT(count);
    for (FieldId i = 0; i < count; ++i) {
      const FieldId field = (i * 7) % count;  // not in order of creation
      ofS[field] = graph.FieldNode(s, field);
      ofT[field] = graph.FieldNode(t, field);
    }
    std::set<NodeId> distinct(ofS.begin(), ofS.end());
    distinct.insert(ofT.begin(), ofT.end());
    EXPECT_EQ(distinct.size(), 2u * count);
    for (FieldId field = 0; field < count; ++field) {
      EXPECT_EQ(graph.FieldNode(s, field), ofS[field]);
      EXPECT_EQ(graph.FindFieldNode(s, field), ofS[field]);
      EXPECT_EQ(graph.FindFieldNode(t, field), ofT[field]);
      EXPECT_EQ(graph.FieldBase(ofS[field]), s);
      EXPECT_EQ(graph.FieldOf(ofS[field]), field);
    }
    EXPECT_EQ(graph.FindFieldNode(s, count), kNoNode);
    EXPECT_EQ(graph.NodeCount(), 2u + 2u * count);
  }
  // A member asked for a field its type lacks gets its container's, also
  // when the container's fields are in the table.
  ConstraintGraph graph;
  const TypeId outer = graph.AddType();
  const TypeId inner = graph.AddType();
  for (FieldId field = 0; field < 20; ++field) graph.AddTypeField(outer, field, inner);
  const NodeId object = graph.AddNode(ObjectKind::Heap);
  graph.SetType(object, outer);
  std::vector<NodeId> fields;
  for (FieldId field = 0; field < 20; ++field) fields.push_back(graph.FieldNode(object, field));
  EXPECT_EQ(graph.FieldNode(fields[3], 17), fields[17]);
  EXPECT_EQ(graph.FindFieldNode(fields[3], 17), fields[17]);
}

/// Types for the typed-field tests: struct Inner { int x, y; };
/// struct Outer { struct Inner in; int *p; }; struct Other { int *q; }, and
/// the roots o (Outer), t (Other), n (a scalar), u (untyped, fields one
/// level deep), str (a string literal) and fn (a function).
class TypedProgram : public Program {
 public:
  TypedProgram() {
    graph.SetUntypedFieldDepth(1);  // as the whole-program analysis sets it
    const TypeId scalar = graph.AddScalarType();
    const TypeId inner = graph.AddType();
    graph.AddTypeField(inner, Field("x"), scalar);
    graph.AddTypeField(inner, Field("y"), scalar);
    const TypeId outer = graph.AddType();
    graph.AddTypeField(outer, Field("in"), inner);
    graph.AddTypeField(outer, Field("p"), scalar);
    const TypeId other = graph.AddType();
    graph.AddTypeField(other, Field("q"), scalar);
    graph.SetType(Node("o"), outer);
    graph.SetType(Node("t"), other);
    graph.SetType(Node("n"), scalar);
    Node("u");
    str = table.AddObject(ObjectKind::String, "str", "t.c", 1);
    fn = table.AddObject(ObjectKind::Function, "fn", "t.c", 1);
  }
  NodeId str = kNoNode;
  NodeId fn = kNoNode;
};

// Which node a field access reaches, by the type of the node asked.
TEST(ConstraintGraphTest, TypedNodesHaveTheirDeclaredFieldsOnly) {
  struct Row {
    const char* what;
    const char* base;  ///< a path of Program::Node, or "str" / "fn"
    const char* field;
    const char* reached;
    bool collapses;
  };
  const Row rows[] = {
      {"a declared field", "o", "p", "o.p", false},
      {"a nested declared field", "o.in", "y", "o.in.y", false},
      {"the first member's field", "o", "x", "o.in.x", false},
      {"the container's field, from a member", "o.in", "p", "o.p", false},
      {"a scalar is reached whole", "n", "f", "n", false},
      {"a scalar member is reached whole", "o.p", "q", "o.p", false},
      {"a string literal has no fields", "str", "f", "str", false},
      {"a function has no fields", "fn", "f", "fn", false},
      {"untyped memory makes the field by name", "u", "f", "u.f", false},
      {"an untyped field stands for its own fields", "u.f", "g", "u.f", false},
      {"a record used as another type is reached whole", "o", "q", "o", true},
      {"so is a member of one", "o.in", "q", "o.in", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TypedProgram program;
    const std::string base = row.base;
    const NodeId node = base == "str"  ? program.str
                        : base == "fn" ? program.fn
                                       : program.Node(base);
    const std::size_t before = program.graph.NodeCount();
    const NodeId reached = program.graph.FieldNode(node, program.Field(row.field));
    EXPECT_EQ(program.Describe(program.graph, reached), row.reached);
    EXPECT_EQ(program.graph.FieldNode(node, program.Field(row.field)), reached);
    EXPECT_EQ(program.graph.FindFieldNode(node, program.Field(row.field)), reached);
    EXPECT_EQ(program.graph.CollapsedObjects(), row.collapses ? 1u : 0u);
    EXPECT_EQ(program.graph.CollapsedRecords(), row.collapses ? 1u : 0u);
    if (reached == node) {
      EXPECT_EQ(program.graph.NodeCount(), before);
    }
  }
  // Once collapsed, an object's declared fields are the object too, and the
  // fields made before are tied to it both ways.
  TypedProgram program;
  const NodeId o = program.Node("o");
  const NodeId x = program.Node("o.in.x");
  program.graph.FieldNode(o, program.Field("q"));
  EXPECT_EQ(program.graph.FieldNode(o, program.Field("p")), o);
  EXPECT_EQ(program.graph.FieldNode(x, program.Field("z")), x);
  std::set<std::pair<NodeId, NodeId>> copies;
  for (const Constraint& c : program.graph.Constraints())
    if (c.kind == ConstraintKind::Copy) copies.emplace(c.dst, c.src);
  EXPECT_EQ(copies.count({o, x}), 1u);
  EXPECT_EQ(copies.count({x, o}), 1u);
  program.graph.FieldNode(o, program.Field("r"));
  EXPECT_EQ(program.graph.CollapsedObjects(), 1u);
}

// In a record of known layout an unknown offset may reach any cell.
TEST(ConstraintSolverTest, UnknownOffsetInATypedRecordReachesItsSiblings) {
  struct Row {
    const char* what;
    const char* program;
    std::vector<std::pair<const char*, const char*>> expect;
  };
  const Row rows[] = {
      {"from a field",
       "o.p = &a; p = &o; q = &p->p; r = q + ?; t = *r",
       {{"r", "o o.in o.in.x o.in.y o.p"}, {"t", "a"}}},
      {"from a nested field",
       "o.p = &a; p = &o; q = &p->y; r = q + ?",
       {{"r", "o o.in o.in.x o.in.y o.p"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TypedProgram program;
    program.Parse(row.program);
    ExpectBothSolve(program, row.expect);
  }
}

// Writes and reads through a record's declared fields and through a type it
// does not have see each other, whichever comes first; declared accesses
// alone keep the fields apart.
TEST(ConstraintSolverTest, ARecordUsedAsAnotherTypeKeepsEveryFlow) {
  struct Row {
    const char* what;
    const char* program;
    std::vector<std::pair<const char*, const char*>> expect;
    std::size_t collapsed;
  };
  const Row rows[] = {
      {"declared fields stay apart",
       "p = &o; p->p = a; a = &z; b = p->x; c = p->p",
       {{"b", ""}, {"c", "z"}},
       0},
      {"a mismatched write is read through a declared field",
       "p = &o; b = p->p; c = p->x; p->q = a; a = &z",
       {{"b", "z"}, {"c", "z"}},
       1},
      {"a declared write is read through a mismatched field",
       "p = &o; p->p = a; a = &z; c = p->q",
       {{"c", "z"}},
       1},
      {"fields of another record's pointer",
       "p = &o; p = &t; p->q = a; a = &z; c = p->q",
       {{"c", "z"}, {"t.q", "z"}},
       1},
      {"a scalar used as a record",
       "p = &n; p->f = a; a = &z; c = *p",
       {{"c", "z"}, {"n", "z"}},
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TypedProgram program;
    program.Parse(row.program);
    ExpectBothSolve(program, row.expect);
    EXPECT_EQ(program.graph.CollapsedObjects(), row.collapsed);
  }
}

// Untyped memory that meets too many field names, or whose cells are taken
// whole, becomes one cell; what its fields held before is still read.
TEST(ConstraintSolverTest, UntypedMemoryCollapsesWhenUsedAsManyTypes) {
  struct Row {
    const char* what;
    unsigned limit;
    bool collapseWhole;
    const char* program;
    std::vector<std::pair<const char*, const char*>> expect;
    std::size_t collapsed;
  };
  const Row rows[] = {
      {"within the limit fields stay apart",
       2,
       false,
       "p = &u; p->f = a; a = &x; p->g = b; b = &y; c = p->f",
       {{"c", "x"}},
       0},
      {"past the limit one cell",
       2,
       false,
       "p = &u; p->f = a; a = &x; p->g = b; b = &y; c = p->f; d = p->h",
       {{"c", "x y"}, {"d", "x y"}},
       1},
      {"taken whole, one cell",
       0,
       true,
       "u.f = &x; p = &u; q = all p; r = *q; s = q + ?",
       {{"q", "u"}, {"r", "x"}, {"s", "u"}},
       1},
      {"taken whole, kept apart without the option",
       0,
       false,
       "u.f = &x; p = &u; q = all p; r = *q",
       {{"q", "u u.f"}, {"r", "x"}},
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Program program;
    program.graph.SetUntypedFieldDepth(1);
    program.graph.SetUntypedFieldLimit(row.limit);
    program.graph.SetCollapseUntypedWhole(row.collapseWhole);
    program.Parse(row.program);
    ExpectBothSolve(program, row.expect);
    EXPECT_EQ(program.graph.CollapsedObjects(), row.collapsed);
    EXPECT_EQ(program.graph.CollapsedRecords(), 0u);
  }
}

TEST(ObjectTableTest, NamesFilesAndLines) {
  ConstraintGraph graph;
  ObjectTable table(graph);
  const NodeId heap = table.AddObject(ObjectKind::Heap, "heap@a.c:12", "a.c", 12);
  const NodeId temp = graph.AddNode(ObjectKind::Temporary);
  EXPECT_EQ(table.InternField("next"), table.InternField("next"));
  EXPECT_NE(table.InternField("next"), table.InternField("prev"));
  const NodeId nested = table.Field(table.Field(heap, "next"), "prev");
  EXPECT_EQ(table.Name(heap), "heap@a.c:12");
  EXPECT_EQ(table.Name(nested), "heap@a.c:12.next.prev");
  EXPECT_EQ(table.File(nested), "a.c");
  EXPECT_EQ(table.Line(nested), 12);
  EXPECT_EQ(table.Kind(nested), ObjectKind::Field);
  EXPECT_EQ(table.Kind(heap), ObjectKind::Heap);
  EXPECT_EQ(table.Name(temp), "#" + std::to_string(temp));
  EXPECT_EQ(table.File(temp), "");
  EXPECT_EQ(table.Line(temp), 0);
  EXPECT_EQ(table.FieldName(kNoField), "");
  // An object added after a node made elsewhere still gets its own entry.
  const NodeId later = table.AddObject(ObjectKind::Function, "main", "b.c", 3);
  EXPECT_EQ(table.Name(later), "main");
  EXPECT_EQ(table.Line(later), 3);
}

// --- random problems --------------------------------------------------------

/// A random problem with functions and call sites, and a handler that binds
/// them through a fresh temporary per argument (so the handler makes nodes).
struct RandomProblem {
  ConstraintGraph graph;
  CallWorld world;

  RandomProblem(std::uint64_t seed, int nodes, int constraintsPerNode) {
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    auto next = [&state](std::uint64_t bound) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      return static_cast<std::uint32_t>(state % bound);
    };
    graph.SetMaxFieldDepth(1 + next(2));
    std::vector<NodeId> vars, objects;
    for (int i = 0; i < nodes; ++i) {
      const std::uint32_t pick = next(10);
      const ObjectKind kind = pick < 6   ? ObjectKind::Variable
                              : pick < 8 ? ObjectKind::Heap
                                         : ObjectKind::Function;
      const NodeId node = graph.AddNode(kind);
      if (kind != ObjectKind::Function) vars.push_back(node);
      objects.push_back(node);
      if (kind == ObjectKind::Function) world.functions[node] = {};
    }
    if (vars.empty()) vars.push_back(graph.AddNode(ObjectKind::Variable));
    // Mostly near a centre picked per constraint, as in code where most
    // assignments stay within a function, so sets vary in size instead of
    // every pointer reaching every object.
    std::size_t centre = 0;
    auto near = [&](std::size_t size) {
      if (next(20) == 0) return static_cast<std::size_t>(next(size));
      const std::size_t window = 8;
      const std::size_t low = centre * size / vars.size();
      return std::min(size - 1, low + next(window));
    };
    auto var = [&] { return vars[near(vars.size())]; };
    for (auto& [node, function] : world.functions) {
      centre = next(vars.size());
      for (std::uint32_t i = 0, n = next(3); i < n; ++i) function.params.push_back(var());
      function.result = var();
    }
    const FieldId fields = 2;
    const int count = nodes * constraintsPerNode;
    for (int i = 0; i < count; ++i) {
      centre = next(vars.size());
      const std::uint32_t pick = next(100);
      if (pick < 22) {
        graph.AddAddressOf(var(), objects[near(objects.size())]);
      } else if (pick < 52) {
        graph.AddCopy(var(), var());
      } else if (pick < 64) {
        graph.AddLoad(var(), var());
      } else if (pick < 76) {
        graph.AddStore(var(), var());
      } else if (pick < 83) {
        graph.AddLoad(var(), var(), next(fields));
      } else if (pick < 90) {
        graph.AddStore(var(), var(), next(fields));
      } else if (pick < 94) {
        graph.AddFieldAddress(var(), var(), next(fields));
      } else {
        const CallSiteId site = graph.AddIndirectCall(var());
        CallWorld::Site& s = world.sites[site];
        for (std::uint32_t k = 0, n = next(3); k < n; ++k) s.args.push_back(var());
        s.result = var();
      }
    }
  }

  /// Like CallWorld::Handler, with a temporary between argument and parameter.
  ConstraintSolver::CallTargetHandler Handler() const {
    return [this](ConstraintGraph& g, CallSiteId site, NodeId function) {
      const CallWorld::Function& f = world.functions.at(function);
      const CallWorld::Site& s = world.sites.at(site);
      for (std::size_t i = 0; i < f.params.size() && i < s.args.size(); ++i) {
        const NodeId temp = g.AddNode(ObjectKind::Temporary);
        g.AddCopy(temp, s.args[i]);
        g.AddCopy(f.params[i], temp);
      }
      g.AddCopy(s.result, f.result);
    };
  }
};

std::string Canonical(const ConstraintGraph& graph, NodeId node) {
  if (graph.FieldBase(node) == kNoNode) return "#" + std::to_string(node);
  return Canonical(graph, graph.FieldBase(node)) + "." + std::to_string(graph.FieldOf(node));
}

using Solution = std::map<std::string, std::set<std::string>>;

/// Every non-empty set but those of the handler's temporaries (whose ids
/// depend on the order of the calls), by canonical names.
template <typename SetOf>
Solution Collect(const ConstraintGraph& graph, SetOf setOf) {
  Solution solution;
  for (NodeId node = 0; node < graph.NodeCount(); ++node) {
    if (graph.Kind(node) == ObjectKind::Temporary) continue;
    const std::vector<NodeId> targets = setOf(node);
    if (targets.empty()) continue;
    std::set<std::string>& names = solution[Canonical(graph, node)];
    for (NodeId target : targets) names.insert(Canonical(graph, target));
  }
  return solution;
}

TEST(ConstraintSolverTest, RandomProblemsMatchTheNaiveSolver) {
  struct Row {
    int size, maxDensity, seeds;
  };
  // Larger problems fewer times: the naive solver's time grows fast with size.
  const Row rows[] = {{2, 3, 40},  {5, 3, 40}, {10, 3, 40}, {20, 3, 30},
                      {40, 3, 15}, {80, 3, 4}, {160, 2, 2}, {320, 1, 2}};
  const SolverOptions eager{1, 0};  // a cycle search after every node that added an edge
  std::size_t merged = 0;
  for (const Row& row : rows) {
    const int size = row.size;
    for (int density = 1; density <= row.maxDensity; ++density) {
      for (int seed = 1; seed <= row.seeds; ++seed) {
        SCOPED_TRACE("size " + std::to_string(size) + " density " + std::to_string(density) +
                     " seed " + std::to_string(seed));
        RandomProblem reference(static_cast<std::uint64_t>(seed) * 1000 + size, size, density);
        NaiveConstraintSolver naive(reference.graph);
        naive.SetCallTargetHandler(reference.Handler());
        naive.Solve();
        const Solution expected =
            Collect(reference.graph, [&](NodeId node) { return naive.PointsTo(node); });
        for (const SolverOptions& options : {SolverOptions{}, eager}) {
          RandomProblem problem(static_cast<std::uint64_t>(seed) * 1000 + size, size, density);
          ConstraintSolver solver(problem.graph, options);
          solver.SetCallTargetHandler(problem.Handler());
          solver.Solve();
          merged += solver.Statistics().mergedNodes;
          const Solution actual =
              Collect(problem.graph, [&](NodeId node) { return solver.PointsTo(node).ToVector(); });
          ASSERT_EQ(actual, expected) << "with workPerPass " << options.workPerPass;
        }
      }
    }
  }
  EXPECT_GT(merged, 0u);  // the problems do exercise merging
}

TEST(ConstraintSolverTest, SameProblemGivesTheSameIdsAndSets) {
  for (std::uint64_t seed : {7u, 8u, 9u}) {
    SCOPED_TRACE(seed);
    RandomProblem first(seed, 300, 2);
    RandomProblem second(seed, 300, 2);
    ConstraintSolver a(first.graph);
    a.SetCallTargetHandler(first.Handler());
    a.Solve();
    ConstraintSolver b(second.graph);
    b.SetCallTargetHandler(second.Handler());
    b.Solve();
    ASSERT_EQ(first.graph.NodeCount(), second.graph.NodeCount());
    for (NodeId node = 0; node < first.graph.NodeCount(); ++node) {
      ASSERT_EQ(a.PointsTo(node), b.PointsTo(node)) << node;
      ASSERT_EQ(a.Representative(node), b.Representative(node)) << node;
      ASSERT_EQ(Canonical(first.graph, node), Canonical(second.graph, node)) << node;
    }
  }
}

}  // namespace
