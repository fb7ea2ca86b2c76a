// WholeProgramAnalysis.hpp - the whole-program points-to analysis, end to end.
//
// Owns everything one run of the analysis builds: the declarations of the
// first walk, the constraint graph, object table, memory model and facts of
// the second, and the solver. The walks feed it through the two consumers it
// hands out (DeclarationReader, then ConstraintCollector); Solve then binds
// every call (direct calls now; calls through function pointers as the
// solver finds their targets; method calls through the classes of the
// receiver's objects, solving again until no call gains a target) and leaves
// the sets to read.
// Functions without a body follow their summaries (the user's, then the C
// library's and POSIX's table), calls the library makes back into the
// program included; any other is an unknown external function, which by
// default keeps and may give back every object handed to it and calls every
// function that escaped (the escape model: MemoryModel's world). Analysis
// layer.
#ifndef VANTOR_WHOLEPROGRAM_WHOLEPROGRAMANALYSIS_HPP
#define VANTOR_WHOLEPROGRAM_WHOLEPROGRAMANALYSIS_HPP

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "solver/ConstraintGraph.hpp"
#include "solver/ConstraintSolver.hpp"
#include "solver/ObjectTable.hpp"
#include "wholeprogram/AllocationWrappers.hpp"
#include "wholeprogram/CallContexts.hpp"
#include "wholeprogram/ConstraintCollector.hpp"
#include "wholeprogram/DeclarationReader.hpp"
#include "wholeprogram/LibrarySummaries.hpp"
#include "wholeprogram/MemoryModel.hpp"
#include "wholeprogram/ProgramDeclarations.hpp"
#include "wholeprogram/ProgramFacts.hpp"
#include "wholeprogram/SummaryBinder.hpp"

namespace VantorAnalysis {

/// One edge of the call graph: a call site and a function it may call.
struct CallEdge {
  std::string caller;  ///< "" for initialisers at file scope
  std::string callee;
  std::string file;
  int line = 0;
  bool indirect = false;  ///< through a function pointer or a virtual call
};

class WholeProgramAnalysis {
 public:
  WholeProgramAnalysis();
  WholeProgramAnalysis(const WholeProgramAnalysis&) = delete;
  WholeProgramAnalysis& operator=(const WholeProgramAnalysis&) = delete;

  /// The consumer of the first walk.
  VantorPolicies::MarkupTreeConsumer& DeclarationWalk() { return declarationReader_; }
  /// The consumer of the second walk; made on first call, after the first walk.
  VantorPolicies::MarkupTreeConsumer& ConstraintWalk();

  /// Calls of a function of this name do what `effect` says, whether or not
  /// the program defines it: for allocators and deallocators the program
  /// implements itself, whose free lists would otherwise join every block
  /// of the program into one.
  void AddSummary(const std::string& name, LibraryEffect effect) {
    summaries_[name] = SummaryOfEffect(name, effect);
  }
  /// Calls of these functions follow their summaries (`--summaries FILE`),
  /// as AddSummary's do; a later summary of a name replaces an earlier one.
  void AddSummaries(const std::map<std::string, LibrarySummary>& summaries) {
    for (const auto& [name, summary] : summaries) summaries_[name] = summary;
  }
  /// Off: unknown external functions keep nothing and call nothing, and
  /// integers made pointers point to what they carry only (before the walks).
  void SetEscapeModel(bool on) { memory_.SetEscapeModel(on); }

  /// Off: every function has one body for all its calls (no per-call-site
  /// copies of small functions and allocation wrappers; see CallContexts).
  void SetContexts(bool on) { contextsOn_ = on; }

  /// Solve tells `handler` how far the solver has come (see
  /// ConstraintSolver::SetProgressHandler).
  void SetSolverProgress(ConstraintSolver::ProgressHandler handler) {
    solverProgress_ = std::move(handler);
  }

  /// Binds the calls and solves to the fixed point.
  void Solve();

  /// @name Results, valid after Solve
  /// @{
  const PointsToSet& PointsTo(NodeId node) const { return solver_->PointsTo(node); }
  /// True when the two pointers may hold one address: their sets share an
  /// object, or an object of one is the first member (nested to any depth)
  /// of an object of the other, as `&s` and `&s.first` are.
  bool MayAlias(NodeId a, NodeId b) const;
  const ObjectTable& Objects() const { return objects_; }
  const ConstraintGraph& Graph() const { return graph_; }
  const ProgramFacts& Facts() const { return facts_; }
  const ProgramDeclarations& Declarations() const { return declarations_; }
  /// Sorted and without repeats.
  std::vector<CallEdge> CallGraph() const;
  /// Functions without a body assumed to return an object of their own.
  const std::set<std::string>& AssumedFunctions() const { return assumed_; }
  /// Unknown external functions (no body, no summary) and the number of
  /// call sites bound to each; calls through the external world count as
  /// calls of `external@world`.
  const std::map<std::string, std::size_t>& ExternalCalls() const { return externalCalls_; }
  const SolverStatistics& Statistics() const { return solver_->Statistics(); }
  /// The allocation wrappers found, by reported name, sorted.
  const std::vector<std::string>& Wrappers() const { return wrappers_; }
  /// The per-call-site copies of functions and what they add.
  const CallContexts& Contexts() const { return contexts_; }
  /// @}

