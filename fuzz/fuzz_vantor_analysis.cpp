// fuzz_vantor_analysis.cpp - fuzz target: the whole analysis over the input bytes.
//
// Runs both passes of vantor in-process (VantorDriver::RunPasses) over the input as an
// in-memory document, three times: Andersen's analysis with the text report, Andersen's
// analysis with the GraphViz digraph, and the run without an algorithm. A parse with a
// handler that does nothing decides whether the document itself is acceptable; the
// analysis must then agree with it: it may not fail on a document the reader accepts
// (that would be an exception escaping a policy), nor succeed on one the reader refuses.
// The outputs must keep their fixed frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz/FuzzChecks.hpp"
#include "reader/VarselController.hpp"
#include "reader/VarselHandler.hpp"
#include "tools/VantorDriver.hpp"

namespace {

enum class Verdict { Missing, Refused, Accepted };

// What the reader alone makes of the document.
Verdict ReadWithEmptyHandler(const std::string& text) {
  try {
    VarselController controller(text);
    VarselHandler nothing;
    controller.parse(&nothing);
    return Verdict::Accepted;
  } catch (const SAXError& error) {
    fuzz::TouchString(error.what());
    return Verdict::Refused;
  } catch (const std::string&) {
    return Verdict::Missing;
  }
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

void CheckFrame(const VantorDriver::RunOptions& options, const std::string& out) {
  if (!options.andersen) {
    FUZZ_CHECK(out ==
               "You specified no algorithm so no pointer data was collected. Please specify an "
               "algorithm as defined in --help.\n");
  } else if (options.graphviz) {
    FUZZ_CHECK(StartsWith(out, "digraph pointers {\n"));
    FUZZ_CHECK(out.back() == '}');
  } else {
    FUZZ_CHECK(StartsWith(out, "_____________________________________________________\n\n"));
  }
}

void Analyse(const std::string& text, Verdict verdict, const VantorDriver::RunOptions& options) {
  std::ostringstream out, err;
  auto open = [&text] { return std::make_unique<VarselController>(text); };
  try {
    VantorDriver::RunPasses(open, options, out, err);
  } catch (const SAXError& error) {
    // An exception thrown by a policy reaches here as SAXError too: only a document the
    // reader refuses on its own may fail.
    fuzz::TouchString(error.what());
    FUZZ_CHECK(verdict == Verdict::Refused);
    FUZZ_CHECK(out.str().empty());
    return;
  } catch (const std::string&) {
    FUZZ_CHECK(verdict == Verdict::Missing);
    return;
  }
  FUZZ_CHECK(verdict == Verdict::Accepted);
  FUZZ_CHECK(err.str().empty());
  CheckFrame(options, out.str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), data ? size : 0);
  const Verdict verdict = ReadWithEmptyHandler(text);

  VantorDriver::RunOptions report;
  report.andersen = true;
  VantorDriver::RunOptions digraph = report;
  digraph.graphviz = true;
  VantorDriver::RunOptions noAlgorithm;

  Analyse(text, verdict, report);
  Analyse(text, verdict, digraph);
  Analyse(text, verdict, noAlgorithm);
  return 0;
}
