// WholeProgramCommandTest.cpp - the -w options of the vantor command line, in process.
//
// One small C program in Tessel (written out as the front end marks it) goes
// through RunCommandLine with each output form of the whole-program
// analysis: the report, --alias and --why (and their unknown names), --check (and its
// failures), --json for -w and for -a, --callgraph, and the usage errors of
// the new options. The analysis itself is checked by the programs under
// tests/wholeprogram; these tests pin what the command line does with it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFile.hpp"
#include "tools/VantorDriver.hpp"

namespace {

// int x, y; int *p = &x; int *q = &y;
// int *id(int *a) { return a; }
// void main(void) { int *r = id(p); MAYALIAS(r, p); NOALIAS(r, q); NOALIAS(p, p); }
const char kProgram[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" "
    "xmlns:pos=\"urn:tessel:position\" revision=\"1.0\" language=\"C\" filename=\"prog.c\">"
    "<pos:position pos:line=\"1\" pos:column=\"1\"/><decl_stmt><decl><type><name>int</name></type> "
    "<name>x</name></decl>, <decl><type ref=\"prev\"/><name>y</name></decl>;</decl_stmt>\n"
    "<pos:position pos:line=\"2\" pos:column=\"1\"/><decl_stmt><decl><type><name>int</name> "
    "<modifier>*</modifier></type><name>p</name> <init>= <expr><operator>&amp;</operator>"
    "<name>x</name></expr></init></decl>;</decl_stmt>\n"
    "<pos:position pos:line=\"3\" pos:column=\"1\"/><decl_stmt><decl><type><name>int</name> "
    "<modifier>*</modifier></type><name>q</name> <init>= <expr><operator>&amp;</operator>"
    "<name>y</name></expr></init></decl>;</decl_stmt>\n"
    "<pos:position pos:line=\"4\" pos:column=\"1\"/><function><type><name>int</name> "
    "<modifier>*</modifier></type><name>id</name><parameter_list>(<parameter><decl><type>"
    "<name>int</name> <modifier>*</modifier></type><name>a</name></decl></parameter>)"
    "</parameter_list> <block>{<block_content> <return>return <expr><name>a</name></expr>;"
    "</return> </block_content>}</block></function>\n"
    "<pos:position pos:line=\"5\" pos:column=\"1\"/><function><type><name>void</name></type> "
    "<name>main</name><parameter_list>(<parameter><decl><type><name>void</name></type></decl>"
    "</parameter>)</parameter_list> <block>{<block_content>\n"
    "<pos:position pos:line=\"6\" pos:column=\"3\"/><decl_stmt><decl><type><name>int</name> "
    "<modifier>*</modifier></type><name>r</name> <init>= <expr><call><name>id</name>"
    "<argument_list>(<argument><expr><name>p</name></expr></argument>)</argument_list></call>"
    "</expr></init></decl>;</decl_stmt>\n"
    "<pos:position pos:line=\"7\" pos:column=\"3\"/><expr_stmt><expr><call><name>MAYALIAS</name>"
    "<argument_list>(<argument><expr><name>r</name></expr></argument>, <argument><expr>"
    "<name>p</name></expr></argument>)</argument_list></call></expr>;</expr_stmt>\n"
    "<pos:position pos:line=\"8\" pos:column=\"3\"/><expr_stmt><expr><call><name>NOALIAS</name>"
    "<argument_list>(<argument><expr><name>r</name></expr></argument>, <argument><expr>"
    "<name>q</name></expr></argument>)</argument_list></call></expr>;</expr_stmt>\n"
    "<pos:position pos:line=\"9\" pos:column=\"3\"/><expr_stmt><expr><call><name>NOALIAS</name>"
    "<argument_list>(<argument><expr><name>p</name></expr></argument>, <argument><expr>"
    "<name>p</name></expr></argument>)</argument_list></call></expr>;</expr_stmt>\n"
    "</block_content>}</block></function>\n</unit>\n";

// The two streams are kept apart so that a test can demand the exact report in out and still look
// for just a fragment in err.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Arguments are given without the program name, which is put in front here. An argument equal to
// PROG stands for the path of the file holding kProgram, so the case tables can be written before
// that path exists. The match is on the whole argument; a longer string containing PROG is passed
// through unchanged.
Outcome RunVantor(std::vector<std::string> arguments) {
  // Being static, the file is created on the first call and shared by later ones, so two runs
  // compared within one test read the same input.
  static const test_support::TempFile program(kProgram, ".xml");
  std::vector<std::string> all{"vantor"};
  for (std::string& argument : arguments)
    all.push_back(argument == "PROG" ? program.path() : argument);
  // The pointers borrow from the strings in all, so they are collected in a second loop once all
  // has stopped growing. Taking them while still appending would leave them dangling whenever the
  // vector reallocated.
  std::vector<const char*> argv;
  for (const std::string& argument : all) argv.push_back(argument.c_str());
  std::ostringstream out;
  std::ostringstream err;
  // String streams take the place of the process's own output, which lets a test inspect both
  // streams without starting a child process.
  const int status =
      VantorDriver::RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

// The targets follow from the program: p = &x gives p the target x, the call id(p) passes it to a,
// and the return hands it to r, while q holds y. Locals and parameters carry their function as a
// prefix, and sorting by that full name puts id:a before main:r, p and q. The integers x and y
// appear as targets but get no line of their own. Places use the unit's filename attribute,
// prog.c, not the path of the temporary file.
TEST(WholeProgramCommandTest, ReportListsEveryPointerSortedWithItsPlaceAndTargets) {
  const Outcome run = RunVantor({"-w", "PROG"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "id:a in id at prog.c:4 -> x\n"
            "main:r in main at prog.c:6 -> x\n"
            "p at prog.c:2 -> x\n"
            "q at prog.c:3 -> y\n");
}

/// A command line, its exit status, its whole output and a part of its errors.
struct CommandCase {
  // Needs at least two entries, because ExpectCases uses the one at index 1 to label a failure.
  std::vector<std::string> arguments;
  int status;
  std::string out;
  // An empty string is found at position 0 of any text, so leaving this empty puts no condition on
  // the errors.
  std::string errPart;
};

// The output is compared whole and the errors by fragment. A case with status 2 and an empty out
// therefore also requires that a refused command printed nothing to its output.
void ExpectCases(const std::vector<CommandCase>& cases) {
  for (const CommandCase& c : cases) {
    const Outcome run = RunVantor(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments[1] << ": " << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
  }
}

// Here r and p both point to x, so they may alias; p holds x and q holds y, so they do not. Both
// answers exit with 0, and an unknown name exits with 2. The later cases omit -w, so --alias has
// to be accepted without it. In the last case PROG comes first because, placed after p, it would
// stand where the second name belongs.
TEST(WholeProgramCommandTest, AliasAnswersForTwoNamesAndRefusesUnknownOnes) {
  const std::vector<CommandCase> cases = {
      {{"-w", "--alias", "main:r", "p", "PROG"}, 0, "main:r p: may alias\n", ""},
      {{"--alias", "p", "q", "PROG"}, 0, "p q: no alias\n", ""},
      {{"--alias", "p", "nowhere", "PROG"}, 2, "", "no pointer named 'nowhere'"},
      {{"PROG", "--alias", "p"}, 2, "", "--alias needs two pointer names"},
  };
  ExpectCases(cases);
}

TEST(WholeProgramCommandTest, WhyNamesTheStepsFromTheAddressToThePointer) {
  const std::vector<CommandCase> cases = {
      {{"-w", "--why", "main:r", "x", "PROG"},
       0,
       "main:r may point to x:\n"
       "  &x (prog.c:1) -> p (prog.c:2): address taken\n"
       "  p (prog.c:2) -> id:a (prog.c:4): copy\n"
       "  id:a (prog.c:4) -> main:r (prog.c:6): copy\n",
       ""},
      {{"--why", "main:r", "y", "PROG"}, 0, "main:r does not point to y\n", ""},
      {{"--why", "nowhere", "x", "PROG"}, 2, "", "no pointer named 'nowhere'"},
      {{"--why", "p", "nothing", "PROG"}, 2, "", "no object named 'nothing'"},
      {{"PROG", "--why", "p"}, 2, "", "--why needs a pointer name and an object name"},
      {{"--why", "p", "x", "--json", "PROG"}, 2, "", "cannot be combined"},
  };
  ExpectCases(cases);
}

// The third assertion is meant to fail: p shares its target x with itself, so NOALIAS(p, p) cannot
// hold. That one failure makes the status 1, distinct from the 2 of usage errors, while the lines
// for all three assertions and the totals are still printed.
TEST(WholeProgramCommandTest, CheckWritesOneLinePerAssertionAndFailsOnAFailure) {
  const Outcome run = RunVantor({"--check", "PROG"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "prog.c:7: MAYALIAS(r, p): PASS\n"
            "prog.c:8: NOALIAS(r, q): PASS\n"
            "prog.c:9: NOALIAS(p, p): FAIL\n"
            "3 assertions: 2 passed, 1 failed\n");
}

TEST(WholeProgramCommandTest, JsonHoldsPointersObjectsAndTheCallGraph) {
  const Outcome run = RunVantor({"-w", "--json", "--callgraph", "PROG"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The two pointer fragments stop after the line number, so further fields may follow it. They
  // also show a global with a null function beside a local that names its function. The call entry
  // is matched up to its closing brace, which fixes its full set of fields.
  for (const char* part :
       {"\"analysis\": \"whole-program\"", "\"pointers\": [",
        "{\"name\": \"p\", \"function\": null, \"file\": \"prog.c\", \"line\": 2",
        "{\"name\": \"main:r\", \"function\": \"main\", \"file\": \"prog.c\", \"line\": 6",
        "\"objects\": [", "\"kind\": \"variable\", \"name\": \"x\"", "\"calls\": [",
        "{\"caller\": \"main\", \"callee\": \"id\", \"file\": \"prog.c\", \"line\": 6, "
        "\"indirect\": false}"})
    EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
}

TEST(WholeProgramCommandTest, AndersenResultAsJsonKeepsTheSameTopLevel) {
  const Outcome run = RunVantor({"-a", "--json", "PROG"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Searching backwards from position 0 can match at the start alone, so this is a test that the
  // output begins with the text, including its line breaks and indentation.
  EXPECT_EQ(run.out.rfind("{\n  \"analysis\": \"andersen\",\n  \"pointers\": [", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\"objects\": ["), std::string::npos);
}

TEST(WholeProgramCommandTest, CallGraphFollowsTheReport) {
  const Outcome run = RunVantor({"-w", "--callgraph", "PROG"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\ncall graph:\nmain -> id at prog.c:6\n"), std::string::npos) << run.out;
}

TEST(WholeProgramCommandTest, StatsCountTheCopiesPerCallSiteWhichNoContextTurnsOff) {
  // id is a small helper: main's one call of it gets a copy, unless --no-context.
  const Outcome copied = RunVantor({"-w", "--stats", "PROG"});
  const Outcome shared = RunVantor({"-w", "--stats", "--no-context", "PROG"});
  EXPECT_EQ(copied.status, 0) << copied.err;
  EXPECT_EQ(shared.status, 0) << shared.err;
  // The fragment ends at the equals sign, leaving the number of constraints open for the run that
  // makes a copy. The statistics are looked for in the errors, which keeps them out of the report.
  EXPECT_NE(copied.err.find(" wrappers=0 contexts=1 context-constraints="), std::string::npos)
      << copied.err;
  // Without contexts both numbers must be zero, and the trailing space stops the final 0 from
  // matching the first digit of a longer number.
  EXPECT_NE(shared.err.find(" wrappers=0 contexts=0 context-constraints=0 "), std::string::npos)
      << shared.err;
  // With the colon this is a different text from the wrappers= counter above, which is present
  // with the value 0.
  EXPECT_EQ(copied.err.find("wrappers:"), std::string::npos) << copied.err;
  // The report is the same either way: id:a holds what the copy holds.
  EXPECT_EQ(RunVantor({"-w", "PROG"}).out, RunVantor({"-w", "--no-context", "PROG"}).out);
}

// Some options bring in the whole-program analysis by themselves, which is why -a with --callgraph
// is expected to report a clash with -w that was not typed. For -j, 1025 is the first count over
// the limit, and the 23-digit value is too big for a 64-bit integer, yet it must be reported as
// too many threads and not as malformed.
TEST(WholeProgramCommandTest, UsageErrorsOfTheNewOptions) {
  struct Case {
    std::vector<std::string> arguments;
    std::string errPart;
  };
  const std::vector<Case> cases = {
      {{"-a", "-w", "PROG"}, "-a and -w cannot be combined"},
      {{"--json", "PROG"}, "--json needs -a or -w"},
      {{"-w", "--summary", "malloc", "PROG"}, "expected NAME=EFFECT"},
      {{"-w", "--summary", "malloc=sometimes", "PROG"}, "expected NAME=EFFECT"},
      // No option is left unused: those of -w alone are refused elsewhere.
      {{"-a", "--stats", "PROG"}, "--stats needs -w"},
      {{"--stats", "PROG"}, "--stats needs -w"},
      {{"-a", "--summary", "id=alloc", "PROG"}, "--summary needs -w"},
      {{"-a", "--no-context", "PROG"}, "--no-context needs -w"},
      {{"-a", "--callgraph", "PROG"}, "-a and -w cannot be combined"},
      // Options that each choose the output: one only.
      {{"-a", "-g", "--json", "PROG"}, "-g and --json cannot be combined"},
      {{"-w", "-g", "--json", "PROG"}, "-g and --json cannot be combined"},
      {{"--check", "--json", "PROG"}, "--json and --check cannot be combined"},
      {{"--check", "--alias", "p", "q", "PROG"}, "--check and --alias cannot be combined"},
      {{"--callgraph", "--check", "PROG"}, "--callgraph and --check cannot be combined"},
      {{"--callgraph", "--alias", "p", "q", "PROG"}, "--callgraph and --alias cannot be combined"},
      {{"-w", "--exclude", "deps/*", "PROG"}, "--exclude leaves out files of a database"},
      {{"-w", "--exclude", "deps/*"}, "--exclude leaves out files of a database"},
      // -j takes a positive count in decimal digits, up to what the reader can take.
      {{"-w", "-j", "-1", "PROG"}, "-j takes a number of threads, not '-1'"},
      {{"-w", "-j", "+3", "PROG"}, "-j takes a number of threads, not '+3'"},
      {{"-w", "-j", "4x", "PROG"}, "-j takes a number of threads, not '4x'"},
      {{"-w", "-j", "", "PROG"}, "-j takes a number of threads, not ''"},
      {{"-w", "-j", "0", "PROG"}, "-j must be at least 1"},
      {{"-w", "-j", "1025", "PROG"}, "-j takes at most 1024 threads"},
      {{"-w", "-j", "3000000000", "PROG"}, "-j takes at most 1024 threads"},
      {{"-w", "-j", "99999999999999999999999", "PROG"}, "-j takes at most 1024 threads"},
      {{"-j", "-1"}, "-j takes a number of threads"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunVantor(c.arguments);
    // These cases share one status, so the table leaves it out, and the expected message serves to
    // identify the case that failed.
    EXPECT_EQ(run.status, 2) << c.errPart;
    EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
  }
}

TEST(WholeProgramCommandTest, SummaryReplacesTheProgramsOwnBody) {
  // With id summarised as an allocator, r points to its call site's block.
  const Outcome run = RunVantor({"-w", "--summary", "id=alloc", "PROG"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("main:r in main at prog.c:6 -> heap@prog.c:6\n"), std::string::npos)
      << run.out;
}

// The expanded form of: m.c includes h.h, whose `static inline void put(void **s, void *v)
// { *s = v; }` stands at h.h:3; m.c:5 is `void g(void) { put(&slot, &x); MAYALIAS(slot, &x); }`.
const char kExpanded[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" "
    "xmlns:pos=\"urn:tessel:position\" revision=\"1.0\" language=\"C\" filename=\"m.c\">"
    "<pos:position pos:line=\"1\" pos:column=\"1\" pos:file=\"h.h\"/><cpp:line># 1 \"h.h\" "
    "1</cpp:line>\n"
    "<pos:position pos:line=\"3\" pos:column=\"1\"/><function><type><specifier>static"
    "</specifier> <specifier>inline</specifier> <name>void</name></type> <name>put</name>"
    "<parameter_list>(<parameter><decl><type><name>void</name> <modifier>*</modifier>"
    "<modifier>*</modifier></type><name>s</name></decl></parameter>, <parameter><decl><type>"
    "<name>void</name> <modifier>*</modifier></type><name>v</name></decl></parameter>)"
    "</parameter_list> <block>{<block_content> <expr_stmt><expr><operator>*</operator>"
    "<name>s</name> <operator>=</operator> <name>v</name></expr>;</expr_stmt> "
    "</block_content>}</block></function>\n"
    "<pos:position pos:line=\"2\" pos:column=\"1\" pos:file=\"m.c\"/><cpp:line># 2 \"m.c\" "
    "2</cpp:line>\n"
    "<pos:position pos:line=\"3\" pos:column=\"1\"/><decl_stmt><decl><type><name>int</name>"
    "</type> <name>x</name></decl>;</decl_stmt>\n"
    "<pos:position pos:line=\"4\" pos:column=\"1\"/><decl_stmt><decl><type><name>void</name> "
    "<modifier>*</modifier></type><name>slot</name></decl>;</decl_stmt>\n"
    "<pos:position pos:line=\"5\" pos:column=\"1\"/><function><type><name>void</name></type> "
    "<name>g</name><parameter_list>(<parameter><decl><type><name>void</name></type></decl>"
    "</parameter>)</parameter_list> <block>{<block_content> <expr_stmt><expr><call>"
    "<name>put</name><argument_list>(<argument><expr><operator>&amp;</operator><name>slot"
    "</name></expr></argument>, <argument><expr><operator>&amp;</operator><name>x</name>"
    "</expr></argument>)</argument_list></call></expr>;</expr_stmt> <expr_stmt><expr><call>"
    "<name>MAYALIAS</name><argument_list>(<argument><expr><name>slot</name></expr></argument>, "
    "<argument><expr><operator>&amp;</operator><name>x</name></expr></argument>)"
    "</argument_list></call></expr>;</expr_stmt> </block_content>}</block></function>\n"
    "</unit>\n";

TEST(WholeProgramCommandTest, PositionsNameTheFileThePositionMarksName) {
  const test_support::TempFile program(kExpanded, ".xml");
  struct Case {
    std::vector<std::string> options;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"-w", "--callgraph"},
       "put:s in put at h.h:3 -> slot\n"
       "put:v in put at h.h:3 -> x\n"
       "slot at m.c:4 -> x\n"
       "\ncall graph:\n"
       "g -> put at m.c:5\n"},
      {{"--check"}, "m.c:5: MAYALIAS(slot, &x): PASS\n1 assertion: 1 passed, 0 failed\n"},
  };
  // RunVantor would put the kProgram file in place of PROG, so this loop builds its own command
  // line with the path of the expanded program last. The pointers in argv are taken after the path
  // is appended, when arguments no longer changes.
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.push_back(program.path());
    std::vector<const char*> argv{"vantor"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const int status =
        VantorDriver::RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_EQ(out.str(), c.out);
  }
}

}  // namespace
