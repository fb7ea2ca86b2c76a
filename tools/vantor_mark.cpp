// vantor_mark.cpp - the vantor-mark program: C and C++ files to Tessel markup.
//
// Usage: vantor-mark [FILE...] [-o FILE] [--archive] [--language C|C++] [--no-position]
//        [--expanded] [-p BUILD_DIR] [--exclude GLOB]... [-j N] [--no-progress] [--macro NAME]...
//        [-- COMPILER-FLAGS...]
// One file gives a single-unit document, several files (or --archive) an
// archive with one unit per file in the order given. With -p the flags of
// each file come from the build folder's compile_commands.json, and without
// files every file it names is converted; the flags after `--` apply to the
// files it does not name; --exclude leaves files of the database out. Files are converted by -j
// threads (the machine's cores by default) and written in order, as soon as each one and all before
// it are done, so only a few converted files are ever held. A file that
// cannot be read, or is not C or C++, is reported on standard error with
// nothing written for it, the others are still converted, and the exit
// status is 1. Part of the tools layer; it uses the frontend library only.
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <boost/program_options.hpp>

#include "frontend/ParallelConverter.hpp"
#include "frontend/SourceMarker.hpp"
#include "frontend/TesselDocument.hpp"
#include "tools/FileProgress.hpp"
#include "tools/OptionChecks.hpp"
#include "tools/SourceCommandLine.hpp"
#include "tools/StandardOutput.hpp"

namespace po = boost::program_options;

namespace {

/// Converted files waiting for their turn, per conversion thread.
constexpr std::size_t kWindowPerThread = 2;

/// What a command line of vantor-mark asks for: one struct that the parse
/// fills and the run reads.
struct MarkCommand {
  std::string program = "vantor-mark";  ///< the name messages begin with
  bool help = false;
  std::vector<std::string> files;       ///< in the order given
  std::string buildDir;                 ///< -p; empty: none
  std::vector<std::string> excludes;    ///< --exclude: database files left out
  VantorFrontend::MarkOptions options;  ///< the flags, language, position marks, macros
  unsigned threads = 1;                 ///< -j, else the cores
  std::optional<std::string> output;    ///< -o FILE; none: standard output
  bool archive = false;                 ///< --archive
  bool progress = true;                 ///< no --no-progress
  bool forceProgress = false;           ///< --progress
};

/// The options --help lists.
po::options_description VisibleOptions() {
  po::options_description visible(
      "vantor-mark [FILE...] [options] [-- compiler flags]\n"
      "Converts C and C++ files to Tessel markup");
  visible.add_options()("help,h", "show this help")("output,o", po::value<std::string>(),
                                                    "write the document to FILE")(
      "archive", "write an archive even for one file")(
      "language", VantorDriver::LanguageValue(), "C or C++: overrides the choice by extension")(
      "no-position", "write no position marks")(
      "expanded",
      "write each unit as compiled: preprocessed, macros expanded and included files in "
      "place, positions naming the file and line each part was written at")(
      "build-dir,p", po::value<std::string>(),
      "take each file's flags from BUILD_DIR/compile_commands.json; without files, convert "
      "every file it names")(
      "exclude", po::value<std::vector<std::string>>()->composing(),
      "with -p and no files: leave out the database's files matching GLOB, as absolute paths "
      "or relative to the database's or the working folder (repeatable)")(
      "jobs,j", VantorDriver::JobsValue(),
      "convert N files at a time (default: the number of cores)")(
      "no-progress", "never show the progress line, even on a terminal")(
      "progress",
      "show the progress line whatever the number of files, and when standard error is not "
      "a terminal as a plain line every 10 seconds")(
      "macro", po::value<std::vector<std::string>>()->composing(),
      "treat NAME as a macro: its calls are marked as macro uses, and the archive lists it "
      "in a macro-list tag (repeatable; implies --archive)");
  return visible;
}

/// Boost's reading of the program's own arguments (argv[0] included); throws
/// VantorDriver::UsageError with its reason.
po::variables_map StoreOptions(const std::vector<std::string>& arguments) {
  po::options_description all;
  // vantor runs the program for its source inputs and has the messages begin with its name.
  all.add(VisibleOptions())
      .add_options()("file", po::value<std::vector<std::string>>(), "")(
          "program-name", po::value<std::string>(), "");
  po::positional_options_description positional;
  positional.add("file", -1);
  po::variables_map values;
  try {
    const std::vector<std::string> own(arguments.begin() + 1, arguments.end());
    po::store(po::command_line_parser(own).options(all).positional(positional).run(), values);
    po::notify(values);
  } catch (const po::error& error) {
    throw VantorDriver::UsageError(error.what());
  }
  return values;
}

/// A C identifier: what --macro takes.
bool IsIdentifier(const std::string& name) {
  return !name.empty() && !std::isdigit(static_cast<unsigned char>(name.front())) &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
         });
}

