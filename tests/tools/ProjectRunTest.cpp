// ProjectRunTest.cpp - vantor on a project's compilation database, as a new user runs it.
//
// Runs the real binary as a child process on a small tree written the way
// gcc builds are: a database whose commands carry warning options clang does
// not have, and three programs' mains (an application, a tool, a vendored
// library's demo). Checks what each kind of run says on standard error (the
// dropped flags once for the run, the mains named with their places), what
// --exclude leaves out, and the command lines refused before any file is
// converted.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.hpp"
#include "SourceTree.hpp"

namespace {

using vantor_test::ProgramRun;
using vantor_test::RunVantor;
using vantor_test::SourceTree;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ProjectRunTest : public testing::Test {
 protected:
  ProjectRunTest() {
    app = tree.Write("app/main.c",
                     "int lib(int *p);\nint main(void) {\n  int x;\n  return lib(&x);\n}\n");
    tool = tree.Write("tool/main.c", "\nint main(int argc, char **argv) { return argc; }\n");
    lib =
        tree.Write("deps/lib.c", "int lib(int *p) { return *p; }\nint main(void) { return 0; }\n");
    std::string commands = "[\n";
    for (const char* file : {"app/main.c", "tool/main.c", "deps/lib.c"})
      commands += std::string(commands.size() > 2 ? ",\n" : "") + "  {\"directory\": \"" +
                  tree.Path() +
                  "\", \"command\": \"gcc -O2 -Wall -Wlogical-op "
                  "-Wno-aggressive-loop-optimizations -c " +
                  file + "\", \"file\": \"" + file + "\"}";
    tree.Write("compile_commands.json", commands + "\n]\n");
  }

  SourceTree tree;
  std::string app, tool, lib;
};

// Each flag clang does not have is named once, with the first file that had it; clang
// says nothing about them (no "unknown warning option", no closing counts).
TEST_F(ProjectRunTest, FlagsOfAGccBuildAreDroppedOnceForTheRun) {
  const ProgramRun run =
      RunVantor({"-w", "-p", tree.Path(), "--exclude", "tool/*", "--exclude", "deps/*"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> expected{
      "vantor: " + app +
          ": warning: dropped the flag '-Wlogical-op', which clang does not accept here (named "
          "once for all files)",
      "vantor: " + app +
          ": warning: dropped the flag '-Wno-aggressive-loop-optimizations', which clang does "
          "not accept here (named once for all files)"};
  EXPECT_EQ(Lines(run.err), expected) << run.err;
}

// Several mains: one warning, then each place; --exclude (relative to the database's
// folder, relative to the working folder, absolute) leaves their files out.
TEST_F(ProjectRunTest, SeveralMainsAreNamedAndExcludeLeavesTheirFilesOut) {
  struct Case {
    const char* label;
    std::vector<std::string> excludes;
    std::vector<std::string> mains;  ///< "file:line" of each main named
  };
  const Case cases[] = {
      {"the whole database", {}, {app + ":2", tool + ":2", lib + ":2"}},
      {"one folder left out", {"--exclude", "deps/*"}, {app + ":2", tool + ":2"}},
      {"two folders left out, one by its absolute path",
       {"--exclude", "deps/*", "--exclude=" + tree.Path() + "/tool/*"},
       {}},
      {"a glob matching no file",
       {"--exclude", "nowhere/*"},
       {app + ":2", tool + ":2", lib + ":2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> arguments{"-w", "-p", tree.Path()};
    arguments.insert(arguments.end(), c.excludes.begin(), c.excludes.end());
    const ProgramRun run = RunVantor(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> named;
    bool warned = false;
    for (const std::string& line : Lines(run.err)) {
      if (Contains(line, "warning: the inputs define main")) {
        EXPECT_EQ(line, "vantor: warning: the inputs define main " +
                            std::to_string(c.mains.size()) +
                            " times; they are analysed as one program (--exclude leaves files of "
                            "a database out)");
        warned = true;
      }
      const std::size_t note = line.find(": note: main defined here");
      if (note != std::string::npos) named.push_back(line.substr(0, note));
    }
    EXPECT_EQ(warned, !c.mains.empty()) << run.err;
    EXPECT_EQ(named, c.mains) << run.err;
    // What is left out is not analysed: lib's parameter is reported only with deps/.
    const bool withDeps = std::find(c.mains.begin(), c.mains.end(), lib + ":2") != c.mains.end();
    EXPECT_EQ(Contains(run.out, "lib:p in lib"), withDeps) << run.out;
  }
}

// Refused before any file is converted: nothing on standard output, one line on standard
// error, and no message of clang's (which a conversion would have written).
TEST_F(ProjectRunTest, CommandLinesThatCannotWorkFailBeforeAnyConversion) {
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"an --exclude that leaves nothing",
       {"-w", "-p", tree.Path(), "--exclude", "*"},
       2,
       "vantor: --exclude leaves none of the 3 files of " + tree.Path() +
           "'s compilation database"},
      {"no database in the folder",
       {"-w", "-p", tree.Path() + "/app"},
       1,
       "vantor: " + tree.Path() + "/app"},
      {"--stats with -a", {"-a", "--stats", "-p", tree.Path()}, 2, "vantor: --stats needs -w"},
      {"--exclude with files",
       {"-w", "-p", tree.Path(), "--exclude", "x", app},
       2,
       "vantor: --exclude leaves out files of a database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ProgramRun run = RunVantor(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
  }
}

// Files on the command line are found from the working folder: from elsewhere, a file
// of the database given relative to its folder is not found, and the message says
// which file the database names.
TEST_F(ProjectRunTest, FilesAreFoundFromTheWorkingFolder) {
  const std::string elsewhere = tree.Folder("elsewhere");
  const ProgramRun run =
      vantor_test::RunProgram(VANTOR_BINARY, {"-w", "-p", tree.Path(), "app/main.c"}, elsewhere);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "vantor: app/main.c: cannot read: No such file or directory\n"
            "vantor: note: files are found from the working folder, not from the database's; it "
            "names " +
                app + "\n");
  // From the project's folder the same command line works; an unknown file has no note.
  const ProgramRun here =
      vantor_test::RunProgram(VANTOR_BINARY, {"-w", "-p", tree.Path(), "app/main.c"}, tree.Path());
  EXPECT_EQ(here.status, 0) << here.err;
  const ProgramRun unknown =
      vantor_test::RunProgram(VANTOR_BINARY, {"-w", "-p", tree.Path(), "nowhere.c"}, elsewhere);
  EXPECT_EQ(unknown.err, "vantor: nowhere.c: cannot read: No such file or directory\n");
}

// Without an algorithm, a database run says what it always said.
TEST_F(ProjectRunTest, NoAlgorithmKeepsItsMessage) {
  const ProgramRun run =
      RunVantor({"-p", tree.Path(), "--exclude", "tool/*", "--exclude", "deps/*"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "You specified no algorithm so no pointer data was collected. Please specify an "
            "algorithm as defined in --help.\n");
}

}  // namespace
