// vantor_mark.cpp - the vantor-mark program: C and C++ files to Tessel markup.
//
// Usage: vantor-mark [FILE...] [-o FILE] [--archive] [--language C|C++] [--no-position]
//        [--expanded] [-p BUILD_DIR] [-j N] [--no-progress] [--macro NAME]... [--
//        COMPILER-FLAGS...]
// One file gives a single-unit document, several files (or --archive) an
// archive with one unit per file in the order given. With -p the flags of
// each file come from the build folder's compile_commands.json, and without
// files every file it names is converted; the flags after `--` apply to the
// files it does not name. Files are converted by -j threads (the machine's
// cores by default) and written in order, as soon as each one and all before
// it are done, so only a few converted files are ever held. A file that
// cannot be read, or is not C or C++, is reported on standard error with
// nothing written for it, the others are still converted, and the exit
// status is 1. Part of the tools layer; it uses the frontend library only.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/program_options.hpp>

#include "frontend/ParallelConverter.hpp"
#include "frontend/SourceMarker.hpp"
#include "frontend/TesselDocument.hpp"
#include "tools/FileProgress.hpp"
#include "tools/SourceCommandLine.hpp"

namespace po = boost::program_options;

namespace {

/// Converted files waiting for their turn, per conversion thread.
constexpr std::size_t kWindowPerThread = 2;

int Run(int argc, char* argv[], std::ostream& out, std::ostream& err, bool errIsTerminal) {
  const VantorDriver::SplitArguments split = VantorDriver::SplitAtCompilerFlags(argc, argv);
  VantorFrontend::MarkOptions options;
  options.flags = split.compilerFlags;

  po::options_description visible(
      "vantor-mark [FILE...] [options] [-- compiler flags]\n"
      "Converts C and C++ files to Tessel markup");
  visible.add_options()("help,h", "show this help")("output,o", po::value<std::string>(),
                                                    "write the document to FILE")(
      "archive", "write an archive even for one file")(
      "language", po::value<std::string>(), "C or C++: overrides the choice by extension")(
      "no-position", "write no position marks")(
      "expanded",
      "write each unit as compiled: preprocessed, macros expanded and included files in "
      "place, positions naming the file and line each part was written at")(
      "build-dir,p", po::value<std::string>(),
      "take each file's flags from BUILD_DIR/compile_commands.json; without files, convert "
      "every file it names")("jobs,j", po::value<unsigned>(),
                             "convert N files at a time (default: the number of cores)")(
      "no-progress", "never show the progress line, even on a terminal")(
      "macro", po::value<std::vector<std::string>>()->composing(),
      "treat NAME as a macro: its calls are marked as macro uses, and the archive lists it "
      "in a macro-list tag (repeatable; implies --archive)");
  po::options_description all;
  // vantor runs the program for its source inputs and has the messages begin with its name.
  all.add(visible).add_options()("file", po::value<std::vector<std::string>>(), "")(
      "program-name", po::value<std::string>(), "");
  po::positional_options_description positional;
  positional.add("file", -1);
  po::variables_map values;
  try {
    const std::vector<std::string> own(split.own.begin() + 1, split.own.end());
    po::store(po::command_line_parser(own).options(all).positional(positional).run(), values);
    po::notify(values);
  } catch (const po::error& error) {
    err << "vantor-mark: " << error.what() << "\n";
    return 2;
  }
  const std::string program =
      values.count("program-name") ? values["program-name"].as<std::string>() : "vantor-mark";
  if (values.count("help")) {
    out << visible;
    return 0;
  }
  const std::string buildDir =
      values.count("build-dir") ? values["build-dir"].as<std::string>() : "";
  if (!values.count("file") && buildDir.empty()) {
    err << program << ": no input files\n";
    return 2;
  }
  if (values.count("language")) {
    options.language = VantorDriver::ParseLanguage(values["language"].as<std::string>());
    if (!options.language) {
      err << program << ": --language must be C or C++\n";
      return 2;
    }
  }
  unsigned threads = VantorFrontend::DefaultThreadCount();
  if (values.count("jobs")) {
    threads = values["jobs"].as<unsigned>();
    if (threads == 0) {
      err << program << ": -j must be at least 1\n";
      return 2;
    }
  }
  options.positions = !values.count("no-position");
  options.expanded = values.count("expanded") != 0;
  if (values.count("macro")) {
    options.macros = values["macro"].as<std::vector<std::string>>();
    for (const std::string& name : options.macros) {
      const bool identifier = !name.empty() &&
                              !std::isdigit(static_cast<unsigned char>(name.front())) &&
                              std::all_of(name.begin(), name.end(), [](char c) {
                                return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                              });
      if (!identifier) {
        err << program << ": --macro takes an identifier, not '" << name << "'\n";
        return 2;
      }
    }
  }
  const std::vector<std::string> files = values.count("file")
                                             ? values["file"].as<std::vector<std::string>>()
                                             : std::vector<std::string>();

  std::vector<VantorFrontend::ConversionJob> jobs;
  try {
    jobs = VantorDriver::PlanJobs(files, buildDir, options);
  } catch (const std::string& reason) {
    err << program << ": " << reason << "\n";
    return 1;
  }

  std::ofstream file;
  std::ostream* target = &out;
  if (values.count("output")) {
    const std::string path = values["output"].as<std::string>();
    file.open(path, std::ios::binary);
    if (!file) {
      err << program << ": cannot write " << path << "\n";
      return 1;
    }
    target = &file;
  }

  // The macro-list tags stand in an archive only.
  const bool single = jobs.size() == 1 && !values.count("archive") && options.macros.empty();
  VantorFrontend::ArchiveWriter archive(*target);
  if (!single) archive.Begin(options.macros);
  VantorDriver::FileProgress progress(err, program, jobs.size(),
                                      errIsTerminal && !values.count("no-progress"));
  int status = 0;
  std::set<std::string> droppedFlags;  // each reported once, where it is first dropped
  VantorFrontend::ConvertInOrder(
      jobs, threads, kWindowPerThread * threads,
      [&](std::size_t index, VantorFrontend::ConvertedFile& converted) {
        std::string dropped;
        for (const std::string& flag : converted.unit.droppedFlags)
          if (droppedFlags.insert(flag).second)
            dropped += program + ": warning: dropped the flag '" + flag +
                       "', which clang does not accept here\n";
        if (!dropped.empty() || !converted.diagnostics.empty() || !converted.unit.ok)
          progress.Erase();
        err << dropped << converted.diagnostics;
        if (!converted.unit.ok) {
          err << program << ": " << converted.unit.error << "\n";
          status = 1;
        } else if (single) {
          VantorFrontend::WriteSingleUnit(*target, jobs[index].path, converted.unit);
        } else {
          archive.Unit(jobs[index].path, converted.unit);
        }
        progress.FileDone(converted.bytes);
      });
  progress.Erase();
  if (!single) archive.End();
  target->flush();
  if (!*target) {
    err << program << ": write error\n";
    return 1;
  }
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::ios::sync_with_stdio(false);
  return Run(argc, argv, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
