// VantorDriver.cpp - the command line of the vantor program.
#include "tools/VantorDriver.hpp"

#include <boost/program_options.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tools/InputSource.hpp"
#include "tools/OptionChecks.hpp"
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

const char kProgramName[] = "vantor";

/// The reason as one line: libxml2 puts line breaks inside some messages
/// (encoding errors add the offending bytes on a line of their own).
std::string OneLine(std::string reason) {
  for (char& c : reason)
    if (c == '\n' || c == '\r') c = ' ';
  while (!reason.empty() && (reason.back() == ' ' || reason.back() == '\t')) reason.pop_back();
  return reason;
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
  void SolvingStarts() override {
    if (meter != nullptr) meter->BeginSolving();
  }
  void Solving(std::size_t constraints, std::size_t nodes, std::size_t largest) override {
    if (meter != nullptr) meter->Solving(constraints, nodes, largest);
  }
  void SolvingEnds() override {
    if (meter != nullptr) meter->End();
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
      "no-progress", "never show the progress line, even on a terminal")(
      "progress",
      "with -w: show the progress line even when standard error is not a terminal, as a "
      "plain line every 10 seconds");

  po::options_description source("C and C++ source input (compiler flags go after --)", lineLength,
                                 descriptionLength);
  source.add_options()("language", LanguageValue(),
                       "C or C++: every input not named .xml is source in this language")(
      "build-dir,p", po::value<std::string>(),
      "take each source file's flags from BUILD_DIR/compile_commands.json; without inputs, "
      "analyse every file it names")(
      "exclude", po::value<std::vector<std::string>>()->composing(),
      "with -p and no inputs: leave out the database's files matching GLOB, as absolute paths "
      "or relative to the database's or the working folder (repeatable)")(
      "jobs,j", JobsValue(),
      "convert N source files at a time and read each input with N threads (default: the "
      "cores)");

  po::options_description whole("Whole-program analysis", lineLength, descriptionLength);
  whole.add_options()("whole-program,w",
                      "analyse all inputs as one program: loads, stores, fields, heap, calls")(
      "json", "write the result (of -a or -w) as JSON")(
      "callgraph", "with -w: add the call graph, indirect calls resolved")(
      "alias", "--alias A B: whether pointers A and B may alias (names as in the -w report)")(
      "why",
      "--why P O: the steps by which pointer P may point to object O (names as in the "
      "-w report)")("check",
                    "check the program's MAYALIAS/NOALIAS/MUSTALIAS calls against the result")(
      "stats", "with -w: one line of counts and times on standard error")(
      "expanded", "with -w: convert source inputs as compiled (vantor-mark --expanded)")(
      "summary", po::value<std::vector<std::string>>(),
      "with -w, NAME=EFFECT: calls of NAME allocate (alloc), reallocate (realloc), copy memory "
      "(copy), return their first argument (first) or do nothing to pointers (none), whatever "
      "its body does (repeatable)")(
      "summaries", po::value<std::vector<std::string>>(),
      "with -w, FILE: summaries of functions, one per line, as the built-in table of the C "
      "library writes them (repeatable)")(
      "no-escape",
      "with -w: unknown external functions keep nothing, give back nothing but an object "
      "of their own and call nothing")(
      "no-context",
      "with -w: one body per function for all its calls: no copies per call site of small "
      "functions and allocation wrappers");

  po::options_description all(lineLength, descriptionLength);
  all.add(general).add(algorithms).add(whole).add(other).add(source);
  return all;
}

/// What a command line of vantor asks for: one struct that the parse fills
/// and the run reads.
struct VantorCommand {
  enum class Action { kRun, kHelp, kVersion, kNothing };
  Action action = Action::kRun;
  /// The inputs in the order given: analysed as one archive of all their units.
  std::vector<std::string> inputs;
  bool wholeProgram = false;   ///< -w, or an option only -w takes
  RunOptions passes;           ///< the two passes of -a, or without an algorithm
  WholeProgramOptions whole;   ///< the whole-program analysis of -w
  SourceOptions source;        ///< how source inputs are converted; progress is the run's
  bool progress = true;        ///< no --no-progress
  bool forceProgress = false;  ///< --progress: also when standard error is no terminal
};

