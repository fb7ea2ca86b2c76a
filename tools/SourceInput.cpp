// SourceInput.cpp - C and C++ source inputs of vantor, converted once into markup.
#include "tools/SourceInput.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

extern char** environ;

namespace VantorDriver {
namespace {

const char kConverter[] = "vantor-mark";

bool EndsWith(const std::string& name, const std::string& ending) {
  return name.size() >= ending.size() &&
         name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

/// vantor-mark in the folder of the running program.
std::string ConverterPath() {
  std::string self(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", &self[0], self.size());
  if (length <= 0) return kConverter;
  self.resize(static_cast<std::size_t>(length));
  return self.substr(0, self.rfind('/') + 1) + kConverter;
}

std::vector<std::string> ConverterArguments(const std::string& path,
                                            const std::vector<std::string>& files,
                                            const SourceOptions& options) {
  std::vector<std::string> arguments{path, "--program-name", "vantor"};
  if (!options.progress) arguments.push_back("--no-progress");
  if (options.expanded) arguments.push_back("--expanded");
  if (options.forceProgress) arguments.push_back("--progress");
  if (!options.language.empty())
    arguments.insert(arguments.end(), {"--language", options.language});
  if (!options.buildDir.empty()) arguments.insert(arguments.end(), {"-p", options.buildDir});
  for (const std::string& glob : options.excludes) arguments.push_back("--exclude=" + glob);
  if (options.threads > 0)
    arguments.insert(arguments.end(), {"-j", std::to_string(options.threads)});
  // Every file name after "--file": a name that starts with '-' stays a name.
  for (const std::string& file : files) arguments.insert(arguments.end(), {"--file", file});
  arguments.push_back("--");
  arguments.insert(arguments.end(), options.compilerFlags.begin(), options.compilerFlags.end());
  return arguments;
}

/// Waits for the child; a reason when it did not succeed, else empty. Throws
/// ConversionFailed when the child reported its own failure (exit status 1,
/// or 2 for a command line it refused).
std::string Reap(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return std::string("cannot wait for ") + kConverter;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1) throw ConversionFailed{};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) throw ConversionFailed{true};
  if (WIFEXITED(status))
    return std::string(kConverter) + " failed (exit status " + std::to_string(WEXITSTATUS(status)) +
           ")";
  return std::string(kConverter) + " was killed by signal " + std::to_string(WTERMSIG(status));
}

}  // namespace

bool HasSourceExtension(const std::string& name) {
  // The extension of the last part of the path, which a leading dot does not start.
  const std::size_t start = name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot <= start) return false;
  const std::string extension = name.substr(dot);
  for (const char* source :
       {".c", ".h", ".cc", ".cpp", ".cxx", ".hh", ".hpp", ".hxx", ".C", ".H", ".c++"})
    if (extension == source) return true;
  return false;
}

bool IsSourceInput(const std::string& name, bool languageGiven) {
  if (name == "-") return false;
  if (!languageGiven) return HasSourceExtension(name);
  for (const char* ending : {".xml", ".xml.gz", ".xml.xz", ".xml.lzma"})
    if (EndsWith(name, ending)) return false;
  return true;
}

std::unique_ptr<StreamCopy> ConvertSources(const std::vector<std::string>& files,
                                           const SourceOptions& options) {
  const std::string path = ConverterPath();
  if (access(path.c_str(), X_OK) != 0)
    throw std::string("C and C++ source needs ") + kConverter + ", which is not beside vantor (" +
        path + ": " + std::strerror(errno) + ")";
  std::vector<std::string> arguments = ConverterArguments(path, files, options);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(&argument[0]);
  argv.push_back(nullptr);

  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0)
    throw std::string("cannot make a pipe: ") + std::strerror(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child writes the markup to the pipe and reads nothing: standard
  // input may be one of vantor's own inputs.
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t child;
  const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  if (spawned != 0) {
    close(output[0]);
    throw std::string("cannot run ") + path + ": " + std::strerror(spawned);
  }

  std::unique_ptr<StreamCopy> copy;
  try {
    copy.reset(new StreamCopy(output[0], nullptr));
  } catch (...) {
    // The child stops at its next write once nobody reads.
    close(output[0]);
    kill(child, SIGTERM);
    try {
      Reap(child);
    } catch (const ConversionFailed&) {
    }
    throw;
  }
  close(output[0]);
  const std::string failure = Reap(child);
  if (!failure.empty()) throw failure;
  return copy;
}

}  // namespace VantorDriver
