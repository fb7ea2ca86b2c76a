// CommandLineTest.cpp - the vantor program on the streams of a real command line.
//
// Runs the real binary as a child process with its standard streams set up
// the ways a shell sets them up: standard output on /dev/full, closed, or a
// pipe whose reader goes away; standard input a pipe (plain, gzip, xz), a
// redirected file, or a stream far larger than the copy kept in memory, with
// the child's peak memory taken from wait4; several inputs walked as one
// archive; standard error on a pseudo-terminal, where the progress line and
// the note on ignored inputs appear, and on a pipe, where they never do.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/SourceFiles.hpp"
#include "tools/StreamCopy.hpp"

extern char** environ;

namespace {

// --- running the program -----------------------------------------------------

/// Produces standard input piece by piece: appends the next piece to its
/// argument and returns false once there is none left.
using InputFeed = std::function<bool(std::string&)>;

enum class Output { Capture, DevFull, Closed, ReaderLeaves };

struct Launch {
  std::vector<std::string> args;
  InputFeed input;        ///< standard input through a pipe; null: see inputFile
  std::string inputFile;  ///< standard input redirected from this file; empty: /dev/null
  Output output = Output::Capture;
  bool errOnTerminal = false;  ///< standard error on a pseudo-terminal
  bool ignorePipeSignal = false;
  std::vector<std::string> environment;  ///< added "NAME=value" entries
};

struct Outcome {
  int status = -1;  ///< exit status; -1 when killed
  int signal = 0;   ///< terminating signal
  std::string out;
  std::string err;
  long peakKilobytes = 0;  ///< the child's peak resident memory
};

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

Outcome RunProgram(const Launch& launch) {
  // A child that stops reading must not kill the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  Outcome outcome;
  int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
  if (launch.input && pipe(inPipe) != 0) return outcome;
  const bool capturesOut =
      launch.output == Output::Capture || launch.output == Output::ReaderLeaves;
  if (capturesOut && pipe(outPipe) != 0) return outcome;
  if (launch.errOnTerminal) {
    if (openpty(&errPipe[0], &errPipe[1], nullptr, nullptr, nullptr) != 0) return outcome;
  } else if (pipe(errPipe) != 0) {
    return outcome;
  }

  std::vector<std::string> argv{VANTOR_BINARY};
  argv.insert(argv.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(&a[0]);
  args.push_back(nullptr);
  std::vector<std::string> env(launch.environment);
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    signal(SIGPIPE, launch.ignorePipeSignal ? SIG_IGN : SIG_DFL);
    int in = inPipe[0];
    if (!launch.input)
      in = open(launch.inputFile.empty() ? "/dev/null" : launch.inputFile.c_str(), O_RDONLY);
    dup2(in, STDIN_FILENO);
    if (launch.output == Output::DevFull) dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
    if (launch.output == Output::Closed) close(STDOUT_FILENO);
    if (capturesOut) dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  for (int fd : {inPipe[0], outPipe[1], errPipe[1]})
    if (fd >= 0) close(fd);

  // Feed standard input and read both outputs together, so that no pipe can
  // fill up and stall the child.
  std::string pending;
  std::size_t written = 0;
  bool moreInput = static_cast<bool>(launch.input);
  if (inPipe[1] >= 0) SetNonBlocking(inPipe[1]);
  pollfd fds[3] = {{inPipe[1], POLLOUT, 0}, {outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[3] = {nullptr, &outcome.out, &outcome.err};
  auto closeAt = [&fds](int i) {
    close(fds[i].fd);
    fds[i].fd = -1;
  };
  char buffer[65536];
  while (fds[0].fd >= 0 || fds[1].fd >= 0 || fds[2].fd >= 0) {
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].fd >= 0 && fds[0].revents != 0) {
      if (written == pending.size()) {
        pending.clear();
        written = 0;
        while (moreInput && pending.size() < sizeof buffer) moreInput = launch.input(pending);
      }
      if (pending.empty()) {
        closeAt(0);
      } else {
        const ssize_t n = write(fds[0].fd, pending.data() + written, pending.size() - written);
        if (n > 0)
          written += static_cast<std::size_t>(n);
        else if (errno != EAGAIN && errno != EINTR)
          closeAt(0);  // the child stopped reading
      }
    }
    for (int i = 1; i < 3; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
        if (i == 1 && launch.output == Output::ReaderLeaves) closeAt(1);
      } else if (n == 0 || errno != EINTR) {
        closeAt(i);  // a pseudo-terminal reports EIO once the child is gone
      }
    }
  }

  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  outcome.peakKilobytes = usage.ru_maxrss;
  return outcome;
}

// --- fixtures -------------------------------------------------------------

using test_support::ReadFile;
using test_support::SourcePath;

/// A fresh directory, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base ? base : "/tmp") + "/vantor-cli-test-XXXXXX";
    if (mkdtemp(&pattern[0]) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    for (const std::string& entry : Entries()) std::remove((path_ + "/" + entry).c_str());
    rmdir(path_.c_str());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

  std::string Write(const std::string& name, const std::string& text) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path_.c_str())) {
      while (dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
          names.push_back(entry->d_name);
      closedir(dir);
    }
    return names;
  }

 private:
  std::string path_;
};

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char kNamespaces[] =
    "xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" xmlns:pos=\"urn:tessel:position\"";

