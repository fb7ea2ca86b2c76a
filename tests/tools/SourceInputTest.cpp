// SourceInputTest.cpp - the vantor program on C and C++ source files.
//
// Runs the real binary as a child process. A source file gives the result of
// its markup, byte for byte: the bundled examples against their checked-in
// reports, several source files against the archive vantor-mark writes for
// them, source and Tessel inputs mixed, the flags of a build folder and after
// `--`, and the failures (a file that cannot be converted fails the run
// before anything is analysed; broken code is analysed with a warning). In
// process: a StreamCopy filled piece by piece stays in memory up to its
// limit and moves to its temporary file beyond it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.hpp"
#include "SourceTree.hpp"
#include "frontend/SourceMarker.hpp"
#include "tools/SourceInput.hpp"
#include "tools/StreamCopy.hpp"

namespace {

using vantor_test::ProgramRun;
using vantor_test::RunVantor;
using vantor_test::SourceTree;

const std::string kSeparator(53, '_');

ProgramRun RunMark(const std::vector<std::string>& arguments) {
  return vantor_test::RunProgram(VANTOR_MARK_BINARY, arguments);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// --- the bundled examples ------------------------------------------------------

struct Example {
  const char* source;
  const char* stem;
};

class SourceExampleTest : public testing::TestWithParam<Example> {};

TEST_P(SourceExampleTest, ReportsWhatTheMarkupGives) {
  const std::string base = vantor_test::SourcePath(std::string("examples/") + GetParam().stem);
  const std::string source = vantor_test::SourcePath(std::string("examples/") + GetParam().source);
  for (const char* extension : {".txt", ".dot"}) {
    SCOPED_TRACE(extension);
    std::vector<std::string> options{"-a"};
    if (std::string(extension) == ".dot") options.push_back("-g");
    std::vector<std::string> fromSource = options, fromMarkup = options;
    fromSource.push_back(source);
    fromMarkup.push_back(base + ".xml");
    const ProgramRun run = RunVantor(fromSource);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, test_support::ReadFile(base + extension));
    EXPECT_EQ(run.out, RunVantor(fromMarkup).out);
  }
}

INSTANTIATE_TEST_SUITE_P(Bundled, SourceExampleTest,
                         testing::Values(Example{"linked_list.c", "linked_list"},
                                         Example{"class_members.cpp", "class_members"},
                                         Example{"call_arguments.c", "call_arguments"}),
                         [](const testing::TestParamInfo<Example>& info) {
                           return std::string(info.param.stem);
                         });

// --- several inputs ------------------------------------------------------------

class SeveralSourcesTest : public testing::Test {
 protected:
  SourceTree tree;
  const std::string first = tree.Write("first.c", "int a;\nint *p = &a;\nint *shared;\n");
  const std::string second = tree.Write("second.c", "int b;\nint *q = &b;\nint *r = &b;\n");
  const std::string third = tree.Write("third.cpp", "int c;\nint &ref = c;\n");
};

// Several source files are analysed as the archive of their markup, and a
// mixture of source and Tessel inputs as the archive of all their units.
TEST_F(SeveralSourcesTest, SeveralSourceFilesAreOneArchive) {
  const std::string archive = tree.Path() + "/archive.xml";
  ASSERT_EQ(RunMark({first, second, third, "-o", archive}).status, 0);
  const std::string secondMarkup = tree.Path() + "/second.xml";
  ASSERT_EQ(RunMark({second, "-o", secondMarkup}).status, 0);

  struct Case {
    const char* label;
    std::vector<std::string> inputs;
  };
  const Case cases[] = {
      {"three source files", {first, second, third}},
      {"source, Tessel, source", {first, secondMarkup, third}},
      {"the same as inputs of their own", {archive}},
  };
  for (const char* graph : {"", "-g"}) {
    std::vector<std::string> arguments{"-a", archive};
    if (*graph) arguments.push_back(graph);
    const ProgramRun expected = RunVantor(arguments);
    ASSERT_EQ(expected.status, 0);
    ASSERT_NE(expected.out.find("q"), std::string::npos) << expected.out;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + " " + graph);
      std::vector<std::string> run{"-a"};
      if (*graph) run.push_back(graph);
      run.insert(run.end(), c.inputs.begin(), c.inputs.end());
      const ProgramRun actual = RunVantor(run);
      EXPECT_EQ(actual.status, 0);
      EXPECT_EQ(actual.err, "");
      EXPECT_EQ(actual.out, expected.out);
    }
  }

  // The number of conversion threads changes nothing.
  EXPECT_EQ(RunVantor({"-a", "-j", "1", first, second, third}).out,
            RunVantor({"-a", "-j", "3", first, second, third}).out);
}

TEST_F(SeveralSourcesTest, LanguageMakesAnyNameSource) {
  const std::string text = tree.Write("program.txt", "int a;\nint *p = &a;\n");
  const ProgramRun asSource = RunVantor({"-a", "--language", "C", text});
  EXPECT_EQ(asSource.status, 0);
  EXPECT_EQ(asSource.out, RunVantor({"-a", tree.Write("program.c", "int a;\nint *p = &a;\n")}).out);
  // Without it the name says Tessel, and the bytes are not.
  EXPECT_EQ(RunVantor({"-a", text}).status, 1);
}

