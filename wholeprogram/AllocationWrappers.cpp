// AllocationWrappers.cpp - functions that hand out memory they got from an allocator.
#include "wholeprogram/AllocationWrappers.hpp"

#include <unordered_set>

namespace VantorAnalysis {

bool SummaryAllocates(const LibrarySummary& summary) {
  for (const SummaryEffect& effect : summary.effects)
    if (effect.kind == SummaryEffect::Kind::Assign &&
        effect.target.kind == SummaryValue::Kind::Result &&
        effect.source.kind == SummaryValue::Kind::New)
      return true;
  return false;
}

namespace {

/// What a summarised callee does with the pointer passed as `argument`.
enum class ArgumentUse { Dropped, Returned, Kept };

bool Names(const SummaryValue& value, std::size_t argument) {
  // `*$N` and `*$N.*` read what the objects hold, not the pointer itself.
  return (value.kind == SummaryValue::Kind::Argument || value.kind == SummaryValue::Kind::Cells) &&
         value.argument == argument;
}

ArgumentUse UseOf(const LibrarySummary& summary, std::size_t argument) {
  ArgumentUse use = ArgumentUse::Dropped;
  for (const SummaryEffect& effect : summary.effects) {
    switch (effect.kind) {
      case SummaryEffect::Kind::Copy:
        break;  // moves what the objects hold
      case SummaryEffect::Kind::Assign:
        if (!Names(effect.source, argument)) break;
        if (effect.target.kind != SummaryValue::Kind::Result) return ArgumentUse::Kept;
        use = ArgumentUse::Returned;
        break;
      case SummaryEffect::Kind::Call:
        if (Names(effect.source, argument)) return ArgumentUse::Kept;
        for (const SummaryValue& passed : effect.arguments)
          if (Names(passed, argument)) return ArgumentUse::Kept;
        break;
      case SummaryEffect::Kind::Print:
        // A pointer written out as text (%p) may be read back anywhere.
        if (effect.source.kind == SummaryValue::Kind::Argument &&
            argument >= effect.source.argument)
          return ArgumentUse::Kept;
        break;
      case SummaryEffect::Kind::Scan:
        break;  // writes through the pointers it is given, keeps none
    }
  }
  return use;
}

/// The search in one body, given which bodies are wrappers so far.
class WrapperSearch {
 public:
  WrapperSearch(const OwnedBody& body, const ProgramFacts& facts, const ConstraintGraph& graph,
                const std::function<SiteCallee(std::size_t)>& callee,
                const std::vector<bool>& wrappers)
      : body_(body),
        range_(facts.bodies[body.body]),
        facts_(facts),
        graph_(graph),
        callee_(callee),
        wrappers_(wrappers) {}

  bool IsWrapper() {
    if (!Seed()) return false;
    for (bool grew = true; grew && !kept_;) {
      const std::size_t before = block_.size();
      FollowConstraints();
      FollowCalls();
      grew = block_.size() != before;
    }
    return !kept_ && Holds(facts_.functions[body_.function].result);
  }

 private:
  bool Holds(NodeId node) const { return block_.count(node) != 0; }

  /// The block's address reaches `node`: kept unless the node is the body's.
  void Reaches(NodeId node) {
    if (node == kNoNode) return;
    if (!body_.Owns(node)) {
      kept_ = true;
      return;
    }
    block_.insert(node);
  }

  bool Seed() {
    for (std::size_t s = range_.callsBegin; s < range_.callsEnd; ++s) {
      const CallSite& site = facts_.calls[s];
      if (site.kind != CallSite::Kind::Direct) continue;
      const SiteCallee target = callee_(s);
      const bool allocates = (target.summary != nullptr && SummaryAllocates(*target.summary)) ||
                             (target.body >= 0 && wrappers_[static_cast<std::size_t>(target.body)]);
      if (allocates && site.resultValue != kNoNode) block_.insert(site.resultValue);
    }
    const std::vector<Constraint>& constraints = graph_.Constraints();
    for (std::size_t c = range_.constraintsBegin; c < range_.constraintsEnd; ++c)
      if (constraints[c].kind == ConstraintKind::AddressOf &&
          graph_.Kind(constraints[c].src) == ObjectKind::Heap && body_.Owns(constraints[c].src))
        block_.insert(constraints[c].dst);  // a `new` of the body
    return !block_.empty();
  }

  void FollowConstraints() {
    const std::vector<Constraint>& constraints = graph_.Constraints();
    for (std::size_t c = range_.constraintsBegin; c < range_.constraintsEnd && !kept_; ++c) {
      const Constraint& constraint = constraints[c];
      if (!Holds(constraint.src)) continue;
      switch (constraint.kind) {
        case ConstraintKind::Copy:
        case ConstraintKind::FieldAddress:
        case ConstraintKind::Widen:
          Reaches(constraint.dst);
          break;
        case ConstraintKind::Store:
          // Into the block itself is fine; anywhere else keeps it.
          if (!Holds(constraint.dst)) kept_ = true;
          break;
        case ConstraintKind::AddressOf:
        case ConstraintKind::Load:
          break;
      }
    }
  }

  void FollowCalls() {
    for (std::size_t s = range_.callsBegin; s < range_.callsEnd && !kept_; ++s) {
      const CallSite& site = facts_.calls[s];
      if (Holds(site.pointer)) kept_ = true;
      if (site.kind != CallSite::Kind::Direct) {
        for (const ArgumentValue& argument : site.arguments)
          if (Holds(argument.value) || Holds(argument.address)) kept_ = true;
        if (Holds(site.self)) kept_ = true;
        continue;
      }
      const SiteCallee target = callee_(s);
      if (Holds(site.self) && !target.constructor) kept_ = true;
      for (std::size_t i = 0; i < site.arguments.size() && !kept_; ++i) {
        const ArgumentValue& argument = site.arguments[i];
        if (!Holds(argument.value) && !Holds(argument.address)) continue;
        if (target.summary == nullptr) {
          kept_ = true;
          break;
        }
        const ArgumentUse use = UseOf(*target.summary, i);
        if (use == ArgumentUse::Kept) kept_ = true;
        if (use == ArgumentUse::Returned) Reaches(site.resultValue);
      }
    }
  }

  const OwnedBody& body_;
  const FunctionBody& range_;
  const ProgramFacts& facts_;
  const ConstraintGraph& graph_;
  const std::function<SiteCallee(std::size_t)>& callee_;
  const std::vector<bool>& wrappers_;
  std::unordered_set<NodeId> block_;  ///< own nodes that may hold the block's address
  bool kept_ = false;
};

}  // namespace

std::vector<bool> FindAllocationWrappers(const std::vector<OwnedBody>& bodies,
                                         const ProgramFacts& facts, const ConstraintGraph& graph,
                                         const std::function<SiteCallee(std::size_t)>& callee) {
  std::vector<bool> wrappers(bodies.size(), false);
  // A wrapper of a wrapper is found in the round after its callee: repeat
  // until a round finds none.
  for (bool found = true; found;) {
    found = false;
    for (std::size_t b = 0; b < bodies.size(); ++b) {
      if (wrappers[b]) continue;
      if (WrapperSearch(bodies[b], facts, graph, callee, wrappers).IsWrapper()) {
        wrappers[b] = true;
        found = true;
      }
    }
  }
  return wrappers;
}

}  // namespace VantorAnalysis
