// CompilationDatabaseTest.cpp - the flags a build folder gives each file, in process.
//
// BuildFlags over compile_commands.json files written to a temporary folder:
// the command reduced to what a syntax-only parse needs (no compiler, no
// file, no output or dependency files), relative paths of the path options
// made absolute against the command's folder and the others left as they
// are, both ways of writing a command, the files in the database's order,
// files it does not name, and the databases that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SourceTree.hpp"
#include "frontend/CompilationDatabase.hpp"

namespace {

using vantor_test::SourceTree;
using VantorFrontend::BuildFlags;

std::unique_ptr<BuildFlags> Load(const std::string& folder) {
  std::string error;
  std::unique_ptr<BuildFlags> flags = BuildFlags::Load(folder, error);
  EXPECT_TRUE(flags) << error;
  return flags;
}

TEST(BuildFlagsTest, CommandsBecomeFlagsThatWorkFromAnywhere) {
  SourceTree tree;
  const std::string build = tree.Folder("build");
  const std::string root = tree.Path();
  struct Case {
    const char* label;
    std::string command;  // the command as the database writes it, for ../src/a.c
    std::vector<std::string> flags;
  };
  const Case cases[] = {
      {"compiler, -c, output and the file go", "cc -c -o a.o ../src/a.c", {}},
      {"macros and standards stay",
       "cc -DX=1 -UY -std=c11 -O2 -c ../src/a.c",
       {"-DX=1", "-UY", "-std=c11", "-O2"}},
      {"dependency files go", "cc -MD -MF a.d -MT a.o -c ../src/a.c", {}},
      {"joined include folders",
       "cc -I../inc -I/usr/include/x -c ../src/a.c",
       {"-I" + root + "/inc", "-I/usr/include/x"}},
      {"separate include folders",
       "cc -I ../inc -isystem sys -iquote ./q -idirafter ../late "
       "-c ../src/a.c",
       {"-I", root + "/inc", "-isystem", build + "/sys", "-iquote", build + "/q", "-idirafter",
        root + "/late"}},
      {"forced includes and sysroots",
       "cc -include ../cfg.h --sysroot=../sr -isysroot sr -c "
       "../src/a.c",
       {"-include", root + "/cfg.h", "--sysroot=" + root + "/sr", "-isysroot", build + "/sr"}},
      {"paths relative to the sysroot stay", "cc -I=/inc -c ../src/a.c", {"-I=/inc"}},
      {"the file given by its absolute path goes too",
       "cc -c " + root + "/src/a.c -Wall",
       {"-Wall"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    tree.Write("build/compile_commands.json", "[{\"directory\": \"" + build +
                                                  "\", \"command\": \"" + c.command +
                                                  "\", \"file\": \"../src/a.c\"}]");
    const std::unique_ptr<BuildFlags> database = Load(build);
    ASSERT_TRUE(database);
    const std::optional<std::vector<std::string>> flags = database->FlagsFor(root + "/src/a.c");
    ASSERT_TRUE(flags);
    EXPECT_EQ(*flags, c.flags);
  }
}

TEST(BuildFlagsTest, FilesAreListedOnceInTheirOrder) {
  SourceTree tree;
  const std::string build = tree.Folder("build");
  const std::string root = tree.Path();
  tree.Write("build/compile_commands.json",
             "[{\"directory\": \"" + build +
                 "\", \"arguments\": [\"cc\", \"-DFIRST\", \"-c\", \"z.c\"], \"file\": \"z.c\"},"
                 " {\"directory\": \"" +
                 root +
                 "\", \"command\": \"cc -c src/a.c\", \"file\": "
                 "\"src/a.c\"},"
                 " {\"directory\": \"" +
                 build +
                 "\", \"arguments\": [\"cc\", \"-DSECOND\", \"-c\", \"z.c\"], \"file\": \"z.c\"}]");
  const std::unique_ptr<BuildFlags> database = Load(build + "/compile_commands.json");
  ASSERT_TRUE(database);
  EXPECT_EQ(database->Files(), (std::vector<std::string>{build + "/z.c", root + "/src/a.c"}));
  // The first command of a file named twice gives its flags.
  EXPECT_EQ(database->FlagsFor(build + "/z.c"), std::vector<std::string>{"-DFIRST"});
  EXPECT_FALSE(database->FlagsFor(root + "/src/other.c"));

  // Planning: named files in the order given, the others with the base flags.
  VantorFrontend::MarkOptions base;
  base.flags = {"-DBASE"};
  const std::vector<VantorFrontend::ConversionJob> jobs =
      VantorFrontend::PlanConversions({root + "/other.c", build + "/z.c"}, database.get(), base);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].path, root + "/other.c");
  EXPECT_EQ(jobs[0].options.flags, std::vector<std::string>{"-DBASE"});
  EXPECT_EQ(jobs[1].options.flags, std::vector<std::string>{"-DFIRST"});
  EXPECT_EQ(VantorFrontend::PlanConversions({}, database.get(), base).size(), 2u);
  EXPECT_TRUE(VantorFrontend::PlanConversions({}, nullptr, base).empty());
}

TEST(BuildFlagsTest, DatabasesThatCannotBeReadAreOneLineErrors) {
  SourceTree tree;
  tree.Write("broken/compile_commands.json", "[{\"directory\": ");
  tree.Write("notalist/compile_commands.json", "{\"directory\": \"/\"}");
  tree.Folder("empty");
  for (const char* folder : {"broken", "notalist", "empty", "missing"}) {
    SCOPED_TRACE(folder);
    std::string error;
    EXPECT_FALSE(BuildFlags::Load(tree.Path() + "/" + folder, error));
    EXPECT_NE(error.find(folder), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
