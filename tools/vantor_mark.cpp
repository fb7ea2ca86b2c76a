// vantor_mark.cpp - the vantor-mark program: C and C++ files to Tessel markup.
//
// Usage: vantor-mark FILE... [-o FILE] [--archive] [--language C|C++] [--no-position]
//        [-- COMPILER-FLAGS...]
// One file gives a single-unit document, several files (or --archive) an
// archive with one unit per file in the order given. A file that cannot be
// read, or is not C or C++, is reported on standard error with nothing
// written for it, and the exit status is 1. Part of the tools layer; it uses
// the frontend library only.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <boost/program_options.hpp>

#include "frontend/SourceMarker.hpp"
#include "frontend/TesselDocument.hpp"

namespace po = boost::program_options;

namespace {

int Run(int argc, char* argv[], std::ostream& out, std::ostream& err) {
  // Everything after `--` is handed to clang untouched.
  std::vector<std::string> own;
  VantorFrontend::MarkOptions options;
  bool flags = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!flags && argument == "--")
      flags = true;
    else if (flags)
      options.flags.push_back(argument);
    else
      own.push_back(argument);
  }

  po::options_description visible("vantor-mark FILE... [options] [-- compiler flags]");
  visible.add_options()("help,h", "show this help")("output,o", po::value<std::string>(),
                                                    "write the document to FILE")(
      "archive", "write an archive even for one file")(
      "language", po::value<std::string>(), "C or C++: overrides the choice by extension")(
      "no-position", "write no position marks");
  po::options_description all;
  all.add(visible).add_options()("file", po::value<std::vector<std::string>>(), "");
  po::positional_options_description positional;
  positional.add("file", -1);
  po::variables_map values;
  try {
    po::store(po::command_line_parser(own).options(all).positional(positional).run(), values);
    po::notify(values);
  } catch (const po::error& error) {
    err << "vantor-mark: " << error.what() << "\n";
    return 2;
  }
  if (values.count("help")) {
    out << visible;
    return 0;
  }
  if (!values.count("file")) {
    err << "vantor-mark: no input files\n";
    return 2;
  }
  if (values.count("language")) {
    const std::string language = values["language"].as<std::string>();
    if (language == "C")
      options.language = VantorFrontend::Language::kC;
    else if (language == "C++")
      options.language = VantorFrontend::Language::kCxx;
    else {
      err << "vantor-mark: --language must be C or C++\n";
      return 2;
    }
  }
  options.positions = !values.count("no-position");
  options.diagnostics = &err;
  const std::vector<std::string> files = values["file"].as<std::vector<std::string>>();

  std::ofstream file;
  std::ostream* target = &out;
  if (values.count("output")) {
    const std::string path = values["output"].as<std::string>();
    file.open(path, std::ios::binary);
    if (!file) {
      err << "vantor-mark: cannot write " << path << "\n";
      return 1;
    }
    target = &file;
  }

  int status = 0;
  if (files.size() == 1 && !values.count("archive")) {
    const VantorFrontend::MarkedUnit unit = VantorFrontend::MarkFile(files.front(), options);
    if (!unit.ok) {
      err << "vantor-mark: " << unit.error << "\n";
      return 1;
    }
    VantorFrontend::WriteSingleUnit(*target, files.front(), unit);
  } else {
    VantorFrontend::ArchiveWriter archive(*target);
    archive.Begin();
    for (const std::string& path : files) {
      const VantorFrontend::MarkedUnit unit = VantorFrontend::MarkFile(path, options);
      if (!unit.ok) {
        err << "vantor-mark: " << unit.error << "\n";
        status = 1;
        continue;
      }
      archive.Unit(path, unit);
    }
    archive.End();
  }
  target->flush();
  if (!*target) {
    err << "vantor-mark: write error\n";
    return 1;
  }
  return status;
}

}  // namespace

int main(int argc, char* argv[]) { return Run(argc, argv, std::cout, std::cerr); }
