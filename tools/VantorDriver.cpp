// VantorDriver.cpp - the run logic of the vantor program.
#include "tools/VantorDriver.hpp"

#include <boost/program_options.hpp>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/VantorAndersen.hpp"
#include "analysis/VantorDeclPolicy.hpp"
#include "analysis/VantorEmptyAlgorithm.hpp"
#include "analysis/VantorPolicy.hpp"
#include "wholeprogram/WholeProgramReport.hpp"
#include "tools/DocumentWalk.hpp"
#include "tools/InputSource.hpp"
#include "tools/JoiningDispatcher.hpp"
#include "tools/ProgressMeter.hpp"
#include "tools/ReaderThreads.hpp"
#include "tools/SourceCommandLine.hpp"
#include "tools/SourceInput.hpp"
#include "tools/WholeProgramRun.hpp"

#ifndef VANTOR_VERSION
#define VANTOR_VERSION "unknown"
#endif

namespace VantorDriver {
namespace {

namespace po = boost::program_options;

// Elapsed times come from a clock that never jumps with the wall clock.
using Clock = std::chrono::steady_clock;
using Dispatcher = JoiningDispatcher;

const char kProgramName[] = "vantor";

/// The reason as one line: libxml2 puts line breaks inside some messages
/// (encoding errors add the offending bytes on a line of their own).
std::string OneLine(std::string reason) {
  for (char& c : reason)
    if (c == '\n' || c == '\r') c = ' ';
  while (!reason.empty() && (reason.back() == ' ' || reason.back() == '\t')) reason.pop_back();
  return reason;
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// The line the reader recorded for the failure that raised error, or 0 when
/// it recorded no position (or a different failure).
int FailureLine(const VarselController& controller, const SAXError& error) {
  const varsel_context* context = controller.getContext();
  if (context == nullptr) return 0;
  const varsel_failure_record* failure = varsel_last_failure(context);
  return failure->code == error.error_code ? failure->line : 0;
}

/// Runs one parse, turning a SAXError into a DocumentError that carries the
/// failure's line.
void Parse(VarselController& controller, VarselHandler* handler) {
  try {
    controller.parse(handler);
  } catch (const SAXError& error) {
    throw DocumentError(error, FailureLine(controller, error));
  }
}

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

/// Names the input under way, and draws the progress line when there is a
/// meter: the first walk expects the bytes the inputs are known to hold, the
/// second what the first one read.
class InputTracker : public RunObserver {
 public:
  InputTracker(std::uint64_t expected, ProgressMeter* meter) : expected(expected), meter(meter) {}

  void WalkStarts(int walk) override {
    if (meter != nullptr) meter->Begin(walk == 1 ? "first walk" : "second walk", expected);
  }
  void InputStarts(std::size_t index) override { current = index; }
  void WalkEnds(int) override {
    if (meter == nullptr) return;
    expected = meter->Count();
    meter->End();
  }

  std::size_t current = 0;

 private:
  std::uint64_t expected;
  ProgressMeter* meter;
};

/// The options in their two groups, plus the version switch and the
/// switches of the program's own in a third, and those of source input.
po::options_description DescribeOptions() {
  const unsigned lineLength = po::options_description::m_default_line_length;
  const unsigned descriptionLength = lineLength / 2;

  po::options_description general("Options", lineLength, descriptionLength);
  general.add_options()("help", "produce help message")("graphviz,g", "generate graphViz output")(
      "timer,t", "measure time it takes Vantor to execute")(
      "input", po::value<std::vector<std::string>>(), "name of Tessel file to analyze");

  po::options_description algorithms("Pointer Analysis Algorithms", lineLength, descriptionLength);
  algorithms.add_options()("andersen,a", "use Andersen's pointer analysis algorithm.");

  po::options_description other("Other options", lineLength, descriptionLength);
  other.add_options()("version", "print the program name and version and exit")(
      "no-progress", "never show the progress line, even on a terminal");

  po::options_description source("C and C++ source input (compiler flags go after --)", lineLength,
                                 descriptionLength);
  source.add_options()("language", po::value<std::string>(),
                       "C or C++: every input not named .xml is source in this language")(
      "build-dir,p", po::value<std::string>(),
      "take each source file's flags from BUILD_DIR/compile_commands.json; without inputs, "
      "analyse every file it names")(
      "jobs,j", po::value<unsigned>(),
      "convert N source files at a time and read each input with N threads (default: the "
      "cores)");

  po::options_description whole("Whole-program analysis", lineLength, descriptionLength);
  whole.add_options()("whole-program,w",
                      "analyse all inputs as one program: loads, stores, fields, heap, calls")(
      "json", "write the result (of -a or -w) as JSON")(
      "callgraph", "with -w: add the call graph, indirect calls resolved")(
      "alias", "--alias A B: whether pointers A and B may alias (names as in the -w report)")(
      "check", "check the program's MAYALIAS/NOALIAS/MUSTALIAS calls against the result")(
      "stats", "with -w: one line of counts and times on standard error")(
      "summary", po::value<std::vector<std::string>>(),
      "with -w, NAME=EFFECT: calls of NAME allocate (alloc), reallocate (realloc), copy memory "
      "(copy), return their first argument (first) or do nothing to pointers (none), whatever "
      "its body does (repeatable)")(
      "summaries", po::value<std::vector<std::string>>(),
      "with -w, FILE: summaries of functions, one per line, as the built-in table of the C "
      "library writes them (repeatable)")(
      "no-escape",
      "with -w: unknown external functions keep nothing, give back nothing but an object "
      "of their own and call nothing");

  po::options_description all(lineLength, descriptionLength);
  all.add(general).add(algorithms).add(whole).add(other).add(source);
  return all;
}

}  // namespace

void WalkInputs(const std::vector<ControllerFactory>& inputs, JoiningDispatcher& dispatcher,
                std::vector<std::unique_ptr<VarselController>>& controllers,
                RunObserver& observer) {
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    observer.InputStarts(i);
    controllers.push_back(inputs[i]());
    dispatcher.SetPosition(i == 0, i + 1 == inputs.size());
    Parse(*controllers.back(), &dispatcher);
  }
}

void RunPasses(const ControllerFactory& open, const RunOptions& options, std::ostream& out,
               std::ostream& err) {
  RunPasses(std::vector<ControllerFactory>{open}, options, out, err);
}

void RunPasses(const std::vector<ControllerFactory>& inputs, const RunOptions& options,
               std::ostream& out, std::ostream& err, RunObserver* observer) {
  RunObserver silent;
  RunObserver& watch = observer != nullptr ? *observer : silent;
  Clock::time_point start = Clock::now();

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
    err << "\n\n"
        << MillisecondsSince(start) << "ms passed from the first policy's execution." << std::endl;
    start = Clock::now();
  }

