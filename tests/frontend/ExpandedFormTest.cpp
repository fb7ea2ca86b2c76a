// ExpandedFormTest.cpp - the expanded form: units as the compiler sees them.
//
// Each case writes a small program (a main file and the files it includes) into a
// fresh folder, converts the main file with MarkOptions::expanded and checks the
// markup for the constructs the preprocessor wrote, each with the position mark
// naming the file and line the user wrote; the round trip is checked against the
// text clang's own `clang -E` prints for the same file and flags.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "frontend/SourceMarker.hpp"
#include "tests/support/TesselText.hpp"

namespace VantorFrontend {
namespace {

namespace fs = std::filesystem;

// A folder holding the files of one case, removed with the object.
class Program {
 public:
  // mkdtemp overwrites the X's in place, so the pattern has to be a writable array and not a
  // string literal. If no folder can be made, dir_ stays empty and no file is written.
  explicit Program(const std::map<std::string, std::string>& files) {
    char pattern[] = "/tmp/vantor-expanded-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    // Each stream is a temporary that closes at the end of its statement, so every file is
    // complete on disk before a conversion opens it. Binary mode keeps the line ends exactly as
    // the case wrote them.
    for (const auto& [name, text] : files) std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  ~Program() {
    // The error_code overload reports a failed removal here instead of throwing out of a
    // destructor.
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }
  // A copy would hold the same folder, and the first of the two to be destroyed would delete it
  // under the other.
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Dir() const { return dir_.string(); }

 private:
  // Empty when the folder could not be created, which the destructor takes as nothing to remove.
  fs::path dir_;
};

// Replaces each "{dir}" of pattern by dir.
std::string WithDir(std::string pattern, const std::string& dir) {
  // The search resumes behind the inserted text, so a "{dir}" inside dir itself would not be
  // expanded again and the loop must end. With dir "/tmp/a", "{dir}/m.c" becomes "/tmp/a/m.c" and
  // the next search starts at index 6.
  for (std::size_t at = pattern.find("{dir}"); at != std::string::npos;
       at = pattern.find("{dir}", at + dir.size()))
    pattern.replace(at, 5, dir);
  return pattern;
}

// What `clang -E` prints for path with flags; nothing when clang cannot be run.
std::optional<std::string> ClangPreprocessed(const std::string& path,
                                             const std::vector<std::string>& flags) {
  std::string command = std::string(VANTOR_TEST_CLANG) + " -E";
  // The command goes through a shell; the quotes keep a flag with spaces or wildcards together as
  // one argument.
  for (const std::string& flag : flags) command += " '" + flag + "'";
  command += " '" + path + "' 2>/dev/null";
  // This starts the shell, so it can succeed even when clang is missing; that case shows up only
  // in the exit status below.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string text;
  char buffer[4096];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, count);
  // pclose waits for the shell and returns its status, which is why it comes after the pipe has
  // been read to its end. WEXITSTATUS has a meaning only if WIFEXITED holds, hence the order of
  // the test; a command the shell cannot find ends with 127 and so gives nothing.
  const int status = ::pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

// Only the pointer to the stream is handed on, so the stream must live until MarkFile returns.
MarkedUnit MarkExpanded(const std::string& path, const std::vector<std::string>& flags,
                        std::ostream* diagnostics = nullptr) {
  MarkOptions options;
  options.expanded = true;
  options.flags = flags;
  options.diagnostics = diagnostics;
  return MarkFile(path, options);
}

// The expected pieces are looked up as substrings, so they fix single constructs but not their
// order or what lies between them; the comparison with clang's output covers the text as a whole.
TEST(ExpandedFormTest, MarksWhatThePreprocessorWritesAtTheUsersPositions) {
  struct Case {
    const char* label;
    // The other files of a row are reached only through an #include in m.c.
    std::map<std::string, std::string> files;  // the first file named "m.c" is converted
    std::vector<std::string> flags;
    std::vector<std::string> expected;  // pieces of the markup, "{dir}" for the folder
    // Searched for exactly as written: "{dir}" is not replaced here.
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"a call a macro's body writes, and a call in a macro's argument",
       {{"m.c",
         "struct s { void (*run)(void); };\n"
         "#define call_value(S, n) (S)->run()\n"
         "#define ASSERT(x) do { if (!(x)) stop(); } while (0)\n"
         "void stop(void); int parse(int);\n"
         "void f(struct s *S) {\n"
         "  call_value(S, 1);\n"
         "  ASSERT(parse(3));\n"
         "}\n"}},
       {},
       {R"x(<pos:position pos:line="6" pos:column="3"/><expr_stmt><expr><call><name>(<name>S</name>)<operator>-&gt;</operator><name>run</name></name><argument_list>()</argument_list></call></expr>;</expr_stmt>)x",
        R"x(<pos:position pos:line="7" pos:column="3"/><do>do <block>{<block_content> <if_stmt><if>if <condition>(<expr><operator>!</operator>(<call><name>parse</name>)x",
        R"x(<call><name>stop</name><argument_list>()</argument_list></call>)x"},
       {"<macro>", "cpp:define"}},
      {"a function pointer stored by a macro",
       {{"m.c",
         "void (*current)(void);\n"
         "void t(void) {}\n"
         "#define RUN_TEST(fn) current = fn\n"
         "void f(void) { RUN_TEST(t); }\n"}},
       {},
       {R"x(<pos:position pos:line="4" pos:column="1"/><function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>void</name></type></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt><expr><name>current</name> <operator>=</operator> <name>t</name></expr>;</expr_stmt> </block_content>}</block></function>)x"},
       {}},
      {"a table built by a macro in an included .def file",
       {{"m.c",
         "struct cmd { const char *name; void (*run)(void); };\n"
         "void start(void); void stop(void);\n"
         "#define MAKE_CMD(n) { #n, n },\n"
         "struct cmd table[] = {\n"
         "#include \"cmds.def\"\n"
         "};\n"},
        {"cmds.def", "MAKE_CMD(start)\nMAKE_CMD(stop)\n"}},
       {},
       {R"x(<pos:position pos:line="1" pos:column="1" pos:file="{dir}/cmds.def"/><cpp:line># 1 "{dir}/cmds.def" 1</cpp:line>)x",
        R"x(<pos:position pos:line="2" pos:column="1"/><expr><block>{ <expr><literal type="string">"stop"</literal></expr>, <expr><name>stop</name></expr> }</block></expr>,)x",
        R"x(<pos:position pos:line="6" pos:column="1" pos:file="{dir}/m.c"/><cpp:line>)x"},
       {}},
      {"a static inline helper and a prototype from a header",
       {{"m.c", "#include \"h.h\"\nint *g(void) { return make(); }\n"},
        {"h.h",
         "#ifndef H\n#define H\nstatic inline void put(void **slot, void *p) { *slot = p; }\n"
         "int *make(void);\n#endif\n"}},
       {},
       {R"x(<pos:position pos:line="3" pos:column="1"/><function><type><specifier>static</specifier> <specifier>inline</specifier> <name>void</name></type> <name>put</name>)x",
        R"x(<pos:position pos:line="4" pos:column="1"/><function_decl><type><name>int</name> <modifier>*</modifier></type><name>make</name>)x",
        R"x(pos:file="{dir}/h.h")x",
        R"x(<pos:position pos:line="2" pos:column="1"/><function><type><name>int</name> <modifier>*</modifier></type><name>g</name>)x"},
       {"cpp:ifndef"}},
      {"a .c file included whole",
       {{"m.c", "#include \"x.c\"\nvoid g(void) { helper(); }\n"},
        {"x.c", "static void helper(void) {}\n"}},
       {},
       {R"x(<pos:position pos:line="1" pos:column="1"/><function><type><specifier>static</specifier> <name>void</name></type> <name>helper</name>)x",
        R"x(pos:file="{dir}/x.c")x"},
       {}},
      {"the branch of #if that -D chooses",
       {{"m.c",
         "void a(void); void b(void);\n"
         "void f(void) {\n#ifdef EXTRA\n  a();\n#else\n  b();\n#endif\n}\n"}},
       {"-DEXTRA"},
       {R"x(<pos:position pos:line="4" pos:column="3"/><expr_stmt><expr><call><name>a</name>)x"},
       {"<name>b</name><argument_list>", "cpp:else"}},
      {"a function a macro defines",
       {{"m.c",
         "void hit(void);\n"
         "#define HANDLER(name) void name(void) { hit(); }\n"
         "HANDLER(on_open)\n"}},
       {},
       {R"x(<pos:position pos:line="3" pos:column="1"/><function><type><name>void</name></type> <name>on_open</name><parameter_list>(<parameter><decl><type><name>void</name></type></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt><expr><call><name>hit</name>)x"},
       {}},
      {"an else branch a macro writes with its semicolon",
       {{"m.c",
         "void fail(int); void ok(int);\n"
         "#define FAIL(x) fail(x);\n"
         "void f(int c) {\n  if (c) ok(1); else FAIL(2);\n}\n"}},
       {},
       {R"x(<else>else <block type="pseudo"><block_content><expr_stmt><expr><call><name>fail</name><argument_list>(<argument><expr><literal type="number">2</literal></expr></argument>)</argument_list></call></expr>;</expr_stmt></block_content></block></else></if_stmt>)x"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Must outlive both the conversion and the clang run below, since its destructor deletes the
    // files they read.
    const Program program(c.files);
    const std::string path = program.Path("m.c");
    std::ostringstream diagnostics;
    const MarkedUnit unit = MarkExpanded(path, c.flags, &diagnostics);
    // A failed ASSERT leaves the whole test, so the remaining rows do not run; the EXPECT checks
    // below let them go on.
    ASSERT_TRUE(unit.ok) << unit.error;
    EXPECT_EQ(unit.untranslated, 0u) << diagnostics.str();
    for (const std::string& piece : c.expected)
      EXPECT_NE(unit.content.find(WithDir(piece, program.Dir())), std::string::npos)
          << WithDir(piece, program.Dir()) << "\nnot in\n"
          << unit.content;
    for (const std::string& piece : c.absent)
      EXPECT_EQ(unit.content.find(piece), std::string::npos) << piece;
    // The round trip is compared only if clang ran and succeeded. Both sides get the same path
    // string and flags, because the "# 1 ..." line markers in the text carry the file name.
    if (const std::optional<std::string> text = ClangPreprocessed(path, c.flags)) {
      EXPECT_EQ(test_support::Unmark(unit.content), *text);
    }
  }
}

// With expanded left unset, the #include and the macro use must come back byte for byte, and the
// text of h.h must not appear.
TEST(ExpandedFormTest, TheLiteralFormStaysAsWritten) {
  const Program program(
      {{"m.c", "#include \"h.h\"\n#define N 3\nint a[N];\n"}, {"h.h", "int b;\n"}});
  MarkOptions options;
  const MarkedUnit unit = MarkFile(program.Path("m.c"), options);
  ASSERT_TRUE(unit.ok) << unit.error;
  EXPECT_EQ(test_support::Unmark(unit.content), "#include \"h.h\"\n#define N 3\nint a[N];\n");
  // All the text comes from m.c, so no position mark has to name a file.
  EXPECT_EQ(unit.content.find("pos:file"), std::string::npos);
}

// Both rows expect the conversion to succeed: a skipped declaration or a missing header is
// reported through the diagnostics and does not clear ok.
TEST(ExpandedFormTest, NamesWhatItCannotMarkOrReach) {
  struct Case {
    const char* label;
    std::string source;
    // Counts declarations left unmarked, not messages: the missing header gives two messages but a
    // count of 0.
    std::size_t untranslated;
    // Matched as substrings, so a message may have more text around it, such as a file and line in
    // front.
    std::vector<std::string> messages;  // "{dir}" for the folder
  };
  const Case cases[] = {
      {"declarations the markers do not translate",
       "int x;\n_Static_assert(1, \"x\");\n__asm__(\"nop\");\n",
       2,
       {"{dir}/m.c:2: warning: vantor-mark: StaticAssert declaration not marked",
        "{dir}/m.c:3: warning: vantor-mark: FileScopeAsm declaration not marked"}},
      {"a header that cannot be found",
       "#include \"missing.h\"\nint x;\n",
       0,
       {"'missing.h' file not found", "the preprocessor stopped at an error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Program program({{"m.c", c.source}});
    // A new stream for each row, so a message from an earlier row cannot satisfy a later one.
    std::ostringstream diagnostics;
    const MarkedUnit unit = MarkExpanded(program.Path("m.c"), {}, &diagnostics);
    ASSERT_TRUE(unit.ok) << unit.error;
    EXPECT_EQ(unit.untranslated, c.untranslated);
    for (const std::string& message : c.messages)
      EXPECT_NE(diagnostics.str().find(WithDir(message, program.Dir())), std::string::npos)
          << diagnostics.str();
  }
}

}  // namespace
}  // namespace VantorFrontend