/// The program's own arguments (argv[0] included) without `--alias A B` and
/// `--why P O`, whose two names go to `alias` and `why`: Boost's parser
/// cannot bound an option to two values. The pointers point into `own`.
/// Throws UsageError when the names are missing.
std::vector<const char*> TakeOutNamePairs(const std::vector<std::string>& own,
                                          std::vector<std::string>& alias,
                                          std::vector<std::string>& why) {
  std::vector<const char*> rest;
  for (std::size_t i = 0; i < own.size(); ++i) {
    if (i > 0 && (own[i] == "--alias" || own[i] == "--why")) {
      const bool isAlias = own[i] == "--alias";
      if (i + 2 >= own.size())
        throw UsageError(isAlias ? "--alias needs two pointer names"
                                 : "--why needs a pointer name and an object name");
      (isAlias ? alias : why) = {own[i + 1], own[i + 2]};
      i += 2;
      continue;
    }
    rest.push_back(own[i].c_str());
  }
  return rest;
}

/// Boost's reading of the arguments; throws UsageError with its reason.
po::variables_map StoreOptions(const std::vector<const char*>& arguments) {
  const po::options_description description = DescribeOptions();
  po::variables_map options;
  try {
    po::positional_options_description positional;
    positional.add("input", -1);
    po::store(po::command_line_parser(static_cast<int>(arguments.size()), arguments.data())
                  .options(description)
                  .positional(positional)
                  .run(),
              options);
  } catch (const po::error& e) {
    throw UsageError(e.what());
  }
  return options;
}

/// Refuses every option of the whole-program analysis a run without -w
/// would leave unused (those that imply -w are not among them).
void CheckWholeProgramOnly(const po::variables_map& options) {
  for (const char* name :
       {"stats", "summary", "summaries", "no-escape", "no-context", "progress", "expanded"})
    if (options.count(name)) throw UsageError(std::string("--") + name + " needs -w");
}

/// Refuses two options that each choose what is written (-g, --json,
/// --check, --alias), and --callgraph beside an output it does not go into:
/// only one of them would be written.
void CheckOneOutput(const po::variables_map& options, const WholeProgramOptions& whole) {
  std::vector<std::string> chosen;
  if (options.count("graphviz")) chosen.push_back("-g");
  if (options.count("json")) chosen.push_back("--json");
  if (whole.check) chosen.push_back("--check");
  if (!whole.alias.empty()) chosen.push_back("--alias");
  if (!whole.why.empty()) chosen.push_back("--why");
  if (chosen.size() > 1)
    throw UsageError(chosen[0] + " and " + chosen[1] +
                     " cannot be combined: each chooses the output");
  if (whole.callGraph && (whole.check || !whole.alias.empty() || !whole.why.empty()))
    throw UsageError(std::string("--callgraph and ") +
                     (whole.check            ? "--check"
                      : !whole.alias.empty() ? "--alias"
                                             : "--why") +
                     " cannot be combined: the call graph goes with a report");
}

