// ChildProcess.cpp - fork, bound, exec and reap one child process.
//
// The child's standard output and error go to temporary files rather than pipes, so a
// child that writes a lot can never block on a full pipe while the parent is polling.
// The parent polls wait4 every couple of milliseconds; between polls it reads the child's
// resident size from /proc/<pid>/statm and enforces the time and size bounds with SIGKILL.
#include "ChildProcess.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTOR_HOSTILE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VANTOR_HOSTILE_ASAN 1
#endif

namespace hostile {

bool SanitizerBuild() {
#ifdef VANTOR_HOSTILE_ASAN
  return true;
#else
  return false;
#endif
}

std::string Outcome::Describe() const {
  std::ostringstream text;
  if (!started) return "the child could not be started";
  if (timedOut) text << "killed after " << seconds << " s (time bound); ";
  if (tooLarge) text << "killed at resident size bound; ";
  if (signal != 0)
    text << "terminated by signal " << signal << " (" << strsignal(signal) << "); ";
  else
    text << "exit status " << exitCode << "; ";
  text << "peak RSS " << maxResidentKiB << " KiB; " << seconds << " s; stdout " << out.size()
       << " bytes; stderr: \"" << err.substr(0, 2000) << "\"";
  return text.str();
}

namespace {

// Reads a whole capture file; a missing file reads as empty.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Resident set size of a running process in bytes, or 0 when it cannot be read.
long long ResidentBytes(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  long long sizePages = 0, residentPages = 0;
  if (!(statm >> sizePages >> residentPages)) return 0;
  return residentPages * sysconf(_SC_PAGESIZE);
}

int MakeCapture(const std::string& scratchDir, const char* stem, std::string& path) {
  std::string pattern = scratchDir + "/" + stem + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  int fd = mkstemp(buffer.data());
  path.assign(buffer.data());
  return fd;
}

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void ExecChild(char* const* args, const Bounds& bounds, int outFd, int errFd) {
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  if (bounds.addressSpaceBytes > 0 && !SanitizerBuild()) {
    rlimit as{static_cast<rlim_t>(bounds.addressSpaceBytes),
              static_cast<rlim_t>(bounds.addressSpaceBytes)};
    setrlimit(RLIMIT_AS, &as);
  }
  int nullFd = open("/dev/null", O_RDONLY);
  if (nullFd >= 0) dup2(nullFd, STDIN_FILENO);
  dup2(outFd, STDOUT_FILENO);
  dup2(errFd, STDERR_FILENO);
  execv(args[0], args);
  _exit(127);
}

}  // namespace

Outcome RunBounded(const std::vector<std::string>& argv, const Bounds& bounds,
                   const std::string& scratchDir) {
  Outcome outcome;
  if (argv.empty()) return outcome;

  std::string outPath, errPath;
  int outFd = MakeCapture(scratchDir, "stdout", outPath);
  int errFd = MakeCapture(scratchDir, "stderr", errPath);
  if (outFd < 0 || errFd < 0) {
    if (outFd >= 0) close(outFd);
    if (errFd >= 0) close(errFd);
    return outcome;
  }

  // Everything the child needs is built before fork; flush our own streams so the child
  // does not inherit buffered output.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::fflush(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) ExecChild(args.data(), bounds, outFd, errFd);
  close(outFd);
  close(errFd);
  if (pid < 0) return outcome;
  outcome.started = true;

  int status = 0;
  rusage usage{};
  for (;;) {
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (elapsed > bounds.seconds) outcome.timedOut = true;
    if (bounds.residentBytes > 0 && ResidentBytes(pid) > bounds.residentBytes)
      outcome.tooLarge = true;
    if (outcome.timedOut || outcome.tooLarge) {
      kill(pid, SIGKILL);
      while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  outcome.maxResidentKiB = usage.ru_maxrss;
  outcome.out = Slurp(outPath);
  outcome.err = Slurp(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return outcome;
}

}  // namespace hostile
