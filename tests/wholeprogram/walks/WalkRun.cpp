// WalkRun.cpp - runs the whole-program analysis in-process on a literal document.
#include "WalkRun.hpp"

#include <algorithm>
#include <set>

#include "dispatch/VarselEventDispatcher.hpp"
#include "policies/MarkupTreePolicy.hpp"
#include "reader/VarselController.hpp"
#include "wholeprogram/WholeProgramReport.hpp"

namespace walk_test {
namespace {

// Parses one literal document through a new controller and dispatcher into the given consumer.
// Analyse does this twice on the same analysis, for declarations and then for constraints, and
// solves after both. TargetsOf and Calls read the solved result back through sets, so tests
// compare sorted vectors without repeats.
void Walk(const std::string& document, VantorPolicies::MarkupTreeConsumer& consumer) {
  VarselController controller(document);
  VarselEventDispatch::VarselEventDispatcher<> dispatcher(
      {new VantorPolicies::MarkupTreePolicy(consumer)}, false);
  for (const std::string& name : VantorPolicies::ElementsToRegister()) dispatcher.AddEvent(name);
  controller.parse(&dispatcher);
}

}  // namespace

std::unique_ptr<VantorAnalysis::WholeProgramAnalysis> Analyse(const std::string& document,
                                                              bool escape, bool contexts) {
  auto analysis = std::make_unique<VantorAnalysis::WholeProgramAnalysis>();
  analysis->SetEscapeModel(escape);
  analysis->SetContexts(contexts);
  Walk(document, analysis->DeclarationWalk());
  Walk(document, analysis->ConstraintWalk());
  analysis->Solve();
  return analysis;
}

std::vector<std::string> TargetsOf(const VantorAnalysis::WholeProgramAnalysis& analysis,
                                   const std::string& pointer) {
  // As reported: a function copied per call site shows what all its copies hold.
  std::set<std::string> names;
  // Tells a reported pointer with no targets, which gives an empty vector, from a name that
  // ReportedPointers does not list, which goes on to the lookup below.
  bool reported = false;
  for (const VantorAnalysis::ReportedPointer& entry : VantorAnalysis::ReportedPointers(analysis))
    if (entry.name == pointer) {
      reported = true;
      for (VantorAnalysis::NodeId target : entry.targets)
        names.insert(analysis.Objects().Name(target));
    }
  if (reported) return {names.begin(), names.end()};
  // For a name not reported, the targets of all nodes found under it are merged; the marker is
  // returned only when there is no such node.
  const std::vector<VantorAnalysis::NodeId> nodes = VantorAnalysis::FindPointer(analysis, pointer);
  if (nodes.empty()) return {"<no pointer>"};
  for (VantorAnalysis::NodeId node : nodes)
    for (VantorAnalysis::NodeId target : analysis.PointsTo(node).ToVector())
      names.insert(analysis.Objects().Name(target));
  return {names.begin(), names.end()};
}

std::vector<std::string> Calls(const VantorAnalysis::WholeProgramAnalysis& analysis) {
  // Repeated calls collapse into one line, but the suffix is part of the key: "f -> g" and "f -> g
  // (indirect)" both stay.
  std::set<std::string> lines;
  for (const VantorAnalysis::CallEdge& edge : analysis.CallGraph())
    lines.insert(edge.caller + " -> " + edge.callee + (edge.indirect ? " (indirect)" : ""));
  return {lines.begin(), lines.end()};
}

}  // namespace walk_test