/// Parses and checks the command line, in this order: `--alias`, `--why`, the
/// options, the help, the version, the options that cannot go together or
/// need -w or -p, --language, -j, then whether there is any input. Throws
/// UsageError with the reason of the first check that fails.
VantorCommand ParseCommand(int argc, const char* const argv[]) {
  // Everything after `--` is handed to clang for the source inputs.
  const SplitArguments split = SplitAtCompilerFlags(argc, argv);
  VantorCommand command;
  const po::variables_map options =
      StoreOptions(TakeOutNamePairs(split.own, command.whole.alias, command.whole.why));
  if (options.count("help"))
    command.action = VantorCommand::Action::kHelp;
  else if (options.count("version"))
    command.action = VantorCommand::Action::kVersion;
  if (command.action != VantorCommand::Action::kRun) return command;

  SourceOptions& source = command.source;
  if (options.count("build-dir")) source.buildDir = options["build-dir"].as<std::string>();
  if (options.count("input")) command.inputs = options["input"].as<std::vector<std::string>>();
  RunOptions& passes = command.passes;
  passes.andersen = options.count("andersen") != 0;
  passes.graphviz = options.count("graphviz") != 0;
  passes.timer = options.count("timer") != 0;
  passes.json = options.count("json") != 0;
  WholeProgramOptions& whole = command.whole;
  whole.graphviz = passes.graphviz;
  whole.json = passes.json;
  whole.timer = passes.timer;
  whole.callGraph = options.count("callgraph") != 0;
  whole.check = options.count("check") != 0;
  whole.stats = options.count("stats") != 0;
  if (options.count("summary")) whole.summaries = options["summary"].as<std::vector<std::string>>();
  if (options.count("summaries"))
    whole.summaryFiles = options["summaries"].as<std::vector<std::string>>();
  whole.escape = options.count("no-escape") == 0;
  whole.contexts = options.count("no-context") == 0;
  command.wholeProgram = options.count("whole-program") != 0 || whole.callGraph || whole.check ||
                         !whole.alias.empty() || !whole.why.empty();
  if (command.wholeProgram && passes.andersen) throw UsageError("-a and -w cannot be combined");
  if (passes.json && !command.wholeProgram && !passes.andersen)
    throw UsageError("--json needs -a or -w");
  CheckOneOutput(options, whole);
  if (!command.wholeProgram) CheckWholeProgramOnly(options);
  if (options.count("exclude")) source.excludes = options["exclude"].as<std::vector<std::string>>();
  if (!source.excludes.empty() && (source.buildDir.empty() || !command.inputs.empty()))
    throw UsageError("--exclude leaves out files of a database: give -p and no inputs");

  source.compilerFlags = split.compilerFlags;
  source.language = LanguageOption(options);
  source.threads = JobsOption(options);
  source.expanded = options.count("expanded") != 0;
  command.progress = options.count("no-progress") == 0;
  command.forceProgress = options.count("progress") != 0;
  if (command.forceProgress && !command.progress)
    throw UsageError("--progress and --no-progress cannot be combined");
  if (command.inputs.empty() && source.buildDir.empty())
    command.action = VantorCommand::Action::kNothing;
  return command;
}

/// The inputs of a run, ready for both walks.
struct PreparedInputs {
  std::vector<std::unique_ptr<InputSource>> sources;
  std::vector<ControllerFactory> factories;  ///< one per source, in order
  /// The name of each source, for messages: a run of source files is named
  /// by its first file.
  std::vector<std::string> names;
  std::uint64_t expected = 0;  ///< the bytes of every source, 0 when one is not known
};

/// Checks every input, copies every stream and converts all source, before
/// anything is analysed: consecutive source inputs form one document, and a
/// build folder without inputs stands for every file of its database. The
/// input under way is kept in `failing`, for the message when one cannot be
/// prepared; what cannot be prepared throws (ConversionFailed, a
/// std::string reason, memory exhaustion).
void PrepareInputs(const VantorCommand& command, ProgressMeter* progress, std::ostream& err,
                   PreparedInputs& prepared, std::string& failing) {
  SourceOptions source = command.source;
  source.progress = progress != nullptr;
  // -w shows every phase, the conversion's too, whatever the number of files.
  source.forceProgress = progress != nullptr && command.wholeProgram;
  const unsigned readers = ReaderThreads(source.threads);
  bool sizesKnown = true;
  auto add = [&](std::unique_ptr<InputSource> made) {
    const InputSource* input = made.get();
    prepared.sources.push_back(std::move(made));
    prepared.names.push_back(input->Name());
    prepared.expected += input->ExpectedBytes();
    sizesKnown = sizesKnown && input->ExpectedBytes() > 0;
    prepared.factories.push_back(
        [input, progress, readers] { return ReadingWith(input->Open(progress), readers); });
  };
  auto convert = [&](const std::vector<std::string>& files, const std::string& name) {
    err << std::flush;  // the converter writes to the same standard error
    add(std::unique_ptr<InputSource>(new InputSource(name, ConvertSources(files, source))));
  };

  const std::vector<std::string>& inputs = command.inputs;
  const bool languageGiven = !source.language.empty();
  if (inputs.empty()) {
    failing = source.buildDir;
    convert({}, source.buildDir);
  }
  bool standardInputRead = false;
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
  if (!sizesKnown) prepared.expected = 0;
}

