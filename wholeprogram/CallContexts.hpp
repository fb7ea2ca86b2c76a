// CallContexts.hpp - per-call-site copies of small functions and of allocation wrappers.
//
// The analysis is context-insensitive: a function called from two places
// joins what both pass it. For two kinds of function that costs the most
// and copies the least, every direct call site gets a copy of the function's
// body of its own, made from the constraints the walk recorded for the body
// (FunctionBodies) before the solver runs:
// - allocation wrappers (AllocationWrappers): the copy's allocation sites are
//   new heap objects named after the call the copy stands for, so each
//   caller of xmalloc gets blocks of its own, fields the wrapper stores into
//   them included;
// - small functions that move pointers between their parameters, their
//   result and the objects those point to (getters, setters, list and tree
//   primitives): a bounded number of own constraints and calls, a pointer
//   among the parameters or the result, and no allocation but through
//   wrappers.
// A copy has fresh nodes for the body's own nodes (same kinds and types)
// and copies of its constraints and call sites, bound like the original's
// but to the copy; shared nodes (globals, functions, literals, other
// functions' nodes) stay shared. Calls in a copy are copied again up to a
// depth; a call of a function whose copy is already among the copies that
// led to it (recursion) goes to that copy, and a recursive call in the
// original body to the original. Copies stop when the constraints they add
// would exceed a share of those the walk made; what is left, calls through
// pointers and methods included, stays bound to the one shared body, which
// keeps every copy sound. Analysis layer.
#ifndef VANTOR_WHOLEPROGRAM_CALLCONTEXTS_HPP
#define VANTOR_WHOLEPROGRAM_CALLCONTEXTS_HPP

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "solver/ConstraintGraph.hpp"
#include "solver/ObjectTable.hpp"
#include "wholeprogram/AllocationWrappers.hpp"
#include "wholeprogram/FunctionBodies.hpp"
#include "wholeprogram/ProgramDeclarations.hpp"
#include "wholeprogram/ProgramFacts.hpp"

namespace VantorAnalysis {

class CallContexts {
 public:
  /// How much is copied.
  struct Limits {
    /// Own constraints of a small function copied per call site.
    std::size_t smallConstraints = 40;
    /// Its call sites.
    std::size_t smallCalls = 4;
    /// Own constraints of an allocation wrapper copied per call site.
    std::size_t wrapperConstraints = 400;
    /// Copies nested in copies, the first being depth 1.
    unsigned depth = 4;
    /// The constraints all copies may add, as a share of the walk's, but
    /// at least `floor`: small programs copy everything they can.
    double growth = 0.5;
    std::size_t floor = 20000;
  };

  CallContexts(const ProgramDeclarations& declarations, ConstraintGraph& graph,
               ObjectTable& objects, ProgramFacts& facts)
      : decls_(declarations), graph_(graph), objects_(objects), facts_(facts) {}
  CallContexts(const CallContexts&) = delete;
  CallContexts& operator=(const CallContexts&) = delete;

  void SetLimits(const Limits& limits) { limits_ = limits; }

  /// Chooses the functions to copy among `bodies` (wrappers marked in
  /// `wrappers`) and copies them for the direct call sites of the facts.
  void Build(std::vector<OwnedBody> bodies, const std::vector<bool>& wrappers,
             const std::function<SiteCallee(std::size_t)>& callee);

  /// The nodes the call site binds to: its copy's, or `shared`.
  FunctionNodes& Callee(std::size_t site, FunctionNodes& shared);

  /// Copies made.
  std::size_t Count() const { return contexts_.size(); }
  /// Constraints the copies added.
  std::size_t AddedConstraints() const { return added_; }

  /// @name Reading the result
  /// @{
  /// The node a report shows in place of `node`: the original of a copy's
  /// local, parameter or temporary (or its field), `node` itself for
  /// anything else, the copies' heap objects included.
  NodeId ReportedAs(NodeId node) const;
  /// True when `node` is (a field of) a copy of another node.
  bool IsCopy(NodeId node) const;
  /// The pairs of nodes that stand for (a, b) in some context: (a, b)
  /// itself, and their copies in each copy of the body they belong to; for
  /// nodes of two copied functions, every copy of one beside every copy of
  /// the other. Empty when those would be more than kMostPairs: the caller
  /// answers "may alias" then.
  std::vector<std::pair<NodeId, NodeId>> ContextPairs(NodeId a, NodeId b) const;
  static constexpr std::size_t kMostPairs = 1 << 16;
  /// @}

 private:
  static constexpr std::size_t kOriginal = static_cast<std::size_t>(-1);
  struct Context {
    std::size_t body = 0;  ///< index into bodies_
    std::size_t parent = kOriginal;
    unsigned depth = 1;
    /// Where the copy's allocations are said to be: "main.c:12", with the
    /// contexts around it in brackets.
    std::string place;
    std::string file;
    int line = 0;
    std::vector<NodeId> nodes;  ///< the copies of the body's own nodes, in their order
    FunctionNodes function;
  };

  bool Small(const OwnedBody& body, const std::function<SiteCallee(std::size_t)>& callee) const;
  /// The cost in constraints of one copy of the body.
  std::size_t Cost(const OwnedBody& body) const;
  /// Copies body `b` for `site`, in the copy `parent`; returns the
  /// context's index.
  std::size_t Copy(std::size_t b, std::size_t site, std::size_t parent,
                   std::vector<std::size_t>& madeSites);
  NodeId Mapped(const Context& context, NodeId node) const;
  /// The body `node` is an own node of, among bodies with copies.
  std::size_t BodyOf(NodeId node) const;
  std::vector<NodeId> AllCopies(NodeId node) const;

  const ProgramDeclarations& decls_;
  ConstraintGraph& graph_;
  ObjectTable& objects_;
  ProgramFacts& facts_;
  Limits limits_;

  std::vector<OwnedBody> bodies_;
  std::vector<bool> wrappers_;
  std::deque<Context> contexts_;
  std::vector<std::vector<std::size_t>> bodyContexts_;        ///< per body, its copies
  std::unordered_map<std::size_t, std::size_t> siteContext_;  ///< site -> copy it binds to
  std::vector<NodeId> originalOf_;        ///< per node: the node it is a copy of, or kNoNode
  std::vector<std::uint32_t> ownerBody_;  ///< per node: the copied body it is own to
  std::size_t added_ = 0;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_CALLCONTEXTS_HPP