// A file that cannot be converted fails the run before anything is analysed,
// with one line naming it.
TEST_F(SeveralSourcesTest, UnconvertibleSourceFailsTheRun) {
  const std::string missing = tree.Path() + "/missing.c";
  const std::string folder = tree.Folder("folder.c");
  struct Case {
    std::vector<std::string> arguments;
    std::string named;
  };
  const Case cases[] = {
      {{"-a", first, missing, second}, missing},
      {{"-a", folder}, folder},
      {{"-a", first, "--language", "C", "-p", tree.Path() + "/nowhere"}, tree.Path() + "/nowhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const ProgramRun run = RunVantor(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("vantor: " + c.named, 0), 0u) << run.err;
  }
}

TEST_F(SeveralSourcesTest, BrokenCodeIsAnalysedWithAWarning) {
  const std::string broken =
      tree.Write("broken.c", "#include \"no_such_header.h\"\nint x;\nint *p = &x;\n");
  const ProgramRun run = RunVantor({"-a", broken});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find(broken + ":1:"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("- int * p"), std::string::npos) << run.out;
}

// --- flags of a build folder and after -- ---------------------------------------

TEST(SourceFlagsTest, BuildFolderAndCompilerFlagsDecideTheCode) {
  SourceTree tree;
  tree.Write("inc/cfg.h", "typedef int T;\n");
  const std::string main =
      tree.Write("src/main.c", "#include \"cfg.h\"\nT x;\n#ifdef WANT\nT *p = &x;\n#endif\n");
  const std::string loose =
      tree.Write("src/loose.c", "#include \"cfg.h\"\nT y;\n#ifdef WANT\nT *q = &y;\n#endif\n");
  const std::string build = tree.Folder("build");
  tree.Write("build/compile_commands.json",
             "[{\"directory\": \"" + build +
                 "\", \"command\": \"cc -I../inc -DWANT -c ../src/main.c\", \"file\": "
                 "\"../src/main.c\"}]");

  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    std::vector<const char*> pointers;  // the entries of the report
    bool warns;
  };
  const Case cases[] = {
      {"no flags: the header is missing and the code inactive", {main}, {}, true},
      {"the build's flags", {"-p", build, main}, {"p"}, false},
      {"every file of the database", {"-p", build}, {"p"}, false},
      {"flags after --", {loose, "--", "-I", tree.Path() + "/inc", "-DWANT"}, {"q"}, false},
      {"both: each file its own",
       {"-p", build, main, loose, "--", "-I" + tree.Path() + "/inc", "-DWANT"},
       {"p", "q"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> arguments{"-a", "-g"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = RunVantor(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(!run.err.empty(), c.warns) << run.err;
    std::string expected = "digraph pointers {\n";
    for (const char* pointer : c.pointers)
      expected +=
          std::string("   \"") + pointer + "\" -> \"" + (pointer[0] == 'p' ? "x" : "y") + "\" \n";
    EXPECT_EQ(run.out, expected + "}");
  }
}

// vantor tells source by the names vantor-mark chooses a language by.
TEST(SourceNamesTest, AgreeWithTheFrontEnd) {
  for (const char* name : {"a.c",   "a.h",   "a.cc",   "a.cpp", "a.cxx",       "a.hh",  "a.hpp",
                           "a.hxx", "a.C",   "a.H",    "a.c++", "dir.c/a.xml", "a.xml", "a.xml.gz",
                           "a",     "a.txt", "a.cppx", ".c",    "dir/.hpp",    "-"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(VantorDriver::HasSourceExtension(name),
              VantorFrontend::LanguageOfPath(name).has_value());
  }
  struct Case {
    const char* name;
    bool languageGiven;
    bool source;
  };
  const Case cases[] = {{"a.c", false, true},  {"a.xml", false, false}, {"a.txt", false, false},
                        {"a.txt", true, true}, {"a.xml", true, false},  {"a.xml.xz", true, false},
                        {"-", true, false},    {"a.c", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VantorDriver::IsSourceInput(c.name, c.languageGiven), c.source);
  }
}

// --- the copy that holds the markup -------------------------------------------

TEST(StreamCopyAppendTest, StaysInMemoryUpToItsLimitThenSpools) {
  using VantorDriver::StreamCopy;
  const std::string piece = "<unit>0123456789abcdef</unit>\n";
  struct Case {
    std::uint64_t bytes;
    bool spooled;
  };
  const Case cases[] = {{0, false},
                        {piece.size() * 3, false},
                        {StreamCopy::kMemoryLimit, false},
                        {StreamCopy::kMemoryLimit + piece.size(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    StreamCopy copy;
    std::string expected;
    for (std::uint64_t written = 0; written < c.bytes;) {
      const std::size_t length =
          static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), c.bytes - written));
      copy.Append(piece.data(), length);
      if (c.bytes < (1u << 20)) expected.append(piece, 0, length);
      written += length;
    }
    EXPECT_EQ(copy.Size(), c.bytes);
    EXPECT_EQ(copy.Spooled(), c.spooled);
    EXPECT_FALSE(copy.Compressed());
    // What is read back is what went in: the start, and the piece around the limit.
    std::string back(static_cast<std::size_t>(std::min<std::uint64_t>(c.bytes, 1u << 20)), '\0');
    std::uint64_t offset = 0;
    while (offset < back.size()) {
      const long count = copy.Read(offset, &back[offset], back.size() - offset);
      ASSERT_GT(count, 0);
      offset += static_cast<std::uint64_t>(count);
    }
    if (!expected.empty()) {
      EXPECT_EQ(back, expected);
    }
    if (c.bytes > piece.size()) {
      char tail[64];
      const std::uint64_t at = c.bytes - piece.size();
      ASSERT_EQ(copy.Read(at, tail, piece.size()), static_cast<long>(piece.size()));
      EXPECT_EQ(std::string(tail, piece.size()),
                piece.substr(at % piece.size()) + piece.substr(0, at % piece.size()));
    }
  }
}

}  // namespace
