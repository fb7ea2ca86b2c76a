// fuzz_vantor_analysis.cpp - fuzz target: the whole analysis over the input bytes.
//
// Runs both passes of vantor in-process (VantorDriver::RunPasses) over the input as an
// in-memory document, three times: Andersen's analysis with the text report, Andersen's
// analysis with the GraphViz digraph, and the run without an algorithm. A parse with a
// handler that does nothing decides whether the document itself is acceptable; the
// analysis must then agree with it: it may not fail on a document the reader accepts
// (that would be an exception escaping a policy), nor succeed on one the reader refuses.
// The outputs must keep their fixed frame. Finally an accepted document is written to a
// file and analysed from there, as the program does: libxml2 then reads it in pieces and
// splits its text elsewhere, and the report must not change.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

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

// Runs both passes over the controllers `open` makes; returns the standard output.
std::string Analyse(const VantorDriver::ControllerFactory& open, Verdict verdict,
                    const VantorDriver::RunOptions& options) {
  std::ostringstream out, err;
  try {
    VantorDriver::RunPasses(open, options, out, err);
  } catch (const SAXError& error) {
    // An exception thrown by a policy reaches here as SAXError too: only a document the
    // reader refuses on its own may fail.
    fuzz::TouchString(error.what());
    FUZZ_CHECK(verdict == Verdict::Refused);
    FUZZ_CHECK(out.str().empty());
    return std::string();
  } catch (const std::string&) {
    FUZZ_CHECK(verdict == Verdict::Missing);
    return std::string();
  }
  FUZZ_CHECK(verdict == Verdict::Accepted);
  FUZZ_CHECK(err.str().empty());
  CheckFrame(options, out.str());
  return out.str();
}

// A scratch file reused for every input of the process.
const std::string& ScratchFile() {
  static const std::string path = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vantor-fuzz-XXXXXX";
    int fd = mkstemp(pattern.data());
    FUZZ_CHECK(fd >= 0);
    close(fd);
    std::atexit([] { std::remove(ScratchFile().c_str()); });
    return pattern;
  }();
  return path;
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

  auto fromMemory = [&text] { return std::make_unique<VarselController>(text); };
  const std::string memoryReport = Analyse(fromMemory, verdict, report);
  Analyse(fromMemory, verdict, digraph);
  Analyse(fromMemory, verdict, noAlgorithm);

  if (verdict == Verdict::Accepted) {
    const std::string& path = ScratchFile();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(std::fwrite(text.data(), 1, text.size(), file) == text.size());
    std::fclose(file);
    auto fromFile = [&path] { return std::make_unique<VarselController>(path.c_str()); };
    FUZZ_CHECK(Analyse(fromFile, verdict, report) == memoryReport);
  }
  return 0;
}