 private:
  /// The outermost object whose address `object`'s is: a collapsed object
  /// for any of its fields, else climbs while the object is its base's
  /// first declared field.
  NodeId AddressHolder(NodeId object) const;
  /// MayAlias for two nodes of one context.
  bool MayAliasInContext(NodeId a, NodeId b) const;
  /// Finds the allocation wrappers and, with contexts on, makes the copies.
  void BuildContexts();
  /// What the direct call site calls, for the wrapper search and the copies;
  /// `bodyOf` gives the body of each function defined once.
  SiteCallee CalleeOf(std::size_t site, const std::map<std::size_t, std::ptrdiff_t>& bodyOf);
  void Bind(std::size_t site, std::size_t function, bool indirect);
  /// Whether a call through a pointer at `site` may call `function`, by the
  /// rules a compiler checks such a call with: the arguments fit its
  /// parameters in number (a function declared only as `f()` takes any) and
  /// in the records they point to, and what the result is assigned to fits
  /// what it returns.
  bool Fits(const CallSite& site, std::size_t function) const;
  void BindDefined(CallSite& site, FunctionNodes& function, const FunctionDeclaration* declared);
  void BindSummary(std::size_t siteIndex, const LibrarySummary& summary);
  /// The summary calls of `function` follow: the user's, else none when it
  /// has a body, else the library's row (nullptr: an unknown external).
  const LibrarySummary* SummaryOf(const FunctionNodes& function,
                                  const FunctionDeclaration* declared) const;
  /// A function nothing is known of: see the escape model in MemoryModel.
  void BindExternal(CallSite& site, FunctionNodes& function, const FunctionDeclaration* declared);
  /// A call through a pointer that holds the external world.
  void BindWorldCall(std::size_t siteIndex);
  /// Records a call the library or the world makes, bound as calls through
  /// `callee` are.
  void AddIndirectSite(CallSite site);
  /// Once the world exists: the world calls every function that escaped.
  void WorldCallsBack();
  /// The heap object of an allocating call site, made on first use.
  NodeId HeapOf(std::size_t site);
  /// Binds method sites to the methods of their receivers' classes; true
  /// when a new target was bound.
  bool BindMethods();
  /// True when `method` is virtual in `className` or one of its bases.
  bool IsVirtual(const std::string& className, const std::string& method) const;
  /// The function key of `method` in `className` or its nearest bases.
  std::vector<std::string> FindMethod(const std::string& className,
                                      const std::string& method) const;

  ProgramDeclarations declarations_;
  ConstraintGraph graph_;
  ObjectTable objects_{graph_};
  ProgramFacts facts_;
  /// Makes the nodes of both the constraint walk and the call binder.
  MemoryModel memory_{declarations_, graph_, objects_, facts_};
  DeclarationReader declarationReader_{declarations_};
  std::unique_ptr<ConstraintCollector> collector_;
  std::unique_ptr<ConstraintSolver> solver_;
  ConstraintSolver::ProgressHandler solverProgress_;

  std::map<CallSiteId, std::size_t> indirectSites_;
  /// The call sites the program writes come first in the facts; the sites
  /// after them are made by the library's callbacks and the world, whose
  /// arguments are the analysis's own.
  std::size_t programSites_ = 0;
  std::set<std::pair<std::size_t, std::size_t>> bound_;  ///< (site, function)
  std::vector<CallEdge> edges_;
  std::set<std::string> assumed_;
  std::map<std::string, LibrarySummary> summaries_;
  SummaryBinder summaryBinder_{memory_, graph_};
  std::vector<CallSite> pendingSites_;  ///< made while binding, added after
  bool worldCalls_ = false;
  std::size_t worldSite_ = static_cast<std::size_t>(-1);
  /// Calls through a pointer that holds the world, and the escaped functions
  /// the world calls: each of the first may call each of the second.
  std::vector<std::size_t> worldCallers_;
  /// Gives the solver the world as memory it does not see, once it exists.
  void TellSolverOfWorld();
  std::vector<std::size_t> escapedFunctions_;
  std::map<std::string, std::size_t> externalCalls_;
  std::map<std::string, NodeId> externalObjects_;
  std::map<std::size_t, NodeId> heapOfSite_;
  CallContexts contexts_{declarations_, graph_, objects_, facts_};
  bool contextsOn_ = true;
  std::vector<std::string> wrappers_;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_WHOLEPROGRAMANALYSIS_HPP
