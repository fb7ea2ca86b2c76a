// PassesRun.cpp - the two passes of `vantor -a` as the vantor program runs them.
#include "tools/PassesRun.hpp"

#include <memory>
#include <ostream>
#include <utility>

#include "analysis/AndersenJson.hpp"
#include "analysis/VantorAndersen.hpp"
#include "analysis/VantorDeclPolicy.hpp"
#include "analysis/VantorEmptyAlgorithm.hpp"
#include "analysis/VantorPolicy.hpp"
#include "tools/JoiningDispatcher.hpp"
#include "tools/Stopwatch.hpp"

namespace VantorDriver {
namespace {

using Dispatcher = JoiningDispatcher;

/// Writes what the second pass found: Andersen's result in the chosen form.
void Report(VantorAndersen& result, const RunOptions& options, std::ostream& out) {
  if (options.json)
    VantorAnalysis::WriteAndersenJson(result, out);
  else if (options.graphviz)
    result.PrintGraphViz(out);
  else
    result.Print(out);
}

/// Without an algorithm nothing was collected; the graphviz switch has no effect.
void Report(VantorEmptyAlgorithm&, const RunOptions&, std::ostream& out) {
  out << "You specified no algorithm so no pointer data was collected. Please specify an "
         "algorithm as defined in --help."
      << std::endl;
}

/// Builds a dispatcher whose only listener is policy and hands the policy to
/// it; the policy is freed even when the dispatcher cannot be made.
template <typename Policy>
std::unique_ptr<Dispatcher> DispatcherOwning(std::unique_ptr<Policy> policy) {
  std::unique_ptr<Dispatcher> dispatcher(new Dispatcher({policy.get()}, false));
  policy.release();
  return dispatcher;
}

/// The second pass with one algorithm, then its report. The dispatcher
/// (which owns the policy) is destroyed before the controllers, right after
/// the report.
template <typename Algorithm>
void RunSecondPass(const std::vector<ControllerFactory>& inputs,
                   VantorDeclPolicy::VantorDeclData decls, const RunOptions& options,
                   std::ostream& out, RunObserver& observer) {
  std::vector<std::unique_ptr<VarselController>> controllers;
  // The trackers move on into the policy: one copy of them fewer in memory.
  std::unique_ptr<VantorPolicy<Algorithm>> owned(new VantorPolicy<Algorithm>(std::move(decls), {}));
  VantorPolicy<Algorithm>* policy = owned.get();
  std::unique_ptr<Dispatcher> dispatcher = DispatcherOwning(std::move(owned));
  observer.WalkStarts(2);
  WalkInputs(inputs, *dispatcher, controllers, observer);
  observer.WalkEnds(2);
  Report(*policy->GetData(), options, out);
  dispatcher.reset();
}

}  // namespace

void RunPasses(const ControllerFactory& open, const RunOptions& options, std::ostream& out,
               std::ostream& err) {
  RunPasses(std::vector<ControllerFactory>{open}, options, out, err);
}

void RunPasses(const std::vector<ControllerFactory>& inputs, const RunOptions& options,
               std::ostream& out, std::ostream& err, RunObserver* observer) {
  RunObserver silent;
  RunObserver& watch = observer != nullptr ? *observer : silent;
  Stopwatch pass;

  // The first pass's controllers and dispatcher (which owns the policy) live
  // to the end of the run.
  std::vector<std::unique_ptr<VarselController>> firstControllers;
  std::unique_ptr<VantorDeclPolicy> owned(new VantorDeclPolicy({}));
  VantorDeclPolicy* declPolicy = owned.get();
  std::unique_ptr<Dispatcher> firstDispatcher = DispatcherOwning(std::move(owned));
  watch.WalkStarts(1);
  WalkInputs(inputs, *firstDispatcher, firstControllers, watch);
  watch.WalkEnds(1);

  if (options.timer) {
    WriteTimingLine(err, "first", pass);
    pass.Restart();
  }

  VantorDeclPolicy::VantorDeclData decls = declPolicy->GetData();
  if (options.andersen)
    RunSecondPass<VantorAndersen>(inputs, std::move(decls), options, out, watch);
  else
    RunSecondPass<VantorEmptyAlgorithm>(inputs, std::move(decls), options, out, watch);

  if (options.timer) WriteTimingLine(err, "second", pass);
  firstDispatcher.reset();
}

}  // namespace VantorDriver
