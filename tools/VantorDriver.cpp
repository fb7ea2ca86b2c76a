// VantorDriver.cpp - the run logic of the vantor program.
#include "tools/VantorDriver.hpp"

#include <boost/program_options.hpp>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>

#include <chrono>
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
#include "dispatch/VarselEventDispatcher.hpp"

#ifndef VANTOR_VERSION
#define VANTOR_VERSION "unknown"
#endif

namespace VantorDriver {
namespace {

namespace po = boost::program_options;

using Clock = std::chrono::system_clock;
using Dispatcher = VarselEventDispatch::VarselEventDispatcher<>;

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

/// The line libxml2 recorded for the failure that raised error, or 0 when
/// its last error is a different one (or it has none).
int FailureLine(const VarselController& controller, const SAXError& error) {
  const varsel_context* context = controller.getContext();
  if (context == nullptr || context->parser_context == nullptr) return 0;
  const xmlError* last = xmlCtxtGetLastError(context->parser_context);
  if (last == nullptr || last->code != error.error_code || last->line < 0) return 0;
  return last->line;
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
  if (options.graphviz)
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
/// (which owns the policy) is destroyed before the controller, right after
/// the report.
template <typename Algorithm>
void RunSecondPass(const ControllerFactory& open, VantorDeclPolicy::VantorDeclData decls,
                   const RunOptions& options, std::ostream& out) {
  std::unique_ptr<VarselController> controller = open();
  // The trackers move on into the policy: one copy of them fewer in memory.
  std::unique_ptr<VantorPolicy<Algorithm>> owned(
      new VantorPolicy<Algorithm>(std::move(decls), {}));
  VantorPolicy<Algorithm>* policy = owned.get();
  std::unique_ptr<Dispatcher> dispatcher = DispatcherOwning(std::move(owned));
  Parse(*controller, dispatcher.get());
  Report(*policy->GetData(), options, out);
}

/// The options in their two groups, plus the version switch in a third.
po::options_description DescribeOptions() {
  const unsigned lineLength = po::options_description::m_default_line_length;
  const unsigned descriptionLength = lineLength / 2;

  po::options_description general("Options", lineLength, descriptionLength);
  general.add_options()
      ("help", "produce help message")
      ("graphviz,g", "generate graphViz output")
      ("timer,t", "measure time it takes Vantor to execute")
      ("input", po::value<std::vector<std::string>>(), "name of Tessel file to analyze");

  po::options_description algorithms("Pointer Analysis Algorithms", lineLength,
                                     descriptionLength);
  algorithms.add_options()("andersen,a", "use Andersen's pointer analysis algorithm.");

  po::options_description other("Other options", lineLength, descriptionLength);
  other.add_options()("version", "print the program name and version and exit");

  po::options_description all(lineLength, descriptionLength);
  all.add(general).add(algorithms).add(other);
  return all;
}

}  // namespace

void RunPasses(const ControllerFactory& open, const RunOptions& options, std::ostream& out,
               std::ostream& err) {
  Clock::time_point start = Clock::now();

  // The first pass's controller and dispatcher (which owns the policy) live
  // to the end of the run.
  std::unique_ptr<VarselController> firstController = open();
  std::unique_ptr<VantorDeclPolicy> owned(new VantorDeclPolicy({}));
  VantorDeclPolicy* declPolicy = owned.get();
  std::unique_ptr<Dispatcher> firstDispatcher = DispatcherOwning(std::move(owned));
  Parse(*firstController, firstDispatcher.get());

  if (options.timer) {
    err << "\n\n" << MillisecondsSince(start) << "ms passed from the first policy's execution."
        << std::endl;
    start = Clock::now();
  }

  VantorDeclPolicy::VantorDeclData decls = declPolicy->GetData();
  if (options.andersen)
    RunSecondPass<VantorAndersen>(open, std::move(decls), options, out);
  else
    RunSecondPass<VantorEmptyAlgorithm>(open, std::move(decls), options, out);

  if (options.timer)
    err << "\n\n" << MillisecondsSince(start) << "ms passed from the second policy's execution."
        << std::endl;
}

int RunCommandLine(int argc, const char* const argv[], std::ostream& out, std::ostream& err) {
  po::variables_map options;
  const po::options_description description = DescribeOptions();
  try {
    po::positional_options_description positional;
    positional.add("input", -1);
    po::store(po::command_line_parser(argc, argv).options(description).positional(positional).run(),
              options);
  } catch (const po::error& e) {
    err << kProgramName << ": " << OneLine(e.what())
        << " (run 'vantor --help' for the list of options)" << std::endl;
    return kExitUsage;
  }

  if (options.count("help")) {
    out << description << std::endl;
    return kExitSuccess;
  }
  if (options.count("version")) {
    out << kProgramName << " " << VANTOR_VERSION << std::endl;
    return kExitSuccess;
  }
  if (!options.count("input")) return kExitSuccess;

  // Only the first input is analysed; further ones are accepted and ignored.
  const std::string input = options["input"].as<std::vector<std::string>>().front();
  RunOptions run;
  run.andersen = options.count("andersen") != 0;
  run.graphviz = options.count("graphviz") != 0;
  run.timer = options.count("timer") != 0;

  const ControllerFactory open = [&input] {
    // libxml2 reads a directory as an empty document; say what it is instead.
    struct stat status;
    if (stat(input.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
      throw std::string("Is a directory");
    return std::unique_ptr<VarselController>(new VarselController(input.c_str(), nullptr));
  };
  try {
    RunPasses(open, run, out, err);
  } catch (const std::string& reason) {
    err << kProgramName << ": " << input << ": " << OneLine(reason) << std::endl;
    return kExitInputFailure;
  } catch (const DocumentError& e) {
    err << kProgramName << ": " << input;
    if (e.line > 0) err << ":" << e.line;
    err << ": " << OneLine(e.message) << std::endl;
    return kExitInputFailure;
  } catch (const SAXError& e) {
    err << kProgramName << ": " << input << ": " << OneLine(e.message) << std::endl;
    return kExitInputFailure;
  } catch (const std::bad_alloc&) {
    err << kProgramName << ": " << input << ": out of memory" << std::endl;
    return kExitInputFailure;
  } catch (const std::exception& e) {
    err << kProgramName << ": " << input << ": " << OneLine(e.what()) << std::endl;
    return kExitInputFailure;
  }
  return kExitSuccess;
}

}  // namespace VantorDriver
