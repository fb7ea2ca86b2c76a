// ProgramRun.hpp - runs the real vantor binary and captures what it writes.
//
// Test support for the end-to-end tests of the tools layer: the program is
// started as a child process with the given arguments (standard input from
// /dev/null), and its exit status and both output streams are returned by
// value. The binary's path comes from the build (VANTOR_BINARY); other
// programs of the build (vantor-mark) run the same way by path.
#ifndef VANTOR_TESTS_TOOLS_PROGRAMRUN_HPP
#define VANTOR_TESTS_TOOLS_PROGRAMRUN_HPP

#include <string>
#include <vector>

namespace vantor_test {

/// How one run of the program ended.
struct ProgramRun {
  int status = -1;  ///< exit status; -1 when the program did not exit normally
  int signal = 0;   ///< terminating signal, 0 when it exited
  std::string out;  ///< everything written to standard output
  std::string err;  ///< everything written to standard error
};

/// Runs vantor with the given arguments (not including the program name).
ProgramRun RunVantor(const std::vector<std::string>& arguments);

/// Runs the program at `binary` with the given arguments, in `directory`
/// when one is given.
ProgramRun RunProgram(const std::string& binary, const std::vector<std::string>& arguments,
                      const std::string& directory = "");

}  // namespace vantor_test

#endif  // VANTOR_TESTS_TOOLS_PROGRAMRUN_HPP