/// The document without its XML declaration: its root element.
std::string RootElement(const std::string& document) {
  const std::size_t root = document.find("<unit");
  const std::size_t end = document.rfind("</unit>") + 7;
  return document.substr(root, end - root);
}

/// The archive whose units are the given root units, in this order.
std::string ArchiveOf(const std::vector<std::string>& units) {
  std::string archive = std::string(kDeclaration) + "<unit " + kNamespaces + " revision=\"1.0\">\n";
  for (const std::string& unit : units) archive += "\n" + unit + "\n";
  return archive + "\n</unit>\n";
}

/// The child units of an archive, each made a document of its own.
std::vector<std::string> UnitsOf(const std::string& archive) {
  std::vector<std::string> units;
  const std::size_t inside = archive.find('>', archive.find("<unit"));
  for (std::size_t at = archive.find("\n<unit ", inside); at != std::string::npos;
       at = archive.find("\n<unit ", at + 1)) {
    const std::size_t end = archive.find("\n</unit>", at) + 8;
    std::string unit = archive.substr(at + 1, end - at - 1);
    unit.insert(6, std::string(kNamespaces) + " ");
    units.push_back(kDeclaration + unit + "\n");
  }
  return units;
}

std::string WorkedExample() { return SourcePath("tests/tools/data/worked_example.xml"); }
std::string WorkedReport() { return ReadFile(SourcePath("tests/tools/data/worked_example.txt")); }

/// The worked example followed by `bytes` (about) of comments: a document
/// of any size whose report is the worked example's, produced piece by piece.
InputFeed PaddedWorkedExample(std::uint64_t bytes) {
  const std::string document = ReadFile(WorkedExample());
  const std::size_t close = document.rfind("</unit>");
  const std::string line = "<!-- " + std::string(4000, 'c') + " -->\n";
  auto state = std::make_shared<std::uint64_t>(0);  // lines written, plus head and tail
  const std::uint64_t lines = bytes / line.size();
  return [=](std::string& piece) {
    std::uint64_t& step = *state;
    if (step == 0)
      piece += document.substr(0, close);
    else if (step <= lines)
      piece += line;
    else if (step == lines + 1)
      piece += document.substr(close);
    else
      return false;
    ++step;
    return true;
  };
}

/// A file holding everything `input` produces.
std::string WriteStreamed(const TempDir& dir, const std::string& name, InputFeed input) {
  const std::string file = dir.path() + "/" + name;
  std::ofstream out(file, std::ios::binary);
  std::string piece;
  while (input(piece)) {
    out << piece;
    piece.clear();
  }
  return file;
}

/// A whole document as one input piece.
InputFeed Text(const std::string& text) {
  auto done = std::make_shared<bool>(false);
  return [text, done](std::string& piece) {
    if (*done) return false;
    piece += text;
    *done = true;
    return true;
  };
}

