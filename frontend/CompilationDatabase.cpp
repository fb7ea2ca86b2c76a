// CompilationDatabase.cpp - the compile flags a build uses for each of its files.
//
// clang's JSONCompilationDatabase parses the file and finds a file's commands
// (it matches paths the way clang's own tools do); clang's argument adjusters
// take out the output and dependency-file options. What is left here is the
// part clang's tools do by changing the current folder, which a converter
// running files side by side in threads cannot do: relative paths of the
// options that name files or folders are made absolute.
#include "frontend/CompilationDatabase.hpp"

#include <array>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include <clang/Tooling/ArgumentsAdjusters.h>
#include <clang/Tooling/CompilationDatabase.h>
#include <clang/Tooling/JSONCompilationDatabase.h>

namespace VantorFrontend {

namespace fs = std::filesystem;

struct BuildFlags::Database {
  std::unique_ptr<clang::tooling::CompilationDatabase> commands;
};

namespace {

constexpr const char kDatabaseName[] = "compile_commands.json";

/// Options whose value names a file or a folder: written "-I dir", "-Idir" or
/// (those ending in '=') "--sysroot=dir". Longer spellings come before the
/// shorter ones they start with.
constexpr std::array<std::string_view, 16> kPathOptions = {"-include-pch",
                                                           "-include",
                                                           "-imacros",
                                                           "-isystem",
                                                           "-isysroot",
                                                           "-idirafter",
                                                           "-iquote",
                                                           "-iframework",
                                                           "-cxx-isystem",
                                                           "-ivfsoverlay",
                                                           "--sysroot=",
                                                           "--sysroot",
                                                           "-fmodule-map-file=",
                                                           "--include-directory=",
                                                           "-I",
                                                           "-F"};

fs::path Absolute(const fs::path& path, const fs::path& base) {
  return (path.is_absolute() ? path : base / path).lexically_normal();
}

/// value made absolute against directory, unless it is already absolute or
/// is relative to the sysroot ("=dir", "$SYSROOT/dir").
std::string AbsoluteValue(std::string_view value, const fs::path& directory) {
  if (value.empty() || value.front() == '=' || value.substr(0, 8) == "$SYSROOT")
    return std::string(value);
  return Absolute(fs::path(std::string(value)), directory).string();
}

/// The command line of one command as flags for the front end.
std::vector<std::string> FrontEndFlags(const clang::tooling::CompileCommand& command) {
  clang::tooling::CommandLineArguments arguments = command.CommandLine;
  arguments = clang::tooling::getClangStripOutputAdjuster()(arguments, command.Filename);
  arguments = clang::tooling::getClangStripDependencyFileAdjuster()(arguments, command.Filename);

  const fs::path directory = Absolute(command.Directory, fs::current_path());
  const fs::path file = Absolute(command.Filename, directory);
  std::vector<std::string> flags;
  // The first argument is the compiler.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "-c" || argument == "--") continue;
    // The front end names the file itself.
    if (argument == command.Filename ||
        (!argument.empty() && argument.front() != '-' && Absolute(argument, directory) == file))
      continue;
    bool handled = false;
    for (std::string_view option : kPathOptions) {
      if (argument.compare(0, option.size(), option) != 0) continue;
      handled = true;
      if (argument.size() == option.size() && option.back() != '=') {
        // The value is the next argument.
        flags.push_back(argument);
        if (i + 1 < arguments.size()) flags.push_back(AbsoluteValue(arguments[++i], directory));
      } else {
        flags.push_back(std::string(option) +
                        AbsoluteValue(std::string_view(argument).substr(option.size()), directory));
      }
      break;
    }
    if (!handled) flags.push_back(argument);
  }
  return flags;
}

}  // namespace

BuildFlags::BuildFlags(std::unique_ptr<Database> database) : database_(std::move(database)) {}

BuildFlags::~BuildFlags() = default;

std::unique_ptr<BuildFlags> BuildFlags::Load(const std::string& buildDir, std::string& error) {
  std::error_code status;
  fs::path file(buildDir);
  if (fs::is_directory(file, status)) file /= kDatabaseName;
  if (!fs::is_regular_file(file, status)) {
    error = file.string() + ": no compilation database (" + kDatabaseName + ") there";
    return nullptr;
  }
  std::string reason;
  std::unique_ptr<clang::tooling::CompilationDatabase> commands =
      clang::tooling::JSONCompilationDatabase::loadFromFile(
          file.string(), reason, clang::tooling::JSONCommandLineSyntax::AutoDetect);
  if (!commands) {
    for (char& c : reason)
      if (c == '\n') c = ' ';
    error = file.string() + ": cannot read the compilation database: " + reason;
    return nullptr;
  }
  auto database = std::make_unique<Database>();
  database->commands = std::move(commands);
  return std::unique_ptr<BuildFlags>(new BuildFlags(std::move(database)));
}

std::vector<std::string> BuildFlags::Files() const {
  std::vector<std::string> files;
  std::set<std::string> seen;
  for (const clang::tooling::CompileCommand& command :
       database_->commands->getAllCompileCommands()) {
    const fs::path directory = Absolute(command.Directory, fs::current_path());
    std::string path = Absolute(command.Filename, directory).string();
    if (seen.insert(path).second) files.push_back(std::move(path));
  }
  return files;
}

std::optional<std::vector<std::string>> BuildFlags::FlagsFor(const std::string& path) const {
  const std::string absolute = Absolute(path, fs::current_path()).string();
  const std::vector<clang::tooling::CompileCommand> commands =
      database_->commands->getCompileCommands(absolute);
  if (commands.empty()) return std::nullopt;
  return FrontEndFlags(commands.front());
}

std::vector<ConversionJob> PlanConversions(const std::vector<std::string>& files,
                                           const BuildFlags* database, const MarkOptions& base) {
  const std::vector<std::string> named =
      files.empty() && database != nullptr ? database->Files() : files;
  std::vector<ConversionJob> jobs;
  jobs.reserve(named.size());
  for (const std::string& path : named) {
    ConversionJob job{path, base};
    if (database != nullptr) {
      if (std::optional<std::vector<std::string>> flags = database->FlagsFor(path))
        job.options.flags = std::move(*flags);
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

}  // namespace VantorFrontend