/// Parses and checks the command line into `command`, in this order: the
/// options, the help, whether there is any input, --language, -j, --macro.
/// Throws VantorDriver::UsageError with the reason of the first check that
/// fails; command.program is the name to begin the message with.
void ParseCommand(int argc, char* argv[], MarkCommand& command) {
  const VantorDriver::SplitArguments split = VantorDriver::SplitAtCompilerFlags(argc, argv);
  const po::variables_map values = StoreOptions(split.own);
  if (values.count("program-name")) command.program = values["program-name"].as<std::string>();
  command.help = values.count("help") != 0;
  if (command.help) return;
  if (values.count("build-dir")) command.buildDir = values["build-dir"].as<std::string>();
  if (values.count("file")) command.files = values["file"].as<std::vector<std::string>>();
  if (command.files.empty() && command.buildDir.empty())
    throw VantorDriver::UsageError("no input files");
  if (values.count("exclude")) command.excludes = values["exclude"].as<std::vector<std::string>>();
  if (!command.excludes.empty() && (command.buildDir.empty() || !command.files.empty()))
    throw VantorDriver::UsageError(
        "--exclude leaves out files of a database: give -p and no files");

  VantorFrontend::MarkOptions& options = command.options;
  options.flags = split.compilerFlags;
  const std::string language = VantorDriver::LanguageOption(values);
  if (!language.empty()) options.language = VantorDriver::ParseLanguage(language);
  const unsigned jobs = VantorDriver::JobsOption(values);
  command.threads = jobs != 0 ? jobs : VantorFrontend::DefaultThreadCount();
  options.positions = !values.count("no-position");
  options.expanded = values.count("expanded") != 0;
  if (values.count("macro")) options.macros = values["macro"].as<std::vector<std::string>>();
  for (const std::string& name : options.macros)
    if (!IsIdentifier(name))
      throw VantorDriver::UsageError("--macro takes an identifier, not '" + name + "'");
  if (values.count("output")) command.output = values["output"].as<std::string>();
  command.archive = values.count("archive") != 0;
  command.progress = !values.count("no-progress");
  command.forceProgress = values.count("progress") != 0;
  if (command.forceProgress && !command.progress)
    throw VantorDriver::UsageError("--progress and --no-progress cannot be combined");
}

/// The jobs of a run and where their document goes.
struct PreparedJobs {
  std::vector<VantorFrontend::ConversionJob> jobs;
  /// The output of -o, or standard output; it keeps the reason of a failed write.
  std::unique_ptr<VantorDriver::DescriptorOutput> target;
  int fd = -1;  ///< the file of -o, when given
  ~PreparedJobs() {
    target.reset();
    if (fd >= 0) close(fd);
  }
};

/// Empty when clang can work in the working folder, else why not: its file
/// system needs the folder's path, which getcwd(3) cannot give beyond PATH_MAX.
std::string WorkingFolderProblem() {
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) != nullptr) return "";
  if (errno == ERANGE || errno == ENAMETOOLONG)
    return "the working folder's path is longer than PATH_MAX (" + std::to_string(PATH_MAX) +
           " bytes), which clang cannot work in; run from a folder with a shorter path";
  return std::string("cannot find the working folder: ") + std::strerror(errno);
}

