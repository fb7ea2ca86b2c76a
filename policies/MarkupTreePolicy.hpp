// MarkupTreePolicy.hpp - builds a MarkupTree of each top-level construct.
//
// A listener of the dispatch framework for analyses that need whole
// constructs rather than events: it follows every element event, the
// attributes named "type" or "ref" and every run of text, and when an element
// directly inside a unit closes, hands the finished tree to its consumer and
// starts the next. The consumer is also told where each unit begins and ends
// (its file name and language), and which file each construct's position marks
// name (MarkupTree::File, from `pos:file`). Only elements the dispatcher raises events
// for reach the tree: register ElementsToRegister() with the dispatcher
// first. Policies layer; the policy owns the tree it is building and borrows
// its consumer.
#ifndef VANTOR_POLICIES_MARKUPTREEPOLICY_HPP
#define VANTOR_POLICIES_MARKUPTREEPOLICY_HPP

#include <cstdint>
#include <string>

#include "dispatch/EventListener.hpp"
#include "policies/MarkupTree.hpp"

namespace VantorPolicies {

/// What receives the trees.
class MarkupTreeConsumer {
 public:
  virtual ~MarkupTreeConsumer() = default;
  virtual void UnitBegins(const std::string& filename, const std::string& language) = 0;
  /// One construct directly inside the unit, complete; node 0 is its root.
  /// The tree is reused after the call returns.
  virtual void Construct(const MarkupTree& tree) = 0;
  virtual void UnitEnds() = 0;
};

class MarkupTreePolicy : public VarselEventDispatch::EventListener {
 public:
  explicit MarkupTreePolicy(MarkupTreeConsumer& consumer);

 private:
  void InitializeEventHandlers();
  void Open(Tag tag, VarselEventDispatch::VarselEventContext& ctx);
  void Close();
  /// Tells the consumer about the unit under way, once, as soon as its
  /// attributes are known (after the unit's own events).
  void BeginUnitIfDue(const VarselEventDispatch::VarselEventContext& ctx);

  MarkupTreeConsumer& consumer_;
  MarkupTree tree_;
  /// The element depth of the tree's root; 0 while no tree is being built.
  std::uint64_t rootDepth_ = 0;
  /// The depth of the open element of the tree, for attribute events.
  std::uint64_t currentDepth_ = 0;
  /// The file the unit's last position mark named; empty before any `pos:file`.
  std::string positionFile_;
  bool inUnit_ = false;
  bool unitAnnounced_ = false;
};

}  // namespace VantorPolicies

#endif  // VANTOR_POLICIES_MARKUPTREEPOLICY_HPP