  VantorDeclPolicy::VantorDeclData decls = declPolicy->GetData();
  if (options.andersen)
    RunSecondPass<VantorAndersen>(inputs, std::move(decls), options, out, watch);
  else
    RunSecondPass<VantorEmptyAlgorithm>(inputs, std::move(decls), options, out, watch);

  if (options.timer)
    err << "\n\n"
        << MillisecondsSince(start) << "ms passed from the second policy's execution." << std::endl;
  firstDispatcher.reset();
}

int RunCommandLine(int argc, const char* const argv[], std::ostream& out, std::ostream& err,
                   bool errIsTerminal) {
  // Everything after `--` is handed to clang for the source inputs.
  const SplitArguments split = SplitAtCompilerFlags(argc, argv);
  // `--alias A B` takes two values, which Boost's parser cannot bound: take
  // them out first.
  std::vector<std::string> alias;
  std::vector<const char*> own;
  for (std::size_t i = 0; i < split.own.size(); ++i) {
    if (i > 0 && split.own[i] == "--alias") {
      if (i + 2 >= split.own.size()) {
        err << kProgramName << ": --alias needs two pointer names"
            << " (run 'vantor --help' for the list of options)" << std::endl;
        return kExitUsage;
      }
      alias = {split.own[i + 1], split.own[i + 2]};
      i += 2;
      continue;
    }
    own.push_back(split.own[i].c_str());
  }
  po::variables_map options;
  const po::options_description description = DescribeOptions();
  auto usage = [&err](const std::string& reason) {
    err << kProgramName << ": " << OneLine(reason)
        << " (run 'vantor --help' for the list of options)" << std::endl;
    return kExitUsage;
  };
  try {
    po::positional_options_description positional;
    positional.add("input", -1);
    po::store(po::command_line_parser(static_cast<int>(own.size()), own.data())
                  .options(description)
                  .positional(positional)
                  .run(),
              options);
  } catch (const po::error& e) {
    return usage(e.what());
  }

  if (options.count("help")) {
    out << description << std::endl;
    return kExitSuccess;
  }
  if (options.count("version")) {
    out << kProgramName << " " << VANTOR_VERSION << std::endl;
    return kExitSuccess;
  }
  const std::string buildDir =
      options.count("build-dir") ? options["build-dir"].as<std::string>() : "";
  if (!options.count("input") && buildDir.empty()) return kExitSuccess;

  // Every input is analysed, in the order given, as one archive of all their units.
  const std::vector<std::string> inputs = options.count("input")
                                              ? options["input"].as<std::vector<std::string>>()
                                              : std::vector<std::string>();
  RunOptions run;
  run.andersen = options.count("andersen") != 0;
  run.graphviz = options.count("graphviz") != 0;
  run.timer = options.count("timer") != 0;
  run.json = options.count("json") != 0;
  WholeProgramOptions whole;
  whole.graphviz = run.graphviz;
  whole.json = run.json;
  whole.timer = run.timer;
  whole.callGraph = options.count("callgraph") != 0;
  whole.check = options.count("check") != 0;
  whole.stats = options.count("stats") != 0;
  whole.alias = alias;
  if (options.count("summary")) whole.summaries = options["summary"].as<std::vector<std::string>>();
  if (options.count("summaries"))
    whole.summaryFiles = options["summaries"].as<std::vector<std::string>>();
  whole.escape = options.count("no-escape") == 0;
  const bool wholeProgram =
      options.count("whole-program") != 0 || whole.callGraph || whole.check || !whole.alias.empty();
  if (wholeProgram && run.andersen) return usage("-a and -w cannot be combined");
  if (run.json && !wholeProgram && !run.andersen) return usage("--json needs -a or -w");
  int status = kExitSuccess;

  SourceOptions sourceOptions;
  sourceOptions.buildDir = buildDir;
  sourceOptions.compilerFlags = split.compilerFlags;
  if (options.count("language")) {
    sourceOptions.language = options["language"].as<std::string>();
    if (!ParseLanguage(sourceOptions.language)) return usage("--language must be C or C++");
  }
  if (options.count("jobs")) {
    sourceOptions.threads = options["jobs"].as<unsigned>();
    if (sourceOptions.threads == 0) return usage("-j must be at least 1");
  }
  const bool languageGiven = !sourceOptions.language.empty();

  ProgressMeter meter(err);
  ProgressMeter* progress = errIsTerminal && !options.count("no-progress") ? &meter : nullptr;
  sourceOptions.progress = progress != nullptr;
  // The name of each prepared source, for messages: a run of source files is
  // named by its first file.
  std::vector<std::string> names;
  std::string failing;
  auto fail = [&](const std::string& reason, int line) {
    meter.End();  // the progress line goes before the message does
    err << kProgramName << ": " << failing;
    if (line > 0) err << ":" << line;
    err << ": " << OneLine(reason) << std::endl;
    return kExitInputFailure;
  };
  try {
    // Every input is checked, every stream copied and all source converted
    // before anything is analysed.
    std::vector<std::unique_ptr<InputSource>> sources;
    std::vector<ControllerFactory> factories;
    std::uint64_t expected = 0;
    bool sizesKnown = true;
    bool standardInputRead = false;
    auto add = [&](std::unique_ptr<InputSource> prepared) {
      const InputSource* source = prepared.get();
      sources.push_back(std::move(prepared));
      names.push_back(source->Name());
      expected += source->ExpectedBytes();
      sizesKnown = sizesKnown && source->ExpectedBytes() > 0;
      const unsigned readers = ReaderThreads(sourceOptions.threads);
      factories.push_back(
          [source, progress, readers] { return ReadingWith(source->Open(progress), readers); });
    };
    // Consecutive source inputs form one document; a build folder without
    // inputs stands for every file of its database.
    auto convert = [&](const std::vector<std::string>& files, const std::string& name) {
      err << std::flush;  // the converter writes to the same standard error
      add(std::unique_ptr<InputSource>(
          new InputSource(name, ConvertSources(files, sourceOptions))));
    };
    if (inputs.empty()) {
      failing = buildDir;
      convert({}, buildDir);
    }
    for (std::size_t current = 0; current < inputs.size();) {
      failing = inputs[current];
      if (IsSourceInput(inputs[current], languageGiven)) {
        std::size_t end = current;
        while (end < inputs.size() && IsSourceInput(inputs[end], languageGiven)) ++end;
        convert(std::vector<std::string>(inputs.begin() + static_cast<std::ptrdiff_t>(current),
                                         inputs.begin() + static_cast<std::ptrdiff_t>(end)),
                inputs[current]);
        current = end;
        continue;
      }
      if (inputs[current] == "-") {
        if (standardInputRead) throw std::string("standard input can be read only once");
        standardInputRead = true;
      }
      add(std::unique_ptr<InputSource>(new InputSource(inputs[current], progress)));
      ++current;
    }
    failing = names.empty() ? std::string() : names.front();
    InputTracker tracker(sizesKnown ? expected : 0, progress);
    try {
      if (wholeProgram)
        status = RunWholeProgram(factories, whole, out, err, &tracker);
      else
        RunPasses(factories, run, out, err, &tracker);
    } catch (...) {
      failing = names[tracker.current];
      throw;
    }
  } catch (const ConversionFailed&) {
    meter.End();  // the converter has named every file it could not convert
    return kExitInputFailure;
  } catch (const std::string& reason) {
    return fail(reason, 0);
  } catch (const DocumentError& e) {
    return fail(e.message, e.line);
  } catch (const SAXError& e) {
    return fail(e.message, 0);
  } catch (const std::bad_alloc&) {
    return fail("out of memory", 0);
  } catch (const std::exception& e) {
    return fail(e.what(), 0);
  }
  return status;
}

}  // namespace VantorDriver