/// A file compressed by the system's tool ("gzip", "xz"); empty when it is missing.
std::string Compressed(const TempDir& dir, const std::string& tool, const std::string& file) {
  const std::string target = dir.path() + "/" + tool + ".out";
  const std::string command = tool + " -c '" + file + "' > '" + target + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return std::string();
  return target;
}

/// A program whose report is large: `pointers` pointers that may each point
/// to all of `targets` variables (about 15 bytes a target line).
std::string WideReportDocument(int pointers, int targets) {
  const std::string intType = "<type><name>int</name></type> ";
  const std::string pointerType = "<type><name>int</name> <modifier>*</modifier></type>";
  std::string body = "<decl_stmt><decl>" + pointerType + "<name>q</name></decl>;</decl_stmt>\n";
  for (int i = 0; i < targets; ++i) {
    const std::string x = "<name>x" + std::to_string(i) + "</name>";
    body += "<decl_stmt><decl>" + intType + x + "</decl>;</decl_stmt>\n";
    body += "<expr_stmt><expr><name>q</name> <operator>=</operator> <operator>&amp;</operator>" +
            x + "</expr>;</expr_stmt>\n";
  }
  for (int i = 0; i < pointers; ++i)
    body += "<decl_stmt><decl>" + pointerType + "<name>p" + std::to_string(i) +
            "</name> <init>= <expr><name>q</name></expr></init></decl>;</decl_stmt>\n";
  return std::string(kDeclaration) + "<unit " + kNamespaces +
         " revision=\"1.0\" language=\"C\" filename=\"wide.c\"><function><type><name>int</name>"
         "</type> <name>main</name><parameter_list>()</parameter_list> <block>{<block_content>\n" +
         body + "</block_content>}</block></function>\n</unit>\n";
}

const char kEraseLine[] = "\r\033[K";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// --- standard output that fails ------------------------------------------------

TEST(OutputFailureTest, EveryOutputFormReportsTheLostOutput) {
  const std::vector<std::vector<std::string>> forms = {
      {"-a", WorkedExample()},
      {"-a", "-g", WorkedExample()},
      {WorkedExample()},
      {"-a", "-t", WorkedExample()},
      {"--help"},
      {"--version"},
  };
  const struct {
    Output output;
    const char* reason;
  } sinks[] = {{Output::DevFull, "No space left on device"},
               {Output::Closed, "Bad file descriptor"}};
  for (const auto& sink : sinks) {
    for (const std::vector<std::string>& args : forms) {
      SCOPED_TRACE(sink.reason + std::string(" with ") + args.front() + " " + args.back());
      Launch launch;
      launch.args = args;
      launch.output = sink.output;
      const Outcome run = RunProgram(launch);
      EXPECT_EQ(run.signal, 0);
      EXPECT_EQ(run.status, 1);
      const std::string line = std::string("vantor: write error: ") + sink.reason + "\n";
      // With -t the timing lines come first.
      ASSERT_GE(run.err.size(), line.size()) << run.err;
      EXPECT_EQ(run.err.substr(run.err.size() - line.size()), line);
      if (args.size() != 3 || args[1] != "-t") {
        EXPECT_EQ(run.err, line);
      }
    }
  }
}

TEST(OutputFailureTest, NothingToWriteIsNoFailure) {
  // No input: nothing is written, so a full or closed output loses nothing.
  for (Output output : {Output::DevFull, Output::Closed}) {
    Launch launch;
    launch.output = output;
    const Outcome run = RunProgram(launch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
  }
  // A failing input is reported as such, and only once: no write error follows.
  Launch missing;
  missing.args = {"-a", "/no/such/input.xml"};
  missing.output = Output::DevFull;
  const Outcome run = RunProgram(missing);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vantor: /no/such/input.xml: File does not exist\n");
}

TEST(OutputFailureTest, ReaderLeavingEndsTheRunQuietly) {
  TempDir dir;
  // About 1.2 MB of report: far more than a pipe holds.
  const std::string doc = dir.Write("wide.xml", WideReportDocument(200, 400));
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGPIPE ignored by the caller" : "SIGPIPE as the default");
    Launch launch;
    launch.args = {"-a", doc};
    launch.output = Output::ReaderLeaves;
    launch.ignorePipeSignal = ignored;
    const Outcome run = RunProgram(launch);
    EXPECT_EQ(run.signal, SIGPIPE);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(run.out.empty());
  }
  // Read to its end, the same report arrives whole.
  Launch whole;
  whole.args = {"-a", doc};
  const Outcome run = RunProgram(whole);
  EXPECT_EQ(run.status, 0);
  EXPECT_GT(run.out.size(), 1000000u);
}

