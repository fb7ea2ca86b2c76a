// WholeProgramRun.cpp - the whole-program analysis as the vantor program runs it.
#include "tools/WholeProgramRun.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>

#include "policies/MarkupTree.hpp"
#include "policies/MarkupTreePolicy.hpp"
#include "tools/DocumentWalk.hpp"
#include "tools/ExitStatus.hpp"
#include "tools/JoiningDispatcher.hpp"
#include "tools/MainFunctions.hpp"
#include "tools/Stopwatch.hpp"
#include "wholeprogram/LibrarySummaries.hpp"
#include "wholeprogram/PointsToExplanation.hpp"
#include "wholeprogram/WholeProgramAnalysis.hpp"
#include "wholeprogram/WholeProgramReport.hpp"

namespace VantorDriver {
namespace {

using VantorAnalysis::WholeProgramAnalysis;

/// One walk over every input with a tree policy feeding `consumer`.
void WalkWith(const std::vector<ControllerFactory>& inputs,
              VantorPolicies::MarkupTreeConsumer& consumer, int walk, RunObserver& observer) {
  // Declared before the dispatcher and so destroyed after it: whatever WalkInputs leaves in this
  // vector stays alive for as long as the dispatcher does.
  std::vector<std::unique_ptr<VarselController>> controllers;
  JoiningDispatcher dispatcher({new VantorPolicies::MarkupTreePolicy(consumer)}, false);
  for (const std::string& name : VantorPolicies::ElementsToRegister()) dispatcher.AddEvent(name);
  observer.WalkStarts(walk);
  WalkInputs(inputs, dispatcher, controllers, observer);
  observer.WalkEnds(walk);
}

/// Gives the analysis the summaries of --summary; false, with the message on
/// err, at the first one that is not NAME=EFFECT.
bool AddSummaries(WholeProgramAnalysis& analysis, const std::vector<std::string>& summaries,
                  std::ostream& err) {
  for (const std::string& summary : summaries) {
    const std::size_t equals = summary.find('=');
    const VantorAnalysis::LibraryEffect effect =
        equals == std::string::npos
            ? VantorAnalysis::LibraryEffect::Unknown
            : VantorAnalysis::LibraryEffectNamed(summary.substr(equals + 1));
    if (effect == VantorAnalysis::LibraryEffect::Unknown || equals == 0) {
      err << "vantor: --summary '" << summary
          << "': expected NAME=EFFECT, EFFECT one of alloc, realloc, copy, first, none"
          << std::endl;
      return false;
    }
    analysis.AddSummary(summary.substr(0, equals), effect);
  }
  return true;
}

/// Gives the analysis the summaries of the files of --summaries; false, with
/// the message on err, for a file that cannot be read or a line that does not
/// parse.
bool AddSummaryFiles(WholeProgramAnalysis& analysis, const std::vector<std::string>& files,
                     std::ostream& err) {
  for (const std::string& file : files) {
    std::ifstream in(file);
    std::map<std::string, VantorAnalysis::LibrarySummary> read;
    std::string error;
    if (!in) {
      err << "vantor: " << file << ": cannot read: " << std::strerror(errno) << std::endl;
      return false;
    }
    if (!VantorAnalysis::ReadSummaries(in, read, error)) {
      err << "vantor: " << file << ':' << error << std::endl;
      return false;
    }
    analysis.AddSummaries(read);
  }
  return true;
}

/// The answer to --why: the steps for the first copy of the pointer whose
/// set holds an object of the name. Returns 2 (the message on err) when
/// either name is unknown.
int WriteWhy(const WholeProgramAnalysis& analysis, const std::string& pointerName,
             const std::string& objectName, std::ostream& out, std::ostream& err) {
  const std::vector<VantorAnalysis::NodeId> pointers =
      VantorAnalysis::FindPointer(analysis, pointerName);
  if (pointers.empty()) {
    err << "vantor: --why: no pointer named '" << pointerName << "'" << std::endl;
    return kExitUsage;
  }
  const std::vector<VantorAnalysis::NodeId> objects =
      VantorAnalysis::FindObjects(analysis, objectName);
  if (objects.empty()) {
    err << "vantor: --why: no object named '" << objectName << "'" << std::endl;
    return kExitUsage;
  }
  for (VantorAnalysis::NodeId pointer : pointers)
    for (VantorAnalysis::NodeId object : objects) {
      const auto steps = VantorAnalysis::ExplainPointsTo(analysis, pointer, object);
      if (steps.empty()) continue;
      out << pointerName << " may point to " << objectName << ":\n";
      VantorAnalysis::WriteExplanation(analysis, steps, out);
      return kExitSuccess;
    }
  out << pointerName << " does not point to " << objectName << std::endl;
  return kExitSuccess;
}

/// Writes the output the options chose. Returns the exit status: 1 when an
/// assertion of --check failed, 2 (the message on err) when a name of
/// --alias is unknown.
int WriteResult(const WholeProgramAnalysis& analysis, const WholeProgramOptions& options,
                std::ostream& out, std::ostream& err) {
  if (!options.alias.empty()) {
    std::vector<std::vector<VantorAnalysis::NodeId>> nodes;
    for (const std::string& name : options.alias) {
      nodes.push_back(VantorAnalysis::FindPointer(analysis, name));
      if (nodes.back().empty()) {
        err << "vantor: --alias: no pointer named '" << name << "'" << std::endl;
        return kExitUsage;
      }
    }
    const bool alias = VantorAnalysis::MayAliasByName(analysis, nodes[0], nodes[1]);
    out << options.alias[0] << ' ' << options.alias[1] << ": " << (alias ? "may alias" : "no alias")
        << std::endl;
  } else if (!options.why.empty()) {
    return WriteWhy(analysis, options.why[0], options.why[1], out, err);
  } else if (options.check) {
    if (VantorAnalysis::WriteChecks(analysis, out) != 0) return kExitInputFailure;
  } else if (options.json) {
    VantorAnalysis::WriteJson(analysis, options.callGraph, out);
  } else if (options.graphviz) {
    VantorAnalysis::WriteGraphViz(analysis, out);
    if (options.callGraph) VantorAnalysis::WriteCallGraphDot(analysis, out);
  } else {
    VantorAnalysis::WriteText(analysis, out);
    if (options.callGraph) {
      out << "\ncall graph:\n";
      VantorAnalysis::WriteCallGraphText(analysis, out);
    }
  }
  return kExitSuccess;
}

/// The line of --stats: the counts of the solved analysis and the seconds
/// its collection and its solving took.
void WriteStats(const WholeProgramAnalysis& analysis, std::size_t warnings, double collected,
                double solved, std::ostream& err) {
  std::size_t objects = 0;
  const VantorAnalysis::ConstraintGraph& graph = analysis.Graph();
  for (VantorAnalysis::NodeId node = 0; node < graph.NodeCount(); ++node)
    objects += graph.Kind(node) != VantorAnalysis::ObjectKind::Temporary ? 1 : 0;
  const auto& externals = analysis.ExternalCalls();
  std::size_t externalCalls = 0;
  for (const auto& entry : externals) externalCalls += entry.second;
  err << "whole-program: units=" << analysis.Facts().units << " objects=" << objects
      << " constraints=" << graph.Constraints().size()
      << " indirect-calls=" << graph.CallSites().size() << " warnings=" << warnings
      << " external-calls=" << externalCalls << " external-functions=" << externals.size()
      << " collapsed-objects=" << graph.CollapsedObjects()
      << " collapsed-records=" << graph.CollapsedRecords()
      << " wrappers=" << analysis.Wrappers().size() << " contexts=" << analysis.Contexts().Count()
      << " context-constraints=" << analysis.Contexts().AddedConstraints()
      << " collect-seconds=" << collected << " solve-seconds=" << solved << std::endl;
  // The allocation wrappers by name, on a line of their own: there may be many.
  if (!analysis.Wrappers().empty()) {
    err << "whole-program: wrappers:";
    for (std::size_t i = 0; i < analysis.Wrappers().size(); ++i)
      err << (i == 0 ? " " : ", ") << analysis.Wrappers()[i];
    err << std::endl;
  }
}

}  // namespace

int RunWholeProgram(const std::vector<ControllerFactory>& inputs,
                    const WholeProgramOptions& options, std::ostream& out, std::ostream& err,
                    RunObserver* observer) {
  RunObserver silent;
  RunObserver& watch = observer != nullptr ? *observer : silent;
  // The collection is timed from here for --stats, each walk for -t.
  const Stopwatch collection;
  Stopwatch step = collection;
  std::unique_ptr<WholeProgramAnalysis> analysis(new WholeProgramAnalysis());
  if (!AddSummaries(*analysis, options.summaries, err)) return kExitUsage;
  if (!AddSummaryFiles(*analysis, options.summaryFiles, err)) return kExitUsage;
  analysis->SetEscapeModel(options.escape);
  analysis->SetContexts(options.contexts);

  MainFunctions mains(analysis->DeclarationWalk());
  WalkWith(inputs, mains, 1, watch);
  mains.WarnIfSeveral(err);  // the walk's progress line is gone by now
  if (options.timer) {
    WriteTimingLine(err, "first", step);
    step.Restart();
  }
  WalkWith(inputs, analysis->ConstraintWalk(), 2, watch);
  const double collected = collection.Seconds();
  const Stopwatch solving;
  watch.SolvingStarts();
  analysis->SetSolverProgress([&watch](const VantorAnalysis::SolverStatistics& statistics) {
    watch.Solving(statistics.constraints, statistics.nodesProcessed, statistics.largestSet);
  });
  analysis->Solve();
  watch.SolvingEnds();
  const double solved = solving.Seconds();
  const std::size_t warnings = VantorAnalysis::WriteWarnings(*analysis, err);

  const int status = WriteResult(*analysis, options, out, err);
  // An unknown name of --alias or --why ends the run at once.
  if (status == kExitUsage) return status;
  if (options.timer) WriteTimingLine(err, "second", step);
  if (options.stats) WriteStats(*analysis, warnings, collected, solved, err);
  return status;
}

}  // namespace VantorDriver
