// ChildProcess.hpp - run a program under a time and memory bound, capturing its output.
//
// Part of the hostile-input end-to-end tests (tests/tools/hostile). `RunBounded` forks,
// applies the bounds in the child, execs the program and waits for it, killing it when it
// runs past its time or grows past its memory. The captured streams and the exit facts are
// returned by value; nothing is shared with the child after it starts.
#ifndef VANTOR_TESTS_TOOLS_HOSTILE_CHILDPROCESS_HPP
#define VANTOR_TESTS_TOOLS_HOSTILE_CHILDPROCESS_HPP

#include <string>
#include <vector>

namespace hostile {

/// Limits applied to one child process.
struct Bounds {
  /// Wall-clock time after which the child is killed.
  double seconds = 5.0;
  /// Resident set size (bytes) after which the child is killed; 0 means unbounded.
  /// Checked by polling /proc, so it works under AddressSanitizer as well.
  long long residentBytes = 512LL << 20;
  /// Address-space limit (RLIMIT_AS) in bytes; 0 means none. Ignored in sanitizer builds,
  /// whose shadow memory reserves terabytes of address space up front.
  long long addressSpaceBytes = 2LL << 30;
};

/// What became of one child process.
struct Outcome {
  bool started = false;          ///< fork and exec succeeded
  bool timedOut = false;         ///< killed by the time bound
  bool tooLarge = false;         ///< killed by the resident-size bound
  int exitCode = -1;             ///< exit status when the child exited normally, else -1
  int signal = 0;                ///< terminating signal, 0 when the child exited normally
  long long maxResidentKiB = 0;  ///< peak resident set size from wait4
  double seconds = 0.0;          ///< wall-clock run time
  std::string out;               ///< everything written to standard output
  std::string err;               ///< everything written to standard error

  /// One-line summary for failure messages.
  std::string Describe() const;
};

/// Runs `argv[0]` with arguments `argv[1...]`, standard input from /dev/null, and returns
/// how it ended. `scratchDir` receives two temporary capture files, removed before return.
Outcome RunBounded(const std::vector<std::string>& argv, const Bounds& bounds,
                   const std::string& scratchDir);

/// True when this program was built with AddressSanitizer (and so, in this project,
/// the program under test as well).
bool SanitizerBuild();

}  // namespace hostile

#endif
