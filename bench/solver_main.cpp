// bench/solver_main.cpp - vantor_bench_solver: time and memory of the constraint solver alone.
//
// Builds constraint graphs in memory (no markup, no parsing) and solves them, each case in
// a child process of its own so that the peak resident size reported (ru_maxrss of the
// child) belongs to that case alone. The cases:
//   cycle N       N copies in a ring, an object per node: one cycle of N nodes, every set
//                 N objects once merged;
//   cycle-late N  the same ring, its closing edge made by a load while solving;
//   chain N       N copies in a line from one object;
//   load-chain N  a line whose every link is a load (each edge appears while solving);
//   shared N      N modules that link their nodes into one list through one list_add and
//                 walk it (p = p->next): one large set reached through loads and stores;
//   random N      N modules of program-like code: about 100 constraints each (address-of,
//                 copies, loads, stores, field loads and stores, field addresses, calls
//                 through function pointers bound by the handler), mostly within the
//                 module and sometimes reaching into a neighbouring one.
// Times cover the solve only, not building the graph; ns/constraint divides it by the
// constraints solved, those the handler added included.
//
// usage: vantor_bench_solver                    the whole table (random up to --max modules)
//        vantor_bench_solver --max MODULES      ... with random sizes up to MODULES
//        vantor_bench_solver CASE N [SEED]      one case, in this process
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/Random.hpp"
#include "solver/ConstraintGraph.hpp"
#include "solver/ConstraintSolver.hpp"