/// Checks the working folder, plans the jobs (the build folder's database
/// read), then opens the file of -o, in this order. Throws a std::string
/// reason when one fails, UsageError when --exclude leaves no file.
void PrepareJobs(const MarkCommand& command, PreparedJobs& prepared) {
  const std::string problem = WorkingFolderProblem();
  if (!problem.empty()) throw problem;
  prepared.jobs =
      VantorDriver::PlanJobs(command.files, command.buildDir, command.options, command.excludes);
  if (command.output) {
    prepared.fd = open(command.output->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (prepared.fd < 0) throw "cannot write " + *command.output + ": " + std::strerror(errno);
  }
  prepared.target.reset(
      new VantorDriver::DescriptorOutput(prepared.fd >= 0 ? prepared.fd : STDOUT_FILENO));
}

/// Writes the converted files, in order, into the document: one unit or an
/// archive. A file converted on the calling thread streams its content
/// between Start and its call of FileDone; any other comes whole to FileDone.
/// Messages go to err before the content they are about, the progress line
/// erased first.
class DocumentOutput : public VantorFrontend::ConvertedFileStream {
 public:
  DocumentOutput(const MarkCommand& command, const std::vector<VantorFrontend::ConversionJob>& jobs,
                 std::ostream& target, std::ostream& err, VantorDriver::FileProgress& progress)
      : command_(command),
        jobs_(jobs),
        target_(target),
        err_(err),
        progress_(progress),
        single_(jobs.size() == 1 && !command.archive && command.options.macros.empty()),
        archive_(target) {}

  /// The archive's start tag (the macro-list tags stand in an archive only).
  void Begin() {
    if (!single_) archive_.Begin(command_.options.macros);
  }
  void End() {
    if (!single_) archive_.End();
  }
  /// 1 when a file could not be converted, else 0.
  int Status() const { return status_; }

  void Start(std::size_t index, VantorFrontend::ConvertedFile& file) override {
    Report(index, file, false);
    started_ = true;
    StartUnit(index, file.unit);
  }
  void Write(std::string_view text) override {
    target_.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  void FileDone(std::size_t index, VantorFrontend::ConvertedFile& converted) {
    const bool streamed = started_;
    started_ = false;
    if (!streamed)
      Report(index, converted, !converted.unit.ok);
    else if (!converted.diagnostics.empty()) {
      progress_.Erase();
      err_ << converted.diagnostics;
    }
    if (!converted.unit.ok) {
      // A failure after its content began leaves the document unfinished, as
      // the exit status says.
      progress_.Erase();
      err_ << command_.program << ": " << converted.unit.error << "\n";
      if (!command_.files.empty()) {
        const std::string note =
            VantorDriver::WorkingFolderNote(jobs_[index].path, command_.buildDir);
        if (!note.empty()) err_ << command_.program << ": note: " << note << "\n";
      }
      status_ = 1;
    } else {
      if (!streamed) StartUnit(index, converted.unit);
      target_ << converted.unit.content;
      if (single_)
        VantorFrontend::WriteSingleUnitEnd(target_);
      else
        archive_.UnitEnd();
    }
    progress_.FileDone(converted.bytes);
  }

 private:
  // The flags clang refused, each named once, with the first file (in the order
  // written) that had it, and clang's messages; the progress line is erased
  // first when there is anything to say, or the file failed.
  void Report(std::size_t index, VantorFrontend::ConvertedFile& file, bool failed) {
    std::string dropped;
    for (const std::string& flag : file.unit.droppedFlags)
      if (droppedFlags_.insert(flag).second)
        dropped += command_.program + ": " + jobs_[index].path + ": warning: dropped the flag '" +
                   flag + "', which clang does not accept here (named once for all files)\n";
    if (!dropped.empty() || !file.diagnostics.empty() || failed) progress_.Erase();
    err_ << dropped << file.diagnostics;
    file.diagnostics.clear();
  }
  void StartUnit(std::size_t index, const VantorFrontend::MarkedUnit& unit) {
    if (single_)
      VantorFrontend::WriteSingleUnitStart(target_, jobs_[index].path, unit);
    else
      archive_.UnitStart(jobs_[index].path, unit);
  }

  const MarkCommand& command_;
  const std::vector<VantorFrontend::ConversionJob>& jobs_;
  std::ostream& target_;
  std::ostream& err_;
  VantorDriver::FileProgress& progress_;
  const bool single_;
  VantorFrontend::ArchiveWriter archive_;
  std::set<std::string> droppedFlags_;
  bool started_ = false;  ///< the current file's content is being streamed
  int status_ = 0;
};

/// Converts every job and writes each file, in order, as soon as it and all
/// before it are done: one unit, or an archive. With one conversion thread
/// the markup is written as it is made. Returns the exit status: 1 when a
/// file could not be converted (named on err) or the document could not be
/// written.
int ConvertAll(const MarkCommand& command, PreparedJobs& prepared, std::ostream& err,
               bool errIsTerminal) {
  const std::vector<VantorFrontend::ConversionJob>& jobs = prepared.jobs;
  const std::string& program = command.program;
  VantorDriver::FileProgress progress(err, program, jobs.size(), errIsTerminal && command.progress);
  if (command.forceProgress) progress.Force(!errIsTerminal);
  DocumentOutput document(command, jobs, prepared.target->stream(), err, progress);
  document.Begin();
  VantorFrontend::ConvertInOrder(
      jobs, command.threads, kWindowPerThread * command.threads,
      [&](std::size_t index, VantorFrontend::ConvertedFile& converted) {
        document.FileDone(index, converted);
      },
      &document);
  progress.Erase();
  document.End();
  if (const int error = prepared.target->Finish()) {
    err << program << ": write error: " << (command.output ? *command.output + ": " : std::string())
        << std::strerror(error) << "\n";
    return 1;
  }
  return document.Status();
}

/// The whole program: the usage message (exit status 2), the help, or the
/// prepared jobs converted (a failure to prepare them: exit status 1).
int Run(int argc, char* argv[], std::ostream& out, std::ostream& err, bool errIsTerminal) {
  MarkCommand command;
  try {
    ParseCommand(argc, argv, command);
  } catch (const VantorDriver::UsageError& error) {
    err << command.program << ": " << error.what() << "\n";
    return 2;
  }
  if (command.help) {
    out << VisibleOptions();
    return 0;
  }
  PreparedJobs prepared;
  try {
    PrepareJobs(command, prepared);
  } catch (const VantorDriver::UsageError& error) {
    err << command.program << ": " << error.what() << "\n";
    return 2;
  } catch (const std::string& reason) {
    err << command.program << ": " << reason << "\n";
    return 1;
  }
  return ConvertAll(command, prepared, err, errIsTerminal);
}

}  // namespace

int main(int argc, char* argv[]) {
  std::ios::sync_with_stdio(false);
  return Run(argc, argv, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
