// MarkProgressTest.cpp - vantor-mark's progress line, with standard error on a terminal.
//
// The real binary runs as a child process whose standard error is a
// pseudo-terminal (openpty) or a pipe. Over many files the line shows the
// count and the rate, is rewritten in place, is erased before clang's
// messages and at the end; it never appears on a pipe, with --no-progress,
// or for a few files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "SourceTree.hpp"

namespace {

using vantor_test::SourceTree;

/// Returns to the start of the line and erases it, as the progress line does.
const std::string kEraseLine = "\r\033[K";

struct ErrRun {
  int status = -1;
  std::string err;
};

/// Runs vantor-mark with standard error on a pseudo-terminal (or a pipe), standard
/// input from /dev/null and standard output discarded.
ErrRun RunMark(const std::vector<std::string>& arguments, bool terminal) {
  ErrRun run;
  int err[2] = {-1, -1};  // reading end, writing end
  if (terminal ? openpty(&err[0], &err[1], nullptr, nullptr, nullptr) != 0 : pipe(err) != 0)
    return run;
  std::vector<std::string> argv{VANTOR_MARK_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(&a[0]);
  args.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
    dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    execv(args[0], args.data());
    _exit(127);
  }
  close(err[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(err[0], buffer, sizeof buffer);
    if (n > 0) {
      run.err.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // end of the pipe; a pseudo-terminal reports EIO once the child is gone
    }
  }
  close(err[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class MarkProgressTest : public testing::Test {
 protected:
  /// count small C files; the one at `broken` (if any) has a syntax error.
  std::vector<std::string> Files(int count, int broken = -1) {
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i)
      files.push_back(tree.Write("p" + std::to_string(count) + "/f" + std::to_string(i) + ".c",
                                 i == broken ? "int f( {\n" : "int v;\nint *p = &v;\n"));
    return files;
  }

  std::vector<std::string> Arguments(std::vector<std::string> options,
                                     const std::vector<std::string>& files) {
    options.insert(options.end(), files.begin(), files.end());
    return options;
  }

  SourceTree tree;
};

TEST_F(MarkProgressTest, ShownOnATerminalForManyFilesAndErasedAtTheEnd) {
  const std::vector<std::string> files = Files(25);
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    const ErrRun run = RunMark(Arguments({"-j", threads}, files), true);
    EXPECT_EQ(run.status, 0);
    // The last count is always drawn; the line is rewritten in place, never ended.
    EXPECT_NE(run.err.find(kEraseLine + "vantor-mark: 25/25 files  "), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(" MB/s"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), std::string::npos) << run.err;
    EXPECT_TRUE(EndsWith(run.err, kEraseLine)) << run.err;
  }
}

// clang's messages for a file never share a line with the progress line.
TEST_F(MarkProgressTest, ErasedBeforeEveryMessage) {
  const std::vector<std::string> files = Files(30, 12);
  const ErrRun run = RunMark(Arguments({"-j", "4"}, files), true);
  EXPECT_EQ(run.status, 0);
  const std::size_t message = run.err.find(files[12] + ":1:");
  ASSERT_NE(message, std::string::npos) << run.err;
  // The line was drawn for the files before (the first file done draws it) and taken
  // away before the message.
  const std::string before = run.err.substr(0, message);
  const std::size_t drawn = before.rfind("vantor-mark: ");
  ASSERT_NE(drawn, std::string::npos) << run.err;
  EXPECT_NE(before.find(kEraseLine, drawn), std::string::npos) << before;
  EXPECT_NE(run.err.find("vantor-mark: 30/30 files"), std::string::npos) << run.err;
  EXPECT_TRUE(EndsWith(run.err, kEraseLine)) << run.err;
}

TEST_F(MarkProgressTest, AbsentWhenNotWanted) {
  const std::vector<std::string> many = Files(25);
  const std::vector<std::string> few = Files(19);
  const struct {
    const char* label;
    std::vector<std::string> arguments;
    bool terminal;
  } cases[] = {
      {"standard error a pipe", Arguments({}, many), false},
      {"--no-progress on a terminal", Arguments({"--no-progress"}, many), true},
      {"fewer files than a line is worth", Arguments({}, few), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ErrRun run = RunMark(c.arguments, c.terminal);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