// --- standard input and other streams ------------------------------------------

TEST(StandardInputTest, StreamsAreReadOnceForBothWalks) {
  TempDir dir;
  const std::string gzip = Compressed(dir, "gzip", WorkedExample());
  const std::string xz = Compressed(dir, "xz", WorkedExample());
  const std::string plain = ReadFile(WorkedExample());
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string piped;      ///< what goes through the pipe, when inputFile is empty
    std::string inputFile;  ///< standard input redirected from this file
  };
  std::vector<Case> cases = {
      {"- from a pipe", {"-a", "-"}, plain, ""},
      {"/dev/stdin from a pipe", {"-a", "/dev/stdin"}, plain, ""},
      {"- redirected from the file", {"-a", "-"}, "", WorkedExample()},
      {"--input -", {"-a", "--input", "-"}, plain, ""},
  };
  if (!gzip.empty()) {
    cases.push_back({"- from a gzip pipe", {"-a", "-"}, ReadFile(gzip), ""});
    cases.push_back({"- redirected from a gzip file", {"-a", "-"}, "", gzip});
  }
  if (!xz.empty()) cases.push_back({"- from an xz pipe", {"-a", "-"}, ReadFile(xz), ""});
  for (const Case& c : cases) {
    for (bool digraph : {false, true}) {
      SCOPED_TRACE(c.label + std::string(digraph ? ", digraph" : ", report"));
      Launch launch;
      launch.args = c.args;
      if (digraph) launch.args.insert(launch.args.begin(), "-g");
      if (c.inputFile.empty()) launch.input = Text(c.piped);
      launch.inputFile = c.inputFile;
      const Outcome run = RunProgram(launch);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.out, digraph ? ReadFile(SourcePath("tests/tools/data/worked_example.dot"))
                                 : WorkedReport());
    }
  }
  if (gzip.empty() || xz.empty()) GTEST_SKIP() << "gzip or xz is not installed";
}