namespace {

using namespace VantorAnalysis;

/// A graph and what the call-target handler needs to bind calls.
struct Problem {
  ConstraintGraph graph;
  struct Function {
    NodeId params[2];
    NodeId result;
  };
  struct Site {
    NodeId args[2];
    NodeId result;
  };
  std::vector<std::int32_t> functionOf;  ///< node -> index into functions, or -1
  std::vector<Function> functions;
  std::vector<Site> sites;
  /// Checks the case's own expectation after solving; empty when there is none.
  std::string (*check)(const Problem&, const ConstraintSolver&) = nullptr;
  std::size_t ringSize = 0;
};

std::string CheckRing(const Problem& problem, const ConstraintSolver& solver) {
  const NodeId first = 0;
  for (NodeId node = 0; node < problem.ringSize * 2; node += 2) {
    if (solver.Representative(node) != solver.Representative(first)) return "ring not merged";
  }
  if (solver.PointsTo(first).Size() != problem.ringSize) return "wrong set size";
  return "";
}

/// Ring or chain of copies: variable 2i, its object 2i+1.
void BuildLine(Problem& problem, std::size_t count, bool ownObjects, bool ring, bool lateClose) {
  ConstraintGraph& graph = problem.graph;
  for (std::size_t i = 0; i < count; ++i) {
    const NodeId var = graph.AddNode(ObjectKind::Variable);
    const NodeId object = graph.AddNode(ObjectKind::Heap);
    if (ownObjects || i == 0) graph.AddAddressOf(var, object);
    if (i > 0) graph.AddCopy(var, var - 2);
  }
  const NodeId last = static_cast<NodeId>(2 * (count - 1));
  if (ring && !lateClose) graph.AddCopy(0, last);
  if (ring && lateClose) {
    const NodeId p = graph.AddNode(ObjectKind::Variable);
    graph.AddAddressOf(p, last);
    graph.AddLoad(0, p);
  }
  if (ring) {
    problem.ringSize = count;
    problem.check = CheckRing;
  }
}

/// v[i+1] ⊇ *p[i], p[i] ⊇ {v[i]}: every copy edge of the line comes from a load.
void BuildLoadChain(Problem& problem, std::size_t count) {
  ConstraintGraph& graph = problem.graph;
  NodeId previous = graph.AddNode(ObjectKind::Variable);
  graph.AddAddressOf(previous, graph.AddNode(ObjectKind::Heap));
  for (std::size_t i = 1; i < count; ++i) {
    const NodeId p = graph.AddNode(ObjectKind::Variable);
    const NodeId next = graph.AddNode(ObjectKind::Variable);
    graph.AddAddressOf(p, previous);
    graph.AddLoad(next, p);
    previous = next;
  }
}

/// The shape context-insensitive list code gives a whole program: every module links its
/// own node into one shared list through the same list_add, whose parameters therefore
/// point to every module's node, and walks the list with p = p->next. Per module:
///   node ⊇ {object}; new ⊇ node; head ⊇ node (the list's head is any node);
/// and once, in list_add: t ⊇ head->next; new->next ⊇ t; head->next ⊇ new. Each module
/// also walks: p ⊇ head; p ⊇ p->next; its value field: value ⊇ p->data, p->data ⊇ mine.
/// The next fields of all objects, t and new form one cycle made of loads and stores, and
/// every walker's set is the whole list, so the solution grows as modules squared.
void BuildShared(Problem& problem, std::size_t modules) {
  ConstraintGraph& graph = problem.graph;
  constexpr FieldId kNext = 0, kData = 1;
  const NodeId newNode = graph.AddNode(ObjectKind::Variable);
  const NodeId head = graph.AddNode(ObjectKind::Variable);
  const NodeId t = graph.AddNode(ObjectKind::Temporary);
  graph.AddLoad(t, head, kNext);
  graph.AddStore(newNode, t, kNext);
  graph.AddStore(head, newNode, kNext);
  for (std::size_t m = 0; m < modules; ++m) {
    const NodeId object = graph.AddNode(ObjectKind::Heap);
    const NodeId node = graph.AddNode(ObjectKind::Variable);
    const NodeId p = graph.AddNode(ObjectKind::Variable);
    const NodeId value = graph.AddNode(ObjectKind::Variable);
    const NodeId mine = graph.AddNode(ObjectKind::Variable);
    graph.AddAddressOf(node, object);
    graph.AddCopy(newNode, node);
    graph.AddCopy(head, node);
    graph.AddCopy(p, head);
    graph.AddLoad(p, p, kNext);
    graph.AddLoad(value, p, kData);
    graph.AddAddressOf(mine, graph.AddNode(ObjectKind::Heap));
    graph.AddStore(p, mine, kData);
  }
}

/// Modules of program-like constraints; see the file comment.
void BuildRandom(Problem& problem, std::size_t modules, std::uint64_t seed) {
  // The last kFieldPointers variables of a module hold field addresses (&p->f) and are
  // only read and written through (*q), as the address of an embedded member of a
  // struct would be; field loads and stores go through the others. Without that
  // discipline every field name meets every field node and fields nest to the limit.
  constexpr std::uint32_t kVars = 40, kHeap = 8, kFunctions = 2, kConstraints = 100;
  constexpr std::uint32_t kFieldPointers = 4, kPlainVars = kVars - kFieldPointers;
  constexpr std::uint32_t kAddressTaken = 10;
  constexpr std::uint32_t kFields = 4;
  constexpr std::uint32_t kModuleNodes = kVars + kHeap + kFunctions;
  ConstraintGraph& graph = problem.graph;
  vantor::bench::Random random(seed);
  for (std::size_t m = 0; m < modules; ++m) {
    for (std::uint32_t i = 0; i < kVars; ++i) graph.AddNode(ObjectKind::Variable);
    for (std::uint32_t i = 0; i < kHeap; ++i) graph.AddNode(ObjectKind::Heap);
    for (std::uint32_t i = 0; i < kFunctions; ++i) graph.AddNode(ObjectKind::Function);
  }
  problem.functionOf.assign(graph.NodeCount(), -1);
  // Modules come in pairs; the second of a pair may read from and call into the first,
  // so what flows anywhere stays within two modules' worth of objects.
  auto moduleBase = [&](std::size_t m) { return static_cast<NodeId>(m * kModuleNodes); };
  for (std::size_t m = 0; m < modules; ++m) {
    const NodeId base = moduleBase(m);
    const NodeId partner = m % 2 == 1 ? moduleBase(m - 1) : base;
    auto var = [&] { return base + random.Below(kPlainVars); };
    auto fieldPointer = [&] { return base + kPlainVars + random.Below(kFieldPointers); };
    auto remoteVar = [&] {
      return (random.Chance(10) ? partner : base) + random.Below(kPlainVars);
    };
    // Address-taken: the first kAddressTaken variables, the heap objects, the functions.
    auto object = [&] {
      const std::uint32_t pick = random.Below(kAddressTaken + kHeap + kFunctions);
      return base + (pick < kAddressTaken ? pick : kVars + pick - kAddressTaken);
    };
    for (std::uint32_t f = 0; f < kFunctions; ++f) {
      const NodeId node = base + kVars + kHeap + f;
      problem.functionOf[node] = static_cast<std::int32_t>(problem.functions.size());
      problem.functions.push_back(Problem::Function{{var(), var()}, var()});
    }
    for (std::uint32_t c = 0; c < kConstraints; ++c) {
      const std::uint32_t pick = random.Below(100);
      if (pick < 20) {
        graph.AddAddressOf(var(), object());
      } else if (pick < 55) {
        graph.AddCopy(var(), remoteVar());
      } else if (pick < 70) {
        graph.AddLoad(var(), remoteVar());
      } else if (pick < 75) {
        graph.AddStore(var(), var());
      } else if (pick < 78) {
        graph.AddStore(fieldPointer(), var());
      } else if (pick < 80) {
        graph.AddLoad(var(), fieldPointer());
      } else if (pick < 87) {
        graph.AddLoad(var(), remoteVar(), random.Below(kFields));
      } else if (pick < 94) {
        graph.AddStore(var(), var(), random.Below(kFields));
      } else if (pick < 97) {
        // Now and then the address of a member of a member (&p->f.g).
        const NodeId from = random.Chance(10) ? fieldPointer() : var();
        graph.AddFieldAddress(fieldPointer(), from, random.Below(kFields));
      } else {
        const CallSiteId site = graph.AddIndirectCall(var());
        problem.sites.resize(site + 1);
        problem.sites[site] = Problem::Site{{remoteVar(), var()}, var()};
      }
    }
    // Function pointers: each module takes its functions' addresses, the second of a
    // pair its partner's too.
    for (std::uint32_t f = 0; f < kFunctions; ++f) {
      graph.AddAddressOf(var(), base + kVars + kHeap + f);
      if (partner != base) graph.AddAddressOf(var(), partner + kVars + kHeap + f);
    }
  }
}

struct Result {
  double seconds = 0;
  std::size_t nodes = 0, constraints = 0, edges = 0, merged = 0, passes = 0, calls = 0;
  std::size_t facts = 0;  ///< (node, object) pairs in the solution
  std::size_t graphBytes = 0;
  SolverMemory memory;  ///< the solver's heap after solving
  std::string problem;
};

Result Run(const std::string& name, std::size_t size, std::uint64_t seed) {
  Problem problem;
  if (name == "cycle") {
    BuildLine(problem, size, true, true, false);
  } else if (name == "cycle-late") {
    BuildLine(problem, size, true, true, true);
  } else if (name == "chain") {
    BuildLine(problem, size, false, false, false);
  } else if (name == "load-chain") {
    BuildLoadChain(problem, size);
  } else if (name == "shared") {
    BuildShared(problem, size);
  } else if (name == "random") {
    BuildRandom(problem, size, seed);
  } else {
    std::fprintf(stderr, "vantor_bench_solver: unknown case '%s'\n", name.c_str());
    std::exit(2);
  }
  ConstraintSolver solver(problem.graph);
  solver.SetCallTargetHandler([&problem](ConstraintGraph& graph, CallSiteId s, NodeId f) {
    if (s >= problem.sites.size() || f >= problem.functionOf.size()) return;
    const std::int32_t index = problem.functionOf[f];
    if (index < 0) return;
    const Problem::Function& function = problem.functions[static_cast<std::size_t>(index)];
    const Problem::Site& site = problem.sites[s];
    graph.AddCopy(function.params[0], site.args[0]);
    graph.AddCopy(function.params[1], site.args[1]);
    graph.AddCopy(site.result, function.result);
  });
  const auto start = std::chrono::steady_clock::now();
  solver.Solve();
  const auto stop = std::chrono::steady_clock::now();
  Result result;
  result.seconds = std::chrono::duration<double>(stop - start).count();
  result.nodes = problem.graph.NodeCount();
  result.constraints = solver.Statistics().constraints;
  result.edges = solver.Statistics().copyEdges;
  result.merged = solver.Statistics().mergedNodes;
  result.passes = solver.Statistics().cyclePasses;
  result.calls = solver.Statistics().callTargets;
  for (NodeId node = 0; node < result.nodes; ++node) result.facts += solver.PointsTo(node).Size();
  result.graphBytes = problem.graph.HeapBytes();
  result.memory = solver.Memory();
  if (problem.check != nullptr) result.problem = problem.check(problem, solver);
  return result;
}

void PrintRow(const char* name, std::size_t size, const Result& r, long maxrssKb) {
  std::printf("| %s | %zu | %zu | %zu | %zu | %zu | %zu | %zu | %zu | %.3f | %.1f | %.1f |%s\n",
              name, size, r.nodes, r.constraints, r.edges, r.merged, r.passes, r.calls, r.facts,
              r.seconds,
              r.constraints == 0 ? 0.0 : r.seconds * 1e9 / static_cast<double>(r.constraints),
              static_cast<double>(maxrssKb) / 1024.0,
              r.problem.empty() ? "" : (" WRONG: " + r.problem).c_str());
  std::fflush(stdout);
}

/// Runs one case in a child and prints its row with the child's peak memory.
int RunChild(const char* name, std::size_t size, std::uint64_t seed) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return 1;
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    close(pipeFds[0]);
    const Result r = Run(name, size, seed);
    const int ok = r.problem.empty() ? 1 : 0;
    char line[512];
    const int length =
        std::snprintf(line, sizeof line, "%.9f %zu %zu %zu %zu %zu %zu %zu %d", r.seconds, r.nodes,
                      r.constraints, r.edges, r.merged, r.passes, r.calls, r.facts, ok);
    if (write(pipeFds[1], line, static_cast<std::size_t>(length)) != length) _exit(1);
    _exit(0);
  }
  close(pipeFds[1]);
  char line[512] = {};
  std::size_t used = 0;
  ssize_t got;
  while ((got = read(pipeFds[0], line + used, sizeof line - 1 - used)) > 0) {
    used += static_cast<std::size_t>(got);
  }
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::printf("| %s | %zu | failed |\n", name, size);
    return 1;
  }
  Result r;
  int ok = 0;
  std::sscanf(line, "%lf %zu %zu %zu %zu %zu %zu %zu %d", &r.seconds, &r.nodes, &r.constraints,
              &r.edges, &r.merged, &r.passes, &r.calls, &r.facts, &ok);
  if (ok == 0) r.problem = "check failed";
  PrintRow(name, size, r, usage.ru_maxrss);
  return ok == 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--max") != 0) {
    const std::uint64_t seed = argc >= 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
    const std::size_t size = std::strtoull(argv[2], nullptr, 10);
    const Result r = Run(argv[1], size, seed);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    PrintRow(argv[1], size, r, usage.ru_maxrss);
    const auto mb = [](std::size_t bytes) { return static_cast<double>(bytes) / 1e6; };
    std::printf(
        "heap after solving, MB: graph %.1f, solver %.1f (node arrays %.1f, sets %.1f, "
        "edges %.1f, items %.1f, other %.1f)\n",
        mb(r.graphBytes), mb(r.memory.Total()), mb(r.memory.nodeArrays), mb(r.memory.sets),
        mb(r.memory.edges), mb(r.memory.items), mb(r.memory.other));
    return r.problem.empty() ? 0 : 1;
  }
  std::size_t maxModules = 100000;
  if (argc == 3) maxModules = std::strtoull(argv[2], nullptr, 10);
  std::printf(
      "| case | size | nodes | constraints | copy edges | merged | cycle passes | "
      "call targets | points-to facts | solve s | ns/constraint | peak RSS MB |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  int failures = 0;
  failures += RunChild("cycle", 100000, 1);
  failures += RunChild("cycle-late", 100000, 1);
  failures += RunChild("chain", 1000000, 1);
  failures += RunChild("load-chain", 1000000, 1);
  for (std::size_t modules : {1000, 2000, 4000}) failures += RunChild("shared", modules, 1);
  for (std::size_t modules = 100; modules <= maxModules; modules *= 10) {
    failures += RunChild("random", modules, 1);
    if (modules * 3 <= maxModules) failures += RunChild("random", modules * 3, 1);
  }
  return failures == 0 ? 0 : 1;
}
