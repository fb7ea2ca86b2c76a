// varsel_controller_hostile_input_test.cpp - documents that try to make the reader expand, load or
// open something.
//
// A document type declaration is refused as soon as libxml2 reports it, so
// no entity is ever declared, expanded or loaded: nested entities (the
// "billion laughs"), external entities and external DTDs that point at a
// named pipe, which would block any reader that opened it. Parses that could
// hang run in a child process with an alarm, so a fault shows as a failed
// test instead of a stuck suite. Reader layer tests; C API only.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/CallbackRecorder.hpp"

using namespace reader_test;

namespace {

const char* const refusal = "document type declarations are not allowed";

std::string billion_laughs(const std::string& prolog = "<?xml version=\"1.0\"?>\n") {
  std::string document = prolog + "<!DOCTYPE unit [\n<!ENTITY lol \"lol\">\n";
  for (int level = 1; level <= 9; ++level) {
    document += "<!ENTITY lol" + std::to_string(level) + " \"";
    for (int i = 0; i < 10; ++i)
      document += level == 1 ? "&lol;" : "&lol" + std::to_string(level - 1) + ";";
    document += "\">\n";
  }
  return document + "]>\n<unit a=\"&lol9;\">&lol9;</unit>\n";
}

// Runs `body` in a child process that is killed after `seconds`; the result
// is the child's exit code, or 128 + the signal that ended it.
int run_bounded(const std::function<int()>& body, unsigned seconds) {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    alarm(seconds);
    std::_Exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A named pipe in a fresh folder; opening it for reading blocks until a
// writer comes, which none ever does.
struct NamedPipe {
  std::string folder;
  std::string path;
  NamedPipe() {
    char name[] = "/tmp/varsel-pipe-XXXXXX";
    folder = mkdtemp(name);
    path = folder + "/pipe";
    mkfifo(path.c_str(), 0600);
  }
  ~NamedPipe() {
    unlink(path.c_str());
    rmdir(folder.c_str());
  }
};

TEST(HostileInputTest, DocumentTypeDeclarationsAreRefused) {
  NamedPipe pipe;
  struct Row {
    const char* name;
    std::string document;
  };
  const Row rows[] = {
      {"billion laughs", billion_laughs()},
      {"bare declaration", "<!DOCTYPE unit><unit/>"},
      {"external DTD", "<!DOCTYPE unit SYSTEM \"" + pipe.path + "\"><unit/>"},
      {"public external DTD",
       "<!DOCTYPE unit PUBLIC \"-//X//Y\" \"file://" + pipe.path + "\"><unit/>"},
      {"external entity",
       "<!DOCTYPE unit [<!ENTITY e SYSTEM \"" + pipe.path + "\">]><unit>&e;</unit>"},
      {"parameter entity",
       "<!DOCTYPE unit [<!ENTITY % p SYSTEM \"" + pipe.path + "\"> %p;]><unit/>"},
      {"after comment and PI", "<!--x--><?p d?><!DOCTYPE unit><unit/>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Recorder recorder;
    last_error() = ErrorRecord();
    int status = run_bounded(
        [&] {
          int parsed = parse_memory(row.document, recorder);
          bool refused = parsed != 0 && last_error().calls == 1 &&
                         last_error().message == refusal && last_error().code != 0;
          bool silent = recorder.trace.find("lol") == std::string::npos &&
                        recorder.trace.find("unit") == std::string::npos;
          return refused && silent ? 0 : 1;
        },
        20);
    EXPECT_EQ(status, 0) << (status == 128 + SIGALRM ? "hung: something opened the pipe" : "");
  }
}

TEST(HostileInputTest, RefusalTraceEndsAtTheDeclaration) {
  Recorder recorder;
  last_error() = ErrorRecord();
  EXPECT_NE(parse_memory("<!--x--><!DOCTYPE unit><!--y--><unit/>", recorder), 0);
  EXPECT_EQ(recorder.trace, "sd c'x'");
  EXPECT_EQ(last_error().message, refusal);
}

TEST(HostileInputTest, DeclarationAfterAnEarlierErrorExpandsNothing) {
  // A broken XML declaration halts SAX reporting before libxml2 would
  // announce the declaration; the internal subset must still come to nothing.
  const std::string prologs[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\" junk?>\n",
      "<?xml version=\"1.0\" standalone=\"maybe\"?>\n",
      "<?xml?>\n",
  };
  for (const std::string& prolog : prologs) {
    SCOPED_TRACE(prolog);
    Recorder recorder;
    last_error() = ErrorRecord();
    int status = run_bounded(
        [&] {
          int parsed = parse_memory(billion_laughs(prolog), recorder);
          bool failed = parsed != 0 && last_error().calls == 1 && !last_error().message.empty();
          return failed && recorder.trace.find("lol") == std::string::npos ? 0 : 1;
        },
        20);
    EXPECT_EQ(status, 0);
    // Leak detection covers the entity table libxml2 may have built meanwhile.
    EXPECT_NE(parse_memory(billion_laughs(prolog), recorder), 0);
  }
}

TEST(HostileInputTest, EntitiesWithoutDeclarationAreErrors) {
  Recorder recorder;
  last_error() = ErrorRecord();
  EXPECT_NE(parse_memory("<unit>&lol9;</unit>", recorder), 0);
  EXPECT_EQ(last_error().calls, 1);
  // Predefined entities and character references are plain text.
  recorder = Recorder();
  EXPECT_EQ(parse_memory("<unit><a>&lt;&amp;&#65;&#x42;</a></unit>", recorder), 0);
  EXPECT_NE(recorder.trace.find("cu'<&AB'"), std::string::npos) << recorder.trace;
}

}  // namespace