TEST(StandardInputTest, BrokenStreamsAreNamed) {
  struct {
    const char* label;
    std::vector<std::string> args;
    InputFeed input;
    std::string expected;  // the start of the message
  } cases[] = {
      {"an empty stream", {"-a", "-"}, Text(""), "vantor: -:"},
      {"a malformed stream", {"-a", "-"}, Text("<unit><name></unit>\n"), "vantor: -:2: "},
      {"standard input twice",
       {"-a", "-", "-"},
       Text(ReadFile(WorkedExample())),
       "vantor: -: standard input can be read only once\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Launch launch;
    launch.args = c.args;
    launch.input = c.input;
    const Outcome run = RunProgram(launch);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(c.expected, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

TEST(StandardInputTest, LargeStreamIsKeptInATemporaryFileWithMemoryBounded) {
  TempDir spoolDir;
  const std::uint64_t limit = VantorDriver::StreamCopy::kMemoryLimit;
  Launch launch;
  // The bound is that of the one-thread reader: the parallel reader's
  // threads each hold segments in flight, which a bound tight enough to
  // catch a whole copy cannot allow for on every machine.
  launch.args = {"-a", "-j", "1", "-"};
  launch.input = PaddedWorkedExample(limit * 5 / 2);
  launch.environment = {"TMPDIR=" + spoolDir.path()};
  // A sanitizer's allocator keeps freed memory aside for a while, which would
  // be counted as the program's: in this run it hands it back at once.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  launch.environment.push_back(std::string("ASAN_OPTIONS=") +
                               (sanitizer != nullptr ? std::string(sanitizer) + ":" : "") +
                               "quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
  const Outcome run = RunProgram(launch);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, WorkedReport());
  // At most the copy kept in memory and the program's own needs (56 MiB: a
  // sanitizer build of the program with both analyses and the threaded
  // reader linked in, measured at 52); a copy kept whole would take two and
  // a half times the limit.
  const long boundKilobytes = static_cast<long>((limit + (std::uint64_t(56) << 20)) / 1024);
  EXPECT_LT(run.peakKilobytes, boundKilobytes);
  // The temporary file had no name and is gone with the run.
  EXPECT_TRUE(spoolDir.Entries().empty());
}

// --- several inputs ---------------------------------------------------------

TEST(SeveralInputsTest, AllInputsFormOneArchiveOfTheirUnits) {
  TempDir dir;
  const std::string archive = ReadFile(SourcePath("tests/tools/data/archive.xml"));
  const std::vector<std::string> split = UnitsOf(archive);
  ASSERT_EQ(split.size(), 2u);
  const std::string use = dir.Write("use.xml", split[0]);
  const std::string define = dir.Write("define.xml", split[1]);
  const std::string list = SourcePath("examples/linked_list.xml");
  const std::string calls = SourcePath("examples/call_arguments.xml");
  const std::string members = SourcePath("examples/class_members.xml");
  auto unit = [](const std::string& file) { return RootElement(ReadFile(file)); };

  const struct {
    const char* label;
    std::vector<std::string> inputs;
    std::string archive;
  } cases[] = {
      // The first unit calls and uses what only the second defines.
      {"two units that refer to each other", {use, define}, ArchiveOf({unit(use), unit(define)})},
      {"the same two the other way round", {define, use}, ArchiveOf({unit(define), unit(use)})},
      {"three programs",
       {list, calls, members},
       ArchiveOf({unit(list), unit(calls), unit(members)})},
      {"an archive and a unit",
       {SourcePath("tests/tools/data/archive.xml"), list},
       ArchiveOf({RootElement(split[0]), RootElement(split[1]), unit(list)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string joined = dir.Write("joined.xml", c.archive);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-a"}, {"-a", "-g"}, {}}) {
      Launch whole;
      whole.args = options;
      whole.args.push_back(joined);
      const Outcome expected = RunProgram(whole);
      ASSERT_EQ(expected.status, 0) << expected.err;

      Launch several;
      several.args = options;
      several.args.insert(several.args.end(), c.inputs.begin(), c.inputs.end());
      const Outcome run = RunProgram(several);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.out, expected.out);
    }
  }
}

TEST(SeveralInputsTest, AnInputThatCannotBeReadStopsTheRunBeforeAnalysis) {
  const std::string list = SourcePath("examples/linked_list.xml");
  const std::string calls = SourcePath("examples/call_arguments.xml");
  const std::string malformed = SourcePath("tests/tools/data/malformed.xml");
  const std::string directory = SourcePath("tests");
  const struct {
    const char* label;
    std::vector<std::string> inputs;
    std::string message;  // the start of the one line
  } cases[] = {
      {"missing in the middle",
       {list, "/no/such/b.xml", calls},
       "vantor: /no/such/b.xml: File does not exist\n"},
      {"missing at the end",
       {list, calls, "/no/such/c.xml"},
       "vantor: /no/such/c.xml: File does not exist\n"},
      {"a directory", {list, directory}, "vantor: " + directory + ": Is a directory\n"},
      {"malformed at the end", {list, calls, malformed}, "vantor: " + malformed + ":"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Launch launch;
    launch.args = {"-a"};
    launch.args.insert(launch.args.end(), c.inputs.begin(), c.inputs.end());
    const Outcome run = RunProgram(launch);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

// --- the progress line ------------------------------------------------------------

TEST(ProgressTest, ShownOnATerminalForLargeInputsAndErasedAtTheEnd) {
  TempDir dir;
  const std::string large = WriteStreamed(dir, "large.xml", PaddedWorkedExample(60000000));
  const struct {
    const char* label;
    std::vector<std::string> args;
    bool stream;
    std::vector<std::string> shows;
  } cases[] = {
      {"a large file", {"-a", large}, false, {"vantor: first walk ", "vantor: second walk ", "%"}},
      {"a large stream", {"-a", "-"}, true, {"vantor: reading - ", "vantor: first walk "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Launch launch;
    launch.args = c.args;
    launch.errOnTerminal = true;
    if (c.stream) launch.input = PaddedWorkedExample(60000000);
    const Outcome run = RunProgram(launch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, WorkedReport());
    for (const std::string& part : c.shows) EXPECT_TRUE(Contains(run.err, part)) << part;
    // One line rewritten in place: no line break ever, erased last.
    EXPECT_EQ(run.err.find('\n'), std::string::npos);
    ASSERT_GE(run.err.size(), sizeof kEraseLine - 1);
    EXPECT_EQ(run.err.substr(run.err.size() - (sizeof kEraseLine - 1)), kEraseLine);
  }
}

// -w shows its line from the start of every phase whatever the size: on a terminal
// rewritten in place and erased last, with --progress on a pipe as plain lines.
TEST(ProgressTest, WholeProgramShowsEveryPhaseWhateverTheSize) {
  TempDir dir;
  const std::string source = dir.Write("prog.c", "int x;\nint *p = &x;\n");
  const struct {
    const char* label;
    std::vector<std::string> args;
    bool terminal;
    std::vector<std::string> shows;
  } cases[] = {
      {"a small document on a terminal",
       {"-w", WorkedExample()},
       true,
       {kEraseLine + std::string("vantor: first walk "), "vantor: second walk ",
        "vantor: solving  "}},
      {"a source file on a terminal",
       {"-w", source},
       true,
       {"vantor: converting 0/1 files", "vantor: first walk ", "vantor: solving  "}},
      {"--progress on a pipe",
       {"-w", "--progress", source},
       false,
       {"vantor: converting 0/1 files\n", "vantor: first walk   0%\n", "\nvantor: second walk ",
        "\nvantor: solving  0 constraints  0 nodes processed  largest set 0  "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Launch launch;
    launch.args = c.args;
    launch.errOnTerminal = c.terminal;
    const Outcome run = RunProgram(launch);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out, "");
    for (const std::string& part : c.shows) EXPECT_TRUE(Contains(run.err, part)) << part << run.err;
    if (c.terminal) {
      // Rewritten in place, and gone before the report.
      EXPECT_EQ(run.err.find('\n'), std::string::npos) << run.err;
      ASSERT_GE(run.err.size(), sizeof kEraseLine - 1);
      EXPECT_EQ(run.err.substr(run.err.size() - (sizeof kEraseLine - 1)), kEraseLine);
    } else {
      EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
      EXPECT_EQ(run.err.back(), '\n');
    }
  }
  // Without a terminal or --progress, and with --no-progress, there is no line.
  for (bool terminal : {false, true}) {
    Launch launch;
    launch.args = {"-w", WorkedExample()};
    if (terminal) launch.args.push_back("--no-progress");
    launch.errOnTerminal = terminal;
    const Outcome run = RunProgram(launch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "") << terminal;
  }
}

TEST(ProgressTest, AbsentWhenNotWanted) {
  TempDir dir;
  const std::string large = WriteStreamed(dir, "large.xml", PaddedWorkedExample(60000000));
  const struct {
    const char* label;
    std::vector<std::string> args;
    bool terminal;
  } cases[] = {
      {"a small input on a terminal", {"-a", WorkedExample()}, true},
      {"--no-progress on a terminal", {"-a", "--no-progress", large}, true},
      {"a large input, standard error not a terminal", {"-a", large}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Launch launch;
    launch.args = c.args;
    launch.errOnTerminal = c.terminal;
    const Outcome run = RunProgram(launch);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, WorkedReport());
  }
}

}  // namespace
