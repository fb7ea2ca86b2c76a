// ExpandedInputTest.cpp - `vantor -w --expanded` on source files, through vantor-mark.
//
// Each case is a small program whose calls or stored function pointers the source
// as written hides (macros, headers, included files, -D branches); the report or the
// call graph of `vantor -w --expanded` must name each with the file and line the user
// wrote, while the literal form, the default, still reads the source as written. A
// header's definitions are one definition of the program however many units include
// them, one per version where the units' flags choose different lines.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "ProgramRun.hpp"
#include "SourceTree.hpp"

namespace {

TEST(ExpandedInputTest, FindsWhatMacrosAndHeadersWriteAtTheUsersLines) {
  struct Case {
    const char* label;
    // Every case needs the key m.c, because the command line names that path. The other entries
    // lie beside it and reach the analysis through #include.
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
    // Constructed inside the loop, so a header written for one case is not lying beside the m.c of
    // the next.
    const vantor_test::SourceTree tree;
    for (const auto& [name, text] : c.files) tree.Write(name, text);
    std::vector<std::string> arguments{"-w", "--expanded", "--callgraph", "--no-progress",
                                       tree.Path() + "/m.c"};
    // The flags go last, after the file, since what follows "--" is taken as compiler flags. A
    // case without flags leaves the separator out as well.
    if (!c.flags.empty()) {
      arguments.push_back("--");
      arguments.insert(arguments.end(), c.flags.begin(), c.flags.end());
    }
    const vantor_test::ProgramRun run = vantor_test::RunVantor(arguments);
    // A failed ASSERT returns from the whole test body, so the cases after this one do not run.
    ASSERT_EQ(run.status, 0) << run.err;
    // A copy, because the placeholder is replaced in place and the cases are const.
    for (std::string line : c.expected) {
      // Replaces every "{dir}", 5 characters long, searching from the start of the line again each
      // time. This ends because the folder's path does not itself hold the placeholder.
      for (std::size_t at = line.find("{dir}"); at != std::string::npos; at = line.find("{dir}"))
        line.replace(at, 5, tree.Path());
      // The added newline ties the match to the end of an output line, so an expected "m.c:4" is
      // not satisfied by "m.c:42". The start is not tied: text before the match is accepted.
      EXPECT_NE(run.out.find(line + "\n"), std::string::npos) << line << "\nnot in\n" << run.out;
    }
  }
}

TEST(ExpandedInputTest, IsOptInAndForTheWholeProgramAnalysisOnly) {
  const vantor_test::SourceTree tree;
  // As written, main holds only a use of CALL with go as its argument; the call go() exists only
  // after expansion.
  const std::string path =
      tree.Write("m.c", "void go(void) {}\n#define CALL(f) f()\nint main(void) { CALL(go); }\n");
  // The status is checked too, so that the missing edge cannot come from a run that failed before
  // printing a call graph.
  const vantor_test::ProgramRun literal = vantor_test::RunVantor({"-w", "--callgraph", path});
  EXPECT_EQ(literal.status, 0) << literal.err;
  EXPECT_EQ(literal.out.find("main -> go"), std::string::npos) << literal.out;
  // With -a in place of -w the option is refused with status 2 and a message naming what it needs,
  // rather than being ignored.
  const vantor_test::ProgramRun andersen = vantor_test::RunVantor({"-a", "--expanded", path});
  EXPECT_EQ(andersen.status, 2);
  EXPECT_NE(andersen.err.find("--expanded needs -w"), std::string::npos) << andersen.err;
}

// Units u1.c .. uN.c, each including h.h and calling its helper on objects of its own.
std::vector<std::string> WriteUnits(const vantor_test::SourceTree& tree, std::size_t count,
                                    const std::string& header) {
  // Written once and shared by all units. It must declare struct box, keep() and slot, which the
  // units use without declaring them first.
  tree.Write("h.h", header);
  std::vector<std::string> paths;
  // Numbering from 1 gives each unit its own names: u2.c defines x2, b2 and f2. Only unit 1
  // defines slot and main, so the program has one of each for any count, and that extra belongs to
  // the fixed part of the size rather than to the growth per unit.
  for (std::size_t i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    paths.push_back(tree.Write(
        "u" + n + ".c", "#include \"h.h\"\nvoid MAYALIAS(void *a, void *b);\nint x" + n +
                            ";\nstruct box b" + n + ";\nvoid f" + n + "(void) {\n  keep(&b" + n +
                            ", &x" + n + ");\n  MAYALIAS(b" + n + ".item, &x" + n +
                            ");\n  MAYALIAS(slot, &x" + n + ");\n}\n" +
                            (i == 1 ? "int *slot;\nint main(void) { return 0; }\n" : "")));
  }
  return paths;
}

// The value -1 means that no statistics were found, which a real count cannot be.
struct Sizes {
  long objects = -1;
  long constraints = -1;
};

// Both numbers come from one match, so they are set together or both stay at -1; a caller needs to
// test just one of them.
Sizes StatsOf(const std::string& err) {
  std::smatch match;
  Sizes sizes;
  if (std::regex_search(err, match, std::regex("objects=([0-9]+) constraints=([0-9]+)"))) {
    sizes.objects = std::stol(match[1]);
    sizes.constraints = std::stol(match[2]);
  }
  return sizes;
}

// The sizes must follow a straight line: a fixed part plus the same step for each unit. If every
// unit brought its own copy of the helper, the step would grow with the helper's body, and the two
// steps compared at the end would differ.
TEST(ExpandedInputTest, AHeadersDefinitionsAreOneDefinitionHoweverManyUnitsIncludeThem) {
  // The same struct, prototype and global declaration; helpers of different sizes. A unit
  // adds only its own code: the same whatever the header holds, and the same for the
  // second unit as for the fifth. The escape model is off: what escapes through take()
  // would give each unit's own objects the field nodes the outside world reads. So are
  // the per-call-site copies: each unit's call of keep() would copy the helper, whose
  // size differs.
  const std::string common =
      "#ifndef H_H\n#define H_H\nstruct box { int *item; struct box *next; };\n"
      "int *take(struct box *b);\nextern int *slot;\n";
  // Both bodies store p in b->item and in slot, so the same assertions hold for each; the second
  // takes a detour through t, u and w to be larger. The #endif closes the guard that the common
  // part opens.
  const char* const helpers[] = {
      "static inline void keep(struct box *b, int *p) { b->item = p; slot = p; }\n#endif\n",
      "static inline void keep(struct box *b, int *p) {\n  int *t = p; int *u = t;\n"
      "  b->item = u; slot = t; (void)take(b); int **w = &b->item; *w = t;\n}\n#endif\n",
  };
  // Gets one entry per helper. A run without statistics ends the test at the ASSERT, so both
  // entries exist when they are compared after the loop.
  std::vector<Sizes> steps;
  for (const char* helper : helpers) {
    SCOPED_TRACE(helper);
    std::map<std::size_t, Sizes> sizes;
    for (std::size_t count : {1, 2, 5}) {
      SCOPED_TRACE(count);
      const vantor_test::SourceTree tree;
      std::vector<std::string> arguments{
          "-w", "--expanded", "--check", "--stats", "--no-progress", "--no-escape", "--no-context"};
      for (const std::string& path : WriteUnits(tree, count, common + helper))
        arguments.push_back(path);
      const vantor_test::ProgramRun run = vantor_test::RunVantor(arguments);
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      // Each unit makes two MAYALIAS assertions, one on its own box and one on the shared slot, so
      // five units must give "10 assertions: 10 passed, 0 failed".
      const std::string summary = std::to_string(2 * count) +
                                  " assertions: " + std::to_string(2 * count) +
                                  " passed, 0 failed\n";
      EXPECT_NE(run.out.find(summary), std::string::npos) << run.out;
      sizes[count] = StatsOf(run.err);
      ASSERT_GE(sizes[count].objects, 0) << run.err;
    }
    // What the second unit adds to a program of one.
    const Sizes second{sizes[2].objects - sizes[1].objects,
                       sizes[2].constraints - sizes[1].constraints};
    // Going from 2 units to 5 adds three more, so if the second unit added 4 objects, these three
    // must add 12 together.
    EXPECT_EQ(3 * second.objects, sizes[5].objects - sizes[2].objects);
    EXPECT_EQ(3 * second.constraints, sizes[5].constraints - sizes[2].constraints);
    steps.push_back(second);
  }
  // The longer helper must not make a unit cost more, since its extra locals belong to the single
  // shared definition.
  EXPECT_EQ(steps[0].objects, steps[1].objects);
  EXPECT_EQ(steps[0].constraints, steps[1].constraints);
}

TEST(ExpandedInputTest, KeepsOneDefinitionPerVersionOfAHeader) {
  struct Case {
    const char* label;
    std::string header;
    // The map is sorted by name, so the units go on the command line as a.c, b.c, c.c however a
    // case lists them.
    std::map<std::string, std::string> units;
    std::vector<std::string> expected;  // lines of the output, "{dir}" for the folder
  };
  // Kept on one line and placed after the #include in each unit; the expected positions all lie in
  // h.h, so it does not shift them.
  const std::string check = "void MAYALIAS(void *a, void *b); void NOALIAS(void *a, void *b);\n";
  const Case cases[] = {
      {"the units' own #define chooses the helper's body",
       "#ifdef STORE\nstatic inline void keep(int **s, int *p) { *s = p; }\n#else\n"
       "static inline void keep(int **s, int *p) { (void)s; (void)p; }\n#endif\n",
       {{"a.c", "#define STORE\n#include \"h.h\"\n" + check +
                    "int xa; int *sa;\nvoid fa(void) { keep(&sa, &xa); MAYALIAS(sa, &xa); }\n"},
        {"b.c", "#include \"h.h\"\n" + check +
                    "int xb; int *sb;\nvoid fb(void) { keep(&sb, &xb); NOALIAS(sb, &xb); }\n"},
        {"c.c", "#define STORE\n#include \"h.h\"\n" + check +
                    "int xc; int *sc;\nvoid fc(void) { keep(&sc, &xc); MAYALIAS(sc, &xc); }\n"}},
       {"keep:s in keep at {dir}/h.h:2 -> sa, sc", "keep:s in keep at {dir}/h.h:4 -> sb",
        "3 assertions: 3 passed, 0 failed"}},
      {"one line of the header that the units' macros expand differently",
       "static inline void keep(int **s, int *p) { BODY; }\n",
       {{"a.c", "#define BODY *s = p\n#include \"h.h\"\n" + check +
                    "int xa; int *sa;\nvoid fa(void) { keep(&sa, &xa); MAYALIAS(sa, &xa); }\n"},
        {"b.c", "#define BODY (void)s\n#include \"h.h\"\n" + check +
                    "int xb; int *sb;\nvoid fb(void) { keep(&sb, &xb); NOALIAS(sb, &xb); }\n"}},
       {"keep:s in keep at {dir}/h.h:1 -> sa", "2 assertions: 2 passed, 0 failed"}},
      {"a header's static variable is the one its shared helpers use",
       "static int *cache;\nstatic inline void put(int *p) { cache = p; }\n"
       "static inline int *get(void) { return cache; }\n",
       {{"a.c", "#include \"h.h\"\n" + check + "int xa;\nvoid fa(void) { put(&xa); }\n"},
        {"b.c", "#include \"h.h\"\n" + check +
                    "int xb;\nvoid fb(void) { put(&xb); MAYALIAS(get(), &xb); }\n"}},
       {"cache at {dir}/h.h:1 -> xa, xb", "1 assertion: 1 passed, 0 failed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const vantor_test::SourceTree tree;
    tree.Write("h.h", c.header);
    std::vector<std::string> arguments{"-w", "--expanded", "--no-progress"};
    for (const auto& [name, text] : c.units) arguments.push_back(tree.Write(name, text));
    const vantor_test::ProgramRun report = vantor_test::RunVantor(arguments);
    // Inserted after the first run, so both runs take the same files and options and differ only
    // in --check.
    arguments.insert(arguments.begin(), "--check");
    const vantor_test::ProgramRun checked = vantor_test::RunVantor(arguments);
    ASSERT_EQ(report.status, 0) << report.err;
    // Not an ASSERT, so that after a failed assertion the loop below still shows which expected
    // lines are missing.
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    // The points-to lines and the assertion summary are looked for in both outputs together, so a
    // case need not say which run prints a line.
    const std::string out = report.out + checked.out;
    for (std::string line : c.expected) {
      for (std::size_t at = line.find("{dir}"); at != std::string::npos; at = line.find("{dir}"))
        line.replace(at, 5, tree.Path());
      EXPECT_NE(out.find(line + "\n"), std::string::npos) << line << "\nnot in\n" << out;
    }
  }
}

}  // namespace
