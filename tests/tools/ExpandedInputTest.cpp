// ExpandedInputTest.cpp - `vantor -w --expanded` on source files, through vantor-mark.
//
// Each case is a small program whose calls or stored function pointers the source
// as written hides (macros, headers, included files, -D branches); the report or the
// call graph of `vantor -w --expanded` must name each with the file and line the user
// wrote, while the literal form, the default, still reads the source as written.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ProgramRun.hpp"
#include "SourceTree.hpp"

namespace {

TEST(ExpandedInputTest, FindsWhatMacrosAndHeadersWriteAtTheUsersLines) {
  struct Case {
    const char* label;
    std::map<std::string, std::string> files;  // m.c is analysed
    std::vector<std::string> flags;
    std::vector<std::string> expected;  // lines of the output, "{dir}" for the folder
  };
  const Case cases[] = {
      {"calls a macro's body and a macro's argument write",
       {{"m.c",
         "struct s { void (*run)(void); };\nvoid go(void) {}\n"
         "#define call_value(S, n) (S)->run()\n"
         "#define ASSERT(x) do { if (!(x)) stop(); } while (0)\n"
         "void stop(void); int parse(int);\n"
         "int main(void) { struct s v = { go }; struct s *S = &v;\n"
         "  call_value(S, 1);\n  ASSERT(parse(3));\n  return 0; }\n"}},
       {},
       {"main -> go at {dir}/m.c:7 (indirect)", "main -> parse at {dir}/m.c:8",
        "main -> stop at {dir}/m.c:8"}},
      {"a command table a macro builds in an included .def file",
       {{"m.c",
         "struct cmd { const char *name; void (*run)(void); };\n"
         "void start(void) {} void stop(void) {}\n"
         "#define MAKE_CMD(n) { #n, n },\n"
         "struct cmd table[] = {\n#include \"cmds.def\"\n};\n"
         "int main(void) { table[1].run(); return 0; }\n"},
        {"cmds.def", "MAKE_CMD(start)\nMAKE_CMD(stop)\n"}},
       {},
       {"table.run at {dir}/m.c:4 -> start, stop", "main -> stop at {dir}/m.c:7 (indirect)"}},
      {"a static inline helper of a header storing a pointer, a prototype returning one",
       {{"m.c",
         "#include \"h.h\"\nvoid hit(void) {}\nvoid (*slot)(void);\n"
         "int main(void) { put(&slot, hit); int *p = make(); return *p; }\n"},
        {"h.h",
         "typedef void (*fn)(void);\n"
         "static inline void put(fn *at, fn f) { *at = f; }\nint *make(void);\n"}},
       {},
       {"put:at in put at {dir}/h.h:2 -> slot", "slot at {dir}/m.c:3 -> hit",
        "main:p in main at {dir}/m.c:4 -> extern@make, external@world",
        "main -> put at {dir}/m.c:4"}},
      {"a .c file included whole",
       {{"m.c", "#include \"x.c\"\nint main(void) { helper(); return 0; }\n"},
        {"x.c", "void leaf(void) {}\nstatic void helper(void) {\n  leaf();\n}\n"}},
       {},
       {"helper -> leaf at {dir}/x.c:3", "main -> helper at {dir}/m.c:2"}},
      {"the #if branch -D chooses",
       {{"m.c",
         "void a(void) {} void b(void) {}\nint main(void) {\n"
         "#ifdef EXTRA\n  a();\n#else\n  b();\n#endif\n  return 0; }\n"}},
       {"-DEXTRA"},
       {"main -> a at {dir}/m.c:4"}},
      {"a function a macro defines",
       {{"m.c",
         "void hit(void) {}\n#define HANDLER(name) void name(void) { hit(); }\n"
         "HANDLER(on_open)\nint main(void) { on_open(); return 0; }\n"}},
       {},
       {"on_open -> hit at {dir}/m.c:3", "main -> on_open at {dir}/m.c:4"}},
      {"an else branch a macro writes with its semicolon",
       {{"m.c",
         "void fail(int x) {} void ok(int x) {}\n#define FAIL(x) fail(x);\n"
         "int main(int c, char **v) {\n  if (c) ok(1); else FAIL(2);\n  return 0; }\n"}},
       {},
       {"main -> fail at {dir}/m.c:4", "main -> ok at {dir}/m.c:4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const vantor_test::SourceTree tree;
    for (const auto& [name, text] : c.files) tree.Write(name, text);
    std::vector<std::string> arguments{"-w", "--expanded", "--callgraph", "--no-progress",
                                       tree.Path() + "/m.c"};
    if (!c.flags.empty()) {
      arguments.push_back("--");
      arguments.insert(arguments.end(), c.flags.begin(), c.flags.end());
    }
    const vantor_test::ProgramRun run = vantor_test::RunVantor(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    for (std::string line : c.expected) {
      for (std::size_t at = line.find("{dir}"); at != std::string::npos; at = line.find("{dir}"))
        line.replace(at, 5, tree.Path());
      EXPECT_NE(run.out.find(line + "\n"), std::string::npos) << line << "\nnot in\n" << run.out;
    }
  }
}

TEST(ExpandedInputTest, IsOptInAndForTheWholeProgramAnalysisOnly) {
  const vantor_test::SourceTree tree;
  const std::string path =
      tree.Write("m.c", "void go(void) {}\n#define CALL(f) f()\nint main(void) { CALL(go); }\n");
  const vantor_test::ProgramRun literal = vantor_test::RunVantor({"-w", "--callgraph", path});
  EXPECT_EQ(literal.status, 0) << literal.err;
  EXPECT_EQ(literal.out.find("main -> go"), std::string::npos) << literal.out;
  const vantor_test::ProgramRun andersen = vantor_test::RunVantor({"-a", "--expanded", path});
  EXPECT_EQ(andersen.status, 2);
  EXPECT_NE(andersen.err.find("--expanded needs -w"), std::string::npos) << andersen.err;
}

}  // namespace
