// WholeProgramRun.cpp - the whole-program analysis as the vantor program runs it.
#include "tools/WholeProgramRun.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>

#include "wholeprogram/LibrarySummaries.hpp"
#include "wholeprogram/WholeProgramAnalysis.hpp"
#include "wholeprogram/WholeProgramReport.hpp"
#include "policies/MarkupTree.hpp"
#include "policies/MarkupTreePolicy.hpp"
#include "tools/DocumentWalk.hpp"
#include "tools/JoiningDispatcher.hpp"

namespace VantorDriver {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

/// One walk over every input with a tree policy feeding `consumer`.
void WalkWith(const std::vector<ControllerFactory>& inputs,
              VantorPolicies::MarkupTreeConsumer& consumer, int walk, RunObserver& observer) {
  std::vector<std::unique_ptr<VarselController>> controllers;
  JoiningDispatcher dispatcher({new VantorPolicies::MarkupTreePolicy(consumer)}, false);
  for (const std::string& name : VantorPolicies::ElementsToRegister()) dispatcher.AddEvent(name);
  observer.WalkStarts(walk);
  WalkInputs(inputs, dispatcher, controllers, observer);
  observer.WalkEnds(walk);
}

}  // namespace

int RunWholeProgram(const std::vector<ControllerFactory>& inputs,
                    const WholeProgramOptions& options, std::ostream& out, std::ostream& err,
                    RunObserver* observer) {
  RunObserver silent;
  RunObserver& watch = observer != nullptr ? *observer : silent;
  using VantorAnalysis::WholeProgramAnalysis;
  const Clock::time_point start = Clock::now();
  Clock::time_point step = start;
  std::unique_ptr<WholeProgramAnalysis> analysis(new WholeProgramAnalysis());
  for (const std::string& summary : options.summaries) {
    const std::size_t equals = summary.find('=');
    const VantorAnalysis::LibraryEffect effect =
        equals == std::string::npos
            ? VantorAnalysis::LibraryEffect::Unknown
            : VantorAnalysis::LibraryEffectNamed(summary.substr(equals + 1));
    if (effect == VantorAnalysis::LibraryEffect::Unknown || equals == 0) {
      err << "vantor: --summary '" << summary
          << "': expected NAME=EFFECT, EFFECT one of alloc, realloc, copy, first, none"
          << std::endl;
      return kExitUsage;
    }
    analysis->AddSummary(summary.substr(0, equals), effect);
  }
  for (const std::string& file : options.summaryFiles) {
    std::ifstream in(file);
    std::map<std::string, VantorAnalysis::LibrarySummary> read;
    std::string error;
    if (!in) {
      err << "vantor: " << file << ": cannot read: " << std::strerror(errno) << std::endl;
      return kExitUsage;
    }
    if (!VantorAnalysis::ReadSummaries(in, read, error)) {
      err << "vantor: " << file << ':' << error << std::endl;
      return kExitUsage;
    }
    analysis->AddSummaries(read);
  }
  analysis->SetEscapeModel(options.escape);

  WalkWith(inputs, analysis->DeclarationWalk(), 1, watch);
  if (options.timer) {
    err << "\n\n"
        << std::chrono::duration<double, std::milli>(Clock::now() - step).count()
        << "ms passed from the first policy's execution." << std::endl;
    step = Clock::now();
  }
  WalkWith(inputs, analysis->ConstraintWalk(), 2, watch);
  const double collected = SecondsSince(start);
  const Clock::time_point solveStart = Clock::now();
  analysis->Solve();
  const double solved = SecondsSince(solveStart);
  const std::size_t warnings = VantorAnalysis::WriteWarnings(*analysis, err);

  int status = kExitSuccess;
  if (!options.alias.empty()) {
    std::vector<std::vector<VantorAnalysis::NodeId>> nodes;
    for (const std::string& name : options.alias) {
      nodes.push_back(VantorAnalysis::FindPointer(*analysis, name));
      if (nodes.back().empty()) {
        err << "vantor: --alias: no pointer named '" << name << "'" << std::endl;
        return kExitUsage;
      }
    }
    const bool alias = VantorAnalysis::MayAliasByName(*analysis, nodes[0], nodes[1]);
    out << options.alias[0] << ' ' << options.alias[1] << ": " << (alias ? "may alias" : "no alias")
        << std::endl;
  } else if (options.check) {
    if (VantorAnalysis::WriteChecks(*analysis, out) != 0) status = kExitInputFailure;
  } else if (options.json) {
    VantorAnalysis::WriteJson(*analysis, options.callGraph, out);
  } else if (options.graphviz) {
    VantorAnalysis::WriteGraphViz(*analysis, out);
    if (options.callGraph) VantorAnalysis::WriteCallGraphDot(*analysis, out);
  } else {
    VantorAnalysis::WriteText(*analysis, out);
    if (options.callGraph) {
      out << "\ncall graph:\n";
      VantorAnalysis::WriteCallGraphText(*analysis, out);
    }
  }

  if (options.timer)
    err << "\n\n"
        << std::chrono::duration<double, std::milli>(Clock::now() - step).count()
        << "ms passed from the second policy's execution." << std::endl;
  if (options.stats) {
    std::size_t objects = 0;
    const VantorAnalysis::ConstraintGraph& graph = analysis->Graph();
    for (VantorAnalysis::NodeId node = 0; node < graph.NodeCount(); ++node)
      objects += graph.Kind(node) != VantorAnalysis::ObjectKind::Temporary ? 1 : 0;
    const auto& externals = analysis->ExternalCalls();
    std::size_t externalCalls = 0;
    for (const auto& entry : externals) externalCalls += entry.second;
    err << "whole-program: units=" << analysis->Facts().units << " objects=" << objects
        << " constraints=" << graph.Constraints().size()
        << " indirect-calls=" << graph.CallSites().size() << " warnings=" << warnings
        << " external-calls=" << externalCalls << " external-functions=" << externals.size()
        << " collect-seconds=" << collected << " solve-seconds=" << solved << std::endl;
  }
  return status;
}

}  // namespace VantorDriver
