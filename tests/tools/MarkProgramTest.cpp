// MarkProgramTest.cpp - end-to-end tests of the vantor-mark program.
//
// The real binary runs as a child process on files in a temporary folder; its
// output is compared byte for byte with the documents the front end's library
// writes for the same files and options, so what is checked here is the
// program's own part: which document shape, the order of the units, the
// options, the flags a compilation database gives each file, the parallel
// conversion, and the failures (one line naming the file, nothing written
// for it, the others still converted). The bundled examples' markup is
// checked to be what the program writes for their sources today.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ProgramRun.hpp"
#include "SourceTree.hpp"
#include "frontend/SourceMarker.hpp"
#include "frontend/TesselDocument.hpp"

namespace {

using vantor_test::ProgramRun;
using vantor_test::SourceTree;
using VantorFrontend::MarkOptions;

ProgramRun RunMark(const std::vector<std::string>& arguments, const std::string& directory = "") {
  return vantor_test::RunProgram(VANTOR_MARK_BINARY, arguments, directory);
}

/// One file as the library converts it: its path (also its unit's filename)
/// and the options.
struct Converted {
  std::string path;
  MarkOptions options = {};
};

std::string Single(const Converted& file) {
  const VantorFrontend::MarkedUnit unit = VantorFrontend::MarkFile(file.path, file.options);
  std::ostringstream out;
  VantorFrontend::WriteSingleUnit(out, file.path, unit);
  return out.str();
}

std::string Archive(const std::vector<Converted>& files) {
  std::ostringstream out;
  VantorFrontend::ArchiveWriter archive(out);
  archive.Begin();
  for (const Converted& file : files)
    archive.Unit(file.path, VantorFrontend::MarkFile(file.path, file.options));
  archive.End();
  return out.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// A few small files of both languages.
class MarkProgramTest : public testing::Test {
 protected:
  SourceTree tree;
  const std::string one = tree.Write("one.c", "int x;\nint *p = &x;\n");
  const std::string two = tree.Write("two.cpp", "struct S {\n  int *m;\n};\n");
  const std::string three = tree.Write("three.h", "int f(void);\n");
};

TEST_F(MarkProgramTest, DocumentShapeAndOrderFollowTheCommandLine) {
  MarkOptions noPositions;
  noPositions.positions = false;
  MarkOptions asCxx;
  asCxx.language = VantorFrontend::Language::kCxx;
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {"one file: a single unit", {one}, Single({one})},
      {"several files: an archive in the order given",
       {one, two, three},
       Archive({{one}, {two}, {three}})},
      {"the order is the command line's", {three, one, two}, Archive({{three}, {one}, {two}})},
      {"--archive with one file", {"--archive", one}, Archive({{one}})},
      {"--no-position", {one, "--no-position"}, Single({one, noPositions})},
      {"--language overrides the extension", {"--language", "C++", one}, Single({one, asCxx})},
      {"-j 1 on several files", {"-j", "1", two, one}, Archive({{two}, {one}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ProgramRun run = RunMark(c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.expected);
    EXPECT_TRUE(test_support::IsWellFormed(run.out));
  }
}

TEST_F(MarkProgramTest, OutputFileTakesTheDocument) {
  const std::string target = tree.Path() + "/out.xml";
  const ProgramRun run = RunMark({one, two, "-o", target});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(test_support::ReadFile(target), Archive({{one}, {two}}));

  const ProgramRun unwritable = RunMark({one, "-o", tree.Path() + "/no/such/folder/out.xml"});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;
}

// A failed write names its reason, as vantor's do.
TEST_F(MarkProgramTest, AWriteErrorNamesItsReason) {
  const ProgramRun run = RunMark({one, "-o", "/dev/full"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vantor-mark: write error: /dev/full: No space left on device\n");
}

// clang's file system needs the working folder's path; beyond PATH_MAX both programs say
// so and fail, instead of aborting inside clang.
TEST_F(MarkProgramTest, AWorkingFolderBeyondPathMaxIsOneClearError) {
  const int back = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(back, 0);
  ASSERT_EQ(chdir(tree.Path().c_str()), 0);
  const std::string step(200, 'd');
  for (int depth = 0; depth < 25; ++depth) {
    ASSERT_EQ(mkdir(step.c_str(), 0700), 0);
    ASSERT_EQ(chdir(step.c_str()), 0);
  }
  const int file = open("deep.c", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  ASSERT_EQ(write(file, "int x;\n", 7), 7);
  close(file);
  const ProgramRun mark = RunMark({"deep.c"});
  const ProgramRun vantor = vantor_test::RunVantor({"-w", "deep.c"});
  ASSERT_EQ(fchdir(back), 0);
  close(back);
  for (const auto& [program, run] : {std::pair{"vantor-mark", mark}, std::pair{"vantor", vantor}}) {
    SCOPED_TRACE(program);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string(program) +
                           ": the working folder's path is longer than PATH_MAX (4096 bytes), "
                           "which clang cannot work in; run from a folder with a shorter path\n");
  }
}

TEST_F(MarkProgramTest, CommandLineMistakesAreUsageErrors) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* mentions;
  };
  const Case cases[] = {
      {{}, 2, "no input files"},
      {{"--language", "Fortran", one}, 2, "--language"},
      {{"-j", "0", one}, 2, "-j"},
      {{"-j", "-1", one}, 2, "-j takes a number of threads, not '-1'"},
      {{"-j", "+3", one}, 2, "-j takes a number of threads, not '+3'"},
      {{"-j", "3000000000", one}, 2, "-j takes at most 1024 threads"},
      {{"--exclude", "*.c", one}, 2, "--exclude leaves out files of a database"},
      {{"--no-such-option", one}, 2, "no-such-option"},
      {{"-p", tree.Path() + "/nowhere"}, 1, "nowhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mentions);
    const ProgramRun run = RunMark(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
  }
}

// --macro NAME: the archive lists each name (one file gives an archive too) and the
// calls of the names are macro uses; a name that is no identifier is a usage error.
TEST_F(MarkProgramTest, MacroNamesMakeAnArchiveThatListsThem) {
  const std::string user = tree.Write("user.c", "void f(int m) { LOCK(m); }\n");
  MarkOptions told;
  told.macros = {"LOCK", "EXPORT"};
  const ProgramRun run = RunMark({"--macro", "LOCK", user, "--macro", "EXPORT"});
  EXPECT_EQ(run.status, 0);
  std::ostringstream expected;
  VantorFrontend::ArchiveWriter archive(expected);
  archive.Begin({"LOCK", "EXPORT"});
  archive.Unit(user, VantorFrontend::MarkFile(user, told));
  archive.End();
  EXPECT_EQ(run.out, expected.str());
  EXPECT_NE(run.out.find("<macro><name>LOCK</name>"), std::string::npos) << run.out;
  EXPECT_TRUE(test_support::IsWellFormed(run.out));

  for (const char* bad : {"", "9lives", "A&B", "a-b"}) {
    SCOPED_TRACE(bad);
    const ProgramRun refused = RunMark({"--macro", bad, user});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(Lines(refused.err).size(), 1u) << refused.err;
  }
}

// Files that cannot be converted are named, one line each, and left out; the
// others are converted, in order, whatever the number of threads.
TEST_F(MarkProgramTest, UnconvertibleFilesAreNamedAndLeftOut) {
  const std::string missing = tree.Path() + "/missing.c";
  const std::string folder = tree.Folder("folder.c");
  const std::string notSource = tree.Write("notes.txt", "int y;\n");
  // Opens, but every read fails (even for root, who may read any file).
  const std::string unreadable = tree.Path() + "/unreadable.c";
  std::filesystem::create_symlink("/proc/self/mem", unreadable);

  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    const ProgramRun run =
        RunMark({"-j", threads, one, missing, folder, two, unreadable, notSource, three});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, Archive({{one}, {two}, {three}}));
    const std::vector<std::string> lines = Lines(run.err);
    const std::vector<std::string> named{missing, folder, unreadable, notSource};
    ASSERT_EQ(lines.size(), named.size()) << run.err;
    for (std::size_t i = 0; i < named.size(); ++i)
      EXPECT_EQ(lines[i].rfind("vantor-mark: " + named[i] + ": ", 0), 0u) << lines[i];
  }

  // One file that cannot be converted: no document at all.
  const ProgramRun alone = RunMark({folder});
  EXPECT_EQ(alone.status, 1);
  EXPECT_EQ(alone.out, "");
  EXPECT_EQ(Lines(alone.err).size(), 1u) << alone.err;
}

TEST_F(MarkProgramTest, UnusualFilesRoundTrip) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* markup;  // something the document must hold
  };
  const Case cases[] = {
      {"an empty file", "", "filename="},
      {"a form feed", "int a;\f\nint b;\n", "<escape char=\"0x0c\"/>"},
      {"invalid UTF-8 in a comment", "int a; /* \xff\xfe */\nint b;\n", "<escape char=\"0xff\"/>"},
      {"CRLF line endings", "int a;\r\nint *p = &a;\r\n", "<decl_stmt>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = tree.Write("unusual.c", c.bytes);
    const ProgramRun run = RunMark({path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(test_support::IsWellFormed(run.out)) << run.out;
    EXPECT_NE(run.out.find(c.markup), std::string::npos) << run.out;
    EXPECT_EQ(vantor_test::UnmarkDocument(run.out), c.bytes);
  }
}

TEST_F(MarkProgramTest, BrokenCodeConvertsWithAWarningNamingFileAndLine) {
  const std::string broken = tree.Write("broken.c", "int ok;\nint f( {\n");
  const ProgramRun run = RunMark({broken});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find(broken + ":2:"), std::string::npos) << run.err;
  EXPECT_EQ(vantor_test::UnmarkDocument(run.out), "int ok;\nint f( {\n");
}

// More files than threads, of different sizes, one of them broken: the
// document does not depend on the number of threads.
TEST_F(MarkProgramTest, ParallelConversionWritesTheSameDocument) {
  std::vector<std::string> files;
  std::vector<Converted> expected;
  for (int i = 0; i < 24; ++i) {
    std::string text;
    for (int line = 0; line < (i * 37) % 200; ++line)
      text += "int v" + std::to_string(line) + ";\nint *p" + std::to_string(line) + " = &v" +
              std::to_string(line) + ";\n";
    if (i == 7) text += "int broken( {\n";
    files.push_back(tree.Write("many/f" + std::to_string(i) + ".c", text));
    expected.push_back({files.back()});
  }
  const std::string document = Archive(expected);
  for (const char* threads : {"1", "4", "16"}) {
    SCOPED_TRACE(threads);
    std::vector<std::string> arguments{"-j", threads};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const ProgramRun run = RunMark(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, document);
    // The warnings of the broken file, not a progress line: standard error is no terminal.
    EXPECT_NE(run.err.find("f7.c:"), std::string::npos);
    EXPECT_EQ(run.err.find('\r'), std::string::npos);
  }
}

// Each broken file's messages arrive together and in the order of the files, clang's
// closing count ("3 errors generated.") last, whatever the number of threads.
TEST_F(MarkProgramTest, EachFilesMessagesStayTogetherInOrder) {
  std::vector<std::string> files;
  for (int i = 0; i < 8; ++i)
    files.push_back(tree.Write("broken/b" + std::to_string(i) + ".c",
                               std::string(static_cast<std::size_t>(i) * 40, '\n') + "int f( {\n"));
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    std::vector<std::string> arguments{"-j", threads, "-o", tree.Path() + "/out.xml"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const ProgramRun run = RunMark(arguments);
    EXPECT_EQ(run.status, 0);
    std::size_t file = 0;  // the file whose messages come now
    bool counted = false;  // its closing count has been seen
    for (const std::string& line : Lines(run.err)) {
      if (line.find(" generated.") != std::string::npos) {
        EXPECT_FALSE(counted) << line;
        counted = true;
      } else if (line.rfind(tree.Path(), 0) == 0) {
        if (counted) {
          ++file;
          counted = false;
        }
        ASSERT_LT(file, files.size()) << line;
        EXPECT_EQ(line.rfind(files[file] + ":", 0), 0u) << line;
      }
    }
    EXPECT_EQ(file + 1, files.size()) << run.err;
    EXPECT_TRUE(counted) << run.err;
  }
}

// --- flags from a compilation database -----------------------------------------

/// A project whose files need the flags of their build: an include folder
/// given relative to the build folder and macros that decide what is code.
class BuildFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    tree.Write("inc/cfg.h", "typedef int T;\n");
    main = tree.Write("app/main.c",
                      "#include \"cfg.h\"\n#ifdef WANT\nT x;\nT *p = &x;\n#endif\n"
                      "#ifdef LOOSE\n#error the flags after -- reached a file of the build\n"
                      "#endif\n");
    other = tree.Write("app/other.c", "#include \"cfg.h\"\nT y;\n");
    loose = tree.Write("app/loose.c",
                       "#include \"cfg.h\"\n#ifndef LOOSE\n#error no flags after --\n#endif\n");
    build = tree.Folder("build");
    // One command as a string, one as an argument list; the second names
    // main.c again with other flags, which are not used.
    tree.Write(
        "build/compile_commands.json",
        "[\n"
        "  {\"directory\": \"" +
            build +
            "\",\n"
            "   \"command\": \"cc -I../inc -DWANT -MD -MF main.d -c -o main.o ../app/main.c\",\n"
            "   \"file\": \"../app/main.c\"},\n"
            "  {\"directory\": \"" +
            build +
            "\",\n"
            "   \"arguments\": [\"cc\", \"-isystem\", \"../inc\", \"-c\", \"" +
            other +
            "\", \"-o\", \"other.o\"],\n"
            "   \"file\": \"" +
            other +
            "\"},\n"
            "  {\"directory\": \"" +
            build +
            "\",\n"
            "   \"command\": \"cc -DNOT_USED -c ../app/main.c\",\n"
            "   \"file\": \"../app/main.c\"}\n"
            "]\n");
  }

  MarkOptions Flags(std::vector<std::string> flags) {
    MarkOptions options;
    options.flags = std::move(flags);
    return options;
  }

  SourceTree tree;
  std::string main, other, loose, build;
};

TEST_F(BuildFolderTest, EachFileGetsTheFlagsOfItsBuild) {
  const MarkOptions mainFlags = Flags({"-I" + tree.Path() + "/inc", "-DWANT"});
  const MarkOptions otherFlags = Flags({"-isystem", tree.Path() + "/inc"});
  const MarkOptions looseFlags = Flags({"-I", tree.Path() + "/inc", "-DLOOSE"});
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {"a file the database names", {"-p", build, main}, Single({main, mainFlags})},
      {"the database file itself",
       {"-p", build + "/compile_commands.json", main},
       Single({main, mainFlags})},
      {"no files: every file of the database, in its order",
       {"-p", build},
       Archive({{main, mainFlags}, {other, otherFlags}})},
      {"flags after -- for the files it does not name",
       {"-p", build, loose, main, "--", "-I", tree.Path() + "/inc", "-DLOOSE"},
       Archive({{loose, looseFlags}, {main, mainFlags}})},
      {"without a database, flags after -- for every file",
       {loose, "--", "-I", tree.Path() + "/inc", "-DLOOSE"},
       Single({loose, looseFlags})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ProgramRun run = RunMark(c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.expected);
  }

  // The flags matter: without them the header is missing and the code is inactive.
  const ProgramRun bare = RunMark({main});
  EXPECT_NE(bare.err.find("cfg.h"), std::string::npos) << bare.err;
  EXPECT_EQ(bare.out.find("<decl_stmt>"), std::string::npos);
  const ProgramRun built = RunMark({"-p", build, main});
  EXPECT_NE(built.out.find("<decl_stmt>"), std::string::npos);
}

// A build written for gcc: the flags clang rejects and the warnings it does not have are
// dropped, each named once with the first file that had it, and the files convert as with
// the rest of their flags (-Wall and a known -Wno- stay).
TEST_F(BuildFolderTest, FlagsClangRejectsAreDroppedWithOneWarningEach) {
  const std::string gccFlags =
      "-Wall -Wlogical-op -Wno-unused -Wno-aggressive-loop-optimizations -Werror=no-such-warning "
      "-fconserve-stack -mrecord-mcount -fno-allow-store-data-races "
      "-mindirect-branch=thunk-extern --target=x86_64-linux-gnu";
  std::string commands = "[\n";
  for (const std::string& file : {main, other})
    commands += std::string(file == main ? "" : ",\n") + "  {\"directory\": \"" + build +
                "\", \"command\": \"gcc -I../inc -DWANT " + gccFlags + " -c " + file +
                "\", \"file\": \"" + file + "\"}";
  tree.Write("gcc/compile_commands.json", commands + "\n]\n");
  const MarkOptions kept = Flags(
      {"-I" + tree.Path() + "/inc", "-DWANT", "-Wall", "-Wno-unused", "--target=x86_64-linux-gnu"});
  const ProgramRun run = RunMark({"-p", tree.Path() + "/gcc", "-j", "2"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Archive({{main, kept}, {other, kept}}));
  const std::vector<std::string> expected{"-Wlogical-op",
                                          "-Wno-aggressive-loop-optimizations",
                                          "-Werror=no-such-warning",
                                          "-fconserve-stack",
                                          "-mrecord-mcount",
                                          "-fno-allow-store-data-races",
                                          "-mindirect-branch=thunk-extern"};
  const std::vector<std::string> lines = Lines(run.err);
  ASSERT_EQ(lines.size(), expected.size()) << run.err;
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(lines[i], "vantor-mark: " + main + ": warning: dropped the flag '" + expected[i] +
                            "', which clang does not accept here (named once for all files)");
}

TEST_F(BuildFolderTest, ABrokenDatabaseIsOneError) {
  tree.Write("bad/compile_commands.json", "[ {\"directory\": ");
  const ProgramRun run = RunMark({"-p", tree.Path() + "/bad", main});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find("compile_commands.json"), std::string::npos) << run.err;
}

// --- the bundled examples ------------------------------------------------------

// Each example's .xml is what vantor-mark writes for its source, run from the
// examples folder so that the unit's filename is the bare file name.
TEST(BundledExamplesTest, MarkupIsCurrent) {
  const std::string examples = vantor_test::SourcePath("examples");
  for (const char* name : {"linked_list.c", "call_arguments.c", "class_members.cpp"}) {
    SCOPED_TRACE(name);
    const ProgramRun run = RunMark({name}, examples);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string stem = std::string(name).substr(0, std::string(name).rfind('.'));
    EXPECT_EQ(run.out, test_support::ReadFile(examples + "/" + stem + ".xml"))
        << "regenerate with: (cd examples && ../build/tools/vantor-mark " << name << " -o " << stem
        << ".xml)";
  }
}

}  // namespace