/// Runs the analysis the command chose over the prepared inputs; the input
/// under way is kept in `failing`. Returns the analysis's exit status.
int Analyse(const VantorCommand& command, const PreparedInputs& inputs, ProgressMeter* progress,
            std::ostream& out, std::ostream& err, std::string& failing) {
  failing = inputs.names.empty() ? std::string() : inputs.names.front();
  InputTracker tracker(inputs.expected, progress);
  try {
    if (command.wholeProgram)
      return RunWholeProgram(inputs.factories, command.whole, out, err, &tracker);
    RunPasses(inputs.factories, command.passes, out, err, &tracker);
    return kExitSuccess;
  } catch (...) {
    failing = inputs.names[tracker.current];
    throw;
  }
}

/// The message of an input that failed: the program, the input (and the
/// line, when known), the reason. The progress line goes before it does.
int InputFailure(ProgressMeter& meter, std::ostream& err, const std::string& failing,
                 const std::string& reason, int line) {
  meter.End();
  err << kProgramName << ": " << failing;
  if (line > 0) err << ":" << line;
  err << ": " << OneLine(reason) << std::endl;
  return kExitInputFailure;
}

/// Prepares the inputs and runs the analysis, with the progress line when
/// err is a terminal (for -w from the start of every phase, for the other
/// runs on large inputs), or as plain lines on any err with --progress;
/// reports a failure as one line on err.
int RunCommand(const VantorCommand& command, std::ostream& out, std::ostream& err,
               bool errIsTerminal) {
  ProgressMeter meter(err);
  const bool shown = (errIsTerminal && command.progress) || command.forceProgress;
  ProgressMeter* progress = shown ? &meter : nullptr;
  if (command.wholeProgram) meter.ShowAlways();
  if (!errIsTerminal) meter.SetPlain();
  std::string failing;
  try {
    PreparedInputs inputs;
    PrepareInputs(command, progress, err, inputs, failing);
    return Analyse(command, inputs, progress, out, err, failing);
  } catch (const ConversionFailed& failed) {
    meter.End();  // the converter has named every file it could not convert
    return failed.usage ? kExitUsage : kExitInputFailure;
  } catch (const std::string& reason) {
    return InputFailure(meter, err, failing, reason, 0);
  } catch (const DocumentError& e) {
    return InputFailure(meter, err, failing, e.message, e.line);
  } catch (const SAXError& e) {
    return InputFailure(meter, err, failing, e.message, 0);
  } catch (const std::bad_alloc&) {
    return InputFailure(meter, err, failing, "out of memory", 0);
  } catch (const std::exception& e) {
    return InputFailure(meter, err, failing, e.what(), 0);
  }
}

}  // namespace

int RunCommandLine(int argc, const char* const argv[], std::ostream& out, std::ostream& err,
                   bool errIsTerminal) {
  VantorCommand command;
  try {
    command = ParseCommand(argc, argv);
  } catch (const UsageError& error) {
    err << kProgramName << ": " << OneLine(error.what())
        << " (run 'vantor --help' for the list of options)" << std::endl;
    return kExitUsage;
  }
  switch (command.action) {
    case VantorCommand::Action::kHelp:
      out << DescribeOptions() << std::endl;
      return kExitSuccess;
    case VantorCommand::Action::kVersion:
      out << kProgramName << " " << VANTOR_VERSION << std::endl;
      return kExitSuccess;
    case VantorCommand::Action::kNothing:
      return kExitSuccess;
    case VantorCommand::Action::kRun:
      break;
  }
  return RunCommand(command, out, err, errIsTerminal);
}

}  // namespace VantorDriver
