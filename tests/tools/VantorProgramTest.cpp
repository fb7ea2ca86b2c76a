// VantorProgramTest.cpp - end-to-end tests of the vantor program.
//
// Every test runs the real binary as a child process and compares what it
// writes byte for byte: the bundled examples, the worked example of the
// report format, a table of small programs whose analysis results are known,
// archives of several units, the command-line paths and the three failures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ProgramRun.hpp"
#include "tests/support/SourceFiles.hpp"
#include "tests/support/TempFile.hpp"
#include "tests/support/TesselMarkup.hpp"

namespace {

using vantor_test::ProgramRun;
using vantor_test::RunVantor;

// This line of 53 underscores opens the text report and closes each entry. Tests that expect no
// report look for its absence.
const std::string kSeparator(53, '_');
// The message goes to standard output with exit status 0, so tests compare it with run.out and not
// with run.err.
const std::string kNoAlgorithm =
    "You specified no algorithm so no pointer data was collected. Please specify an "
    "algorithm as defined in --help.\n";

using test_support::ReadFile;
using test_support::SourcePath;

/// A document written to a fresh temporary file, removed with the object.
class TempDocument : public test_support::TempFile {
 public:
  // The .xml suffix matters, because vantor tells source files from Tessel documents by name. With
  // a name such as a.c the markup would be taken as C code.
  explicit TempDocument(const std::string& text) : TempFile(text, ".xml") {}
};

/// One report entry without line numbers: "int * p" and targets "int x".
struct Entry {
  // The type and name exactly as the report prints them, such as "int * ps->m", without the line
  // number in front.
  std::string head;
  // May be empty: the entry then still prints its heading and closing separator, with nothing
  // between them.
  std::vector<std::string> targets;
};

/// The text report of entries for a document without position marks.
std::string Report(const std::vector<Entry>& entries) {
  // Entries are written in the order given, so a case must list them in the order the program
  // prints them. In the struct member case s.m is assigned first, yet ps->m comes first in the
  // expected report.
  std::string report = kSeparator + "\n\n";
  for (const Entry& entry : entries) {
    // The number is 0 because these documents carry no position marks. An entry "int * p" with the
    // target "int x" becomes "0 - int * p", an empty line, "0 - int x " with its trailing space,
    // then the separator and another empty line.
    report += "0 - " + entry.head + "\n\n";
    for (const std::string& target : entry.targets) report += "0 - " + target + " \n";
    report += kSeparator + "\n\n";
  }
  return report;
}

// These are non-fatal checks, so a run that fails still has its output compared by the caller, and
// one test log shows the status, the error text and the wrong report together.
void ExpectCleanSuccess(const ProgramRun& run) {
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

// --- bundled examples and the worked example ---------------------------------

class ExampleTest : public testing::TestWithParam<const char*> {};

// The parameter is a stem below examples/, from which both the input (.xml) and the expected
// report (.txt) are named. A new example therefore needs its .xml, .txt and .dot files side by
// side.
TEST_P(ExampleTest, TextReportMatchesTheCheckedInResult) {
  const std::string base = SourcePath(std::string("examples/") + GetParam());
  ProgramRun run = RunVantor({"-a", base + ".xml"});
  ExpectCleanSuccess(run);
  EXPECT_EQ(run.out, ReadFile(base + ".txt"));
}

// The same document as in the text test, with -g added: the option changes the format of the
// result, and the analysis still has to be asked for with -a.
TEST_P(ExampleTest, DigraphMatchesTheCheckedInResult) {
  const std::string base = SourcePath(std::string("examples/") + GetParam());
  ProgramRun run = RunVantor({"-a", "-g", base + ".xml"});
  ExpectCleanSuccess(run);
  EXPECT_EQ(run.out, ReadFile(base + ".dot"));
}

// The last stem climbs out of examples/ to reach the test data. No name generator is passed, so
// GoogleTest numbers the instances; a stem with slashes and dots would not be a valid test name.
INSTANTIATE_TEST_SUITE_P(Bundled, ExampleTest,
                         testing::Values("linked_list", "class_members", "call_arguments",
                                         "../tests/tools/data/worked_example"));

/// The character data of a document's root element: tags removed, the
/// entities the converter writes replaced.
std::string SourceText(const std::string& document) {
  // Skips what comes before the root, such as an XML declaration, and starts behind the root's own
  // opening tag. The search for the end runs backwards to find the last closing tag.
  const std::size_t root = document.find("<unit");
  const std::size_t begin = document.find('>', root) + 1;
  const std::size_t end = document.rfind("</unit>");
  std::string text;
  for (std::size_t i = begin; i < end; ++i) {
    if (document[i] == '<') {
      // Moves to the tag's closing bracket; the loop's own increment then steps past it, so no
      // part of the tag reaches the text.
      i = document.find('>', i);
      continue;
    }
    text += document[i];
  }
  // The ampersand has to be replaced last. The text &amp;lt; stands for the four characters &lt;
  // and is left as those; if &amp; went first, the result would be decoded a second time into a
  // single <.
  for (const auto& entity : {std::make_pair("&lt;", "<"), std::make_pair("&gt;", ">"),
                             std::make_pair("&quot;", "\""), std::make_pair("&amp;", "&")}) {
    // Each replacement is one character long, so searching on from at + 1 continues right behind
    // it. That keeps &amp;amp; from collapsing beyond &amp; in the last round.
    for (std::size_t at = text.find(entity.first); at != std::string::npos;
         at = text.find(entity.first, at + 1))
      text.replace(at, std::string(entity.first).size(), entity.second);
  }
  return text;
}

// Ties each example's markup to its source: once tags and entities are undone, the bytes must be
// equal. Editing an example's source without converting it again fails here, line breaks and
// spaces included.
TEST(ExampleSourceTest, MarkupWrapsTheSourceFileUnchanged) {
  for (const char* example : {"linked_list.c", "class_members.cpp", "call_arguments.c"}) {
    SCOPED_TRACE(example);
    const std::string source = SourcePath(std::string("examples/") + example);
    // Swaps the extension at the last dot, so examples/linked_list.c is paired with
    // examples/linked_list.xml.
    const std::string markup = source.substr(0, source.rfind('.')) + ".xml";
    EXPECT_EQ(SourceText(ReadFile(markup)), ReadFile(source));
  }
}

// The expected text is written out here and not read from a file, so the format is pinned even if
// the checked-in results are regenerated. This document yields real line numbers: p at 2 and q at
// 3, both with the target x at 1.
TEST(WorkedExampleTest, ReportsByteForByte) {
  const std::string doc = SourcePath("tests/tools/data/worked_example.xml");
  ProgramRun text = RunVantor({"-a", doc});
  ExpectCleanSuccess(text);
  EXPECT_EQ(text.out, kSeparator + "\n\n2 - int * p\n\n1 - int x \n" + kSeparator +
                          "\n\n3 - int * q\n\n1 - int x \n" + kSeparator + "\n\n");

  ProgramRun dot = RunVantor({"-a", "-g", doc});
  ExpectCleanSuccess(dot);
  // Each edge line ends in a space before its line break, and the closing brace has no line break
  // after it.
  EXPECT_EQ(dot.out, "digraph pointers {\n   \"p\" -> \"x\" \n   \"q\" -> \"x\" \n}");
}

// --- what the second pass finds ---------------------------------------------

struct AnalysisCase {
  // Shown through SCOPED_TRACE when the case fails; it is what tells the cases of the one
  // table-driven test apart.
  const char* label;
  std::string document;
  std::string expected;  // the text report
};

using namespace tessel;

// Builds the markup with the tessel helpers, so each row reads close to the C code it stands for.
// The fragments declared first are shared between rows; changing one changes the document of each
// row that uses it.
std::vector<AnalysisCase> AnalysisCases() {
  const std::string x = DeclStmt("int", "", "x");
  const std::string y = DeclStmt("int", "", "y");
  // This is struct S { int *m; }; and m is the pointer that the member case reaches both as s.m
  // and as ps->m.
  const std::string structS = "<struct>struct " + Name("S") + " <block>{<public type=\"default\">" +
                              DeclStmt("int", "*", "m") + "</public>}</block>;</struct>\n";
  // class A { int *p; public: void set(int *q) { p = q; } };
  const std::string classA =
      "<class>class " + Name("A") + " <block>{<private type=\"default\">" +
      DeclStmt("int", "*", "p") + "</private><public>public:" +
      Function("void", "set", {Param("int", "*", "q")}, ExprStmt(Assign(Name("p"), Name("q")))) +
      "</public>}</block>;</class>\n";
  // struct Inner { int *q; }; struct Outer { Inner in; Inner *pin; };
  const std::string nested = "<struct>struct " + Name("Inner") +
                             " <block>{<public type=\"default\">" + DeclStmt("int", "*", "q") +
                             "</public>}</block>;</struct>\n<struct>struct " + Name("Outer") +
                             " <block>{<public type=\"default\">" + DeclStmt("Inner", "", "in") +
                             DeclStmt("Inner", "*", "pin") + "</public>}</block>;</struct>\n";
  // Report({}) expects no entry at all, while an entry with {} as its targets expects a heading
  // with nothing below. Take f(p, 3, q) for parameters a, b and c: p is the first argument and
  // gives a its target x; 3 binds nothing but still counts, so q is third and belongs to c, and
  // q's entry is printed empty. In f(g(a), b) the inner call is bound to g but not counted for f,
  // so b is f's first and only argument: v gets y when f has one parameter, and nothing is bound
  // when it has two.
  return {
      // Declarations with initialisers.
      {"address of in a declaration", Unit(Main(x + DeclStmt("int", "*", "p", AddressOf("x")))),
       Report({{"int * p", {"int x"}}})},
      {"copy in a declaration",
       Unit(Main(x + DeclStmt("int", "*", "p", AddressOf("x")) +
                 DeclStmt("int", "*", "q", Name("p")))),
       Report({{"int * p", {"int x"}}, {"int * q", {"int x"}}})},
      {"reference binding", Unit(Main(x + DeclStmt("int", "&amp;", "r", Name("x")))),
       Report({{"int & r", {"int x"}}})},
      {"null initialiser adds nothing", Unit(Main(DeclStmt("int", "*", "p", Number("0")))),
       Report({})},

      // Expression statements.
      {"pointer assigned from pointer",
       Unit(Main(x + TwoPointers("int", "p", "q") + ExprStmt(Assign(Name("q"), AddressOf("x"))) +
                 ExprStmt(Assign(Name("p"), Name("q"))))),
       Report({{"int * p", {"int x"}}, {"int * q", {"int x"}}})},
      {"assignment from a pointer without facts leaves its entry empty",
       Unit(Main(TwoPointers("int", "p", "q") + ExprStmt(Assign(Name("p"), Name("q"))))),
       Report({{"int * q", {}}})},
      {"assignment through a dereference adds nothing",
       Unit(Main(TwoPointers("int", "p", "q") + ExprStmt(Assign(Op("*") + Name("p"), Name("q"))))),
       Report({})},
      {"undeclared right-hand name adds nothing",
       Unit(Main(DeclStmt("int", "*", "p") + ExprStmt(Assign(Name("p"), AddressOf("g"))))),
       Report({})},
      {"left-hand side that is no pointer adds nothing",
       Unit(Main(x + y + ExprStmt(Assign(Name("x"), AddressOf("y"))))), Report({})},
      {"assignment inside an if condition adds nothing",
       Unit(Main(x + DeclStmt("int", "*", "p") + "<if_stmt><if>if <condition>(<expr>" +
                 Assign(Name("p"), AddressOf("x")) + "</expr>)</condition> " + Block("") +
                 "</if></if_stmt>")),
       Report({})},
      {"assignment inside a for header adds nothing",
       Unit(Main(x + DeclStmt("int", "*", "p") + "<for>for <control>(<init><expr>" +
                 Assign(Name("p"), AddressOf("x")) + "</expr>;</init> <condition><expr>" +
                 Name("p") + "</expr>;</condition> <incr/>)</control> " + Block("") + "</for>")),
       Report({})},

      // Scopes.
      {"inner block declarations end with their block",
       Unit(Main(DeclStmt("char", "", "c") + DeclStmt("int", "*", "p") + DeclStmt("int", "*", "q") +
                 DeclStmt("int", "*", "r") +
                 Block(DeclStmt("int", "", "c") + DeclStmt("int", "", "z") +
                       ExprStmt(Assign(Name("p"), AddressOf("c")))) +
                 ExprStmt(Assign(Name("q"), AddressOf("c"))) +
                 ExprStmt(Assign(Name("r"), AddressOf("z"))))),
       Report({{"int * p", {"int c"}}, {"int * q", {"char c"}}})},
      {"parameter found from another function",
       Unit(Function("void", "f", {Param("int", "*", "a")}, "") +
            Main(x + ExprStmt(Assign(Name("a"), AddressOf("x"))))),
       Report({{"int * a", {"int x"}}})},
      {"nearer declaration hides the parameter of another function",
       Unit(Function("void", "f", {Param("char", "*", "a")}, "") +
            Main(x + DeclStmt("int", "*", "a") + ExprStmt(Assign(Name("a"), AddressOf("x"))))),
       Report({{"int * a", {"int x"}}})},

      // Members.
      {"struct members through . and ->",
       Unit(structS + Main(DeclStmt("S", "", "s") + DeclStmt("S", "*", "ps") + x + y +
                           ExprStmt(Assign(Member("s", ".", "m"), AddressOf("x"))) +
                           ExprStmt(Assign(Member("ps", "-&gt;", "m"), AddressOf("y"))))),
       Report({{"int * ps->m", {"int y"}}, {"int * s.m", {"int x"}}})},
      {"member and parameter resolved inside a method", Unit(classA), Report({{"int * q", {}}})},
      {"method call through an object binds the method's parameter",
       Unit(classA + Main(x + DeclStmt("int", "*", "px", AddressOf("x")) + DeclStmt("A", "", "a") +
                          ExprStmt(Call(Member("a", ".", "set"), {Name("px")})))),
       Report({{"int * p", {"int x"}}, {"int * px", {"int x"}}, {"int * q", {"int x"}}})},

      {"members of class type are expanded around their class",
       Unit(nested + Main(x + y + ExprStmt(Assign(Member("in", ".", "q"), AddressOf("x"))) +
                          ExprStmt(Assign(Member("pin", "-&gt;", "q"), AddressOf("y"))))),
       Report({{"int * in.q", {"int x"}}, {"int * pin->q", {"int y"}}})},
      {"object expansion goes one level deep",
       Unit(nested + Main(x + DeclStmt("Outer", "", "o") +
                          ExprStmt(Assign("<name>" + Name("o") + Op(".") + Name("in") + Op(".") +
                                              Name("q") + "</name>",
                                          AddressOf("x"))))),
       Report({})},

      // Calls.
      {"call binding skips literals but keeps their position",
       Unit(Function("void", "f",
                     {Param("int", "*", "a"), Param("int", "", "b"), Param("int", "*", "c")}, "") +
            Main(x + DeclStmt("int", "*", "p", AddressOf("x")) + DeclStmt("int", "*", "q") +
                 ExprStmt(Call(Name("f"), {Name("p"), Number("3"), Name("q")})))),
       Report({{"int * a", {"int x"}}, {"int * p", {"int x"}}, {"int * q", {}}})},
      {"nested call binds the inner call and counts one outer argument",
       Unit(Function("void", "g", {Param("int", "*", "u")}, "") +
            Function("void", "f", {Param("int", "*", "v")}, "") +
            Main(x + y + DeclStmt("int", "*", "a", AddressOf("x")) +
                 DeclStmt("int", "*", "b", AddressOf("y")) +
                 ExprStmt(Call(Name("f"), {Call(Name("g"), {Name("a")}), Name("b")})))),
       Report({{"int * a", {"int x"}},
               {"int * b", {"int y"}},
               {"int * u", {"int x"}},
               {"int * v", {"int y"}}})},
      {"nested call does not reach a two-parameter function",
       Unit(Function("void", "g", {Param("int", "*", "u")}, "") +
            Function("void", "f", {Param("int", "*", "v"), Param("int", "*", "w")}, "") +
            Main(x + y + DeclStmt("int", "*", "a", AddressOf("x")) +
                 DeclStmt("int", "*", "b", AddressOf("y")) +
                 ExprStmt(Call(Name("f"), {Call(Name("g"), {Name("a")}), Name("b")})))),
       Report({{"int * a", {"int x"}}, {"int * b", {"int y"}}, {"int * u", {"int x"}}})},
      {"call to a function defined later in the document",
       Unit(Main(x + DeclStmt("int", "*", "p", AddressOf("x")) +
                 ExprStmt(Call(Name("h"), {Name("p")}))) +
            Function("void", "h", {Param("int", "*", "k")}, "")),
       Report({{"int * k", {"int x"}}, {"int * p", {"int x"}}})},
      {"argument with a leading & is bound as an assignment",
       Unit(Function("void", "h", {Param("int", "*", "k")}, "") +
            Main(x + ExprStmt(Call(Name("h"), {AddressOf("x")})))),
       Report({{"int & x", {}}})},
      {"colliding function keys ignore the extra arguments",
       // f1 with one parameter is stored under "f11", the key of f with eleven.
       Unit(Function("void", "f1", {Param("int", "*", "k")}, "") +
            Main(x + DeclStmt("int", "*", "p", AddressOf("x")) +
                 ExprStmt(Call(Name("f"),
                               {Name("p"), Name("p"), Name("p"), Name("p"), Name("p"), Name("p"),
                                Name("p"), Name("p"), Name("p"), Name("p"), Name("p")})))),
       Report({{"int * k", {"int x"}}, {"int * p", {"int x"}}})},
  };
}

TEST(AnalysisResultTest, SmallProgramsGiveTheirKnownReports) {
  for (const AnalysisCase& c : AnalysisCases()) {
    SCOPED_TRACE(c.label);
    // Lives for one round of the loop, which covers the run below; the file is removed before the
    // next case writes its own.
    TempDocument doc(c.document);
    ProgramRun run = RunVantor({"-a", doc.path()});
    ExpectCleanSuccess(run);
    EXPECT_EQ(run.out, c.expected);
  }
}

TEST(AnalysisResultTest, ArchiveTrackersSpanAllUnits) {
  // The call, the struct type and the member access in the first unit all
  // refer to definitions in the second one.
  ProgramRun run = RunVantor({"-a", SourcePath("tests/tools/data/archive.xml")});
  ExpectCleanSuccess(run);
  // All three pointers end at the same x, at 3. The entry h.held depends on the struct type, and p
  // on the call, being resolved across the units.
  EXPECT_EQ(run.out, kSeparator + "\n\n2 - int * h.held\n\n3 - int x \n" + kSeparator +
                         "\n\n4 - int * kept\n\n3 - int x \n" + kSeparator +
                         "\n\n4 - int * p\n\n3 - int x \n" + kSeparator + "\n\n");
}

TEST(AnalysisResultTest, EmptyUnitGivesAnEmptyReport) {
  TempDocument doc(Unit(""));
  ProgramRun run = RunVantor({"-a", doc.path()});
  ExpectCleanSuccess(run);
  // The opening separator is written even when there are no entries, which is also what Report
  // gives for an empty list.
  EXPECT_EQ(run.out, kSeparator + "\n\n");

  ProgramRun dot = RunVantor({"-a", "-g", doc.path()});
  ExpectCleanSuccess(dot);
  // The frame of the digraph stays as well, with no edge between its braces.
  EXPECT_EQ(dot.out, "digraph pointers {\n}");
}

// --- the command line --------------------------------------------------------

std::string WorkedExample() { return SourcePath("tests/tools/data/worked_example.xml"); }

// An empty command line is a success and prints neither the help nor the message about the missing
// algorithm.
TEST(CommandLineTest, NoArgumentsDoesNothing) {
  ProgramRun run = RunVantor({});
  ExpectCleanSuccess(run);
  EXPECT_EQ(run.out, "");
}

TEST(CommandLineTest, HelpWinsOverAnInput) {
  ProgramRun run = RunVantor({"--help", "-a", WorkedExample()});
  ExpectCleanSuccess(run);
  // The command line also asks for an analysis of a valid document, so a separator in the output
  // would mean that the analysis ran as well.
  EXPECT_EQ(run.out.find(kSeparator), std::string::npos);
  // The library lays the help out: an empty line, then the groups.
  EXPECT_EQ(run.out.rfind("\nOptions:\n", 0), 0u) << run.out;
  // Each text is looked for on its own, which leaves the column widths between an option and its
  // description open.
  for (const char* text :
       {"--help", "produce help message", "-g [ --graphviz ]", "generate graphViz output",
        "-t [ --timer ]", "measure time it takes Vantor to execute", "--input arg",
        "name of Tessel file to analyze", "Pointer Analysis Algorithms:", "-a [ --andersen ]",
        "use Andersen's pointer analysis algorithm.", "--version"})
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
  // Fixes the order of the two groups, which the separate searches above do not.
  EXPECT_LT(run.out.find("Options:"), run.out.find("Pointer Analysis Algorithms:"));
  EXPECT_EQ(run.out.substr(run.out.size() - 2), "\n\n");
}

TEST(CommandLineTest, VersionPrintsNameAndVersion) {
  ProgramRun run = RunVantor({"--version", WorkedExample()});
  ExpectCleanSuccess(run);
  // Just the program name and the final line break are fixed, so a new version number does not
  // break the test.
  EXPECT_EQ(run.out.rfind("vantor ", 0), 0u);
  EXPECT_EQ(run.out.back(), '\n');
  EXPECT_EQ(run.out.find(kSeparator), std::string::npos);
}

TEST(CommandLineTest, NoAlgorithmPrintsTheMessage) {
  ProgramRun run = RunVantor({WorkedExample()});
  ExpectCleanSuccess(run);
  // A valid document without an algorithm is not an error: the status stays 0 and the message
  // takes the place of the report.
  EXPECT_EQ(run.out, kNoAlgorithm);
}

TEST(CommandLineTest, GraphvizWithoutAlgorithmPrintsTheMessage) {
  // The option -g chooses a format and no algorithm, so not even an empty digraph is written.
  ProgramRun run = RunVantor({"-g", WorkedExample()});
  ExpectCleanSuccess(run);
  EXPECT_EQ(run.out, kNoAlgorithm);
}

/// True when text is "\n\n<number>ms passed from the <which> policy's execution.\n".
bool IsTimingLine(const std::string& text, const std::string& which) {
  const std::string tail = "ms passed from the " + which + " policy's execution.\n";
  // Demands at least one character between the two line breaks and the tail. It also has to come
  // before the length arithmetic below, which would wrap around on a shorter text.
  if (text.size() <= 2 + tail.size() || text.compare(0, 2, "\n\n") != 0) return false;
  if (text.compare(text.size() - tail.size(), tail.size(), tail) != 0) return false;
  const std::string number = text.substr(2, text.size() - 2 - tail.size());
  std::size_t used = 0;
  try {
    // stod throws when the text does not start with a number or the value is out of range; both
    // count as no timing line.
    std::stod(number, &used);
  } catch (...) {
    return false;
  }
  // stod stops at the first character it cannot use, so the whole text must have been consumed.
  // For "12.5" used is 4 and equals the size; for "12.5x" it is also 4, but the size is 5.
  return used == number.size();
}

TEST(CommandLineTest, TimerWritesTwoLinesToStandardError) {
  for (bool andersen : {false, true}) {
    SCOPED_TRACE(andersen ? "andersen" : "no algorithm");
    std::vector<std::string> args{"-t", WorkedExample()};
    // Both rounds expect the same two timing lines, so the timer reports its policies even when no
    // algorithm was chosen.
    if (andersen) args.insert(args.begin(), "-a");
    ProgramRun run = RunVantor(args);
    EXPECT_EQ(run.status, 0);
    // Each line ends in a line break and the next starts with two more.
    std::size_t second = run.err.find(".\n\n\n");
    // Has to be fatal: adding 2 to npos would wrap to 1 and cut the text at a meaningless place.
    ASSERT_NE(second, std::string::npos) << run.err;
    // Steps over the full stop and the first line break, which belong to the first line. The
    // remaining two line breaks then open the second part, as IsTimingLine expects.
    second += 2;
    EXPECT_TRUE(IsTimingLine(run.err.substr(0, second), "first")) << run.err;
    EXPECT_TRUE(IsTimingLine(run.err.substr(second), "second")) << run.err;
    // The timing goes to standard error alone, so standard output must equal that of a run without
    // -t.
    EXPECT_EQ(run.out, andersen ? ReadFile(SourcePath("tests/tools/data/worked_example.txt"))
                                : kNoAlgorithm);
  }
}

TEST(CommandLineTest, EveryInputIsAnalysed) {
  // Both documents are one program: the report is not that of the first alone.
  ProgramRun first = RunVantor({"-a", WorkedExample()});
  ProgramRun both = RunVantor({"-a", WorkedExample(), SourcePath("examples/linked_list.xml")});
  ExpectCleanSuccess(both);
  // Inequality is enough to show that the second document had an effect; the merged report itself
  // is not pinned here.
  EXPECT_NE(both.out, first.out);

  // A missing input among several is a failure, named, before anything is analysed.
  ProgramRun named = RunVantor({"-a", "--input", WorkedExample(), "/no/such/file.xml"});
  EXPECT_EQ(named.status, 1);
  // The first input is readable, so an empty output shows that its report was not printed before
  // the second one failed.
  EXPECT_EQ(named.out, "");
  EXPECT_NE(named.err.find("/no/such/file.xml"), std::string::npos) << named.err;
}

// --- failures ------------------------------------------------------------------

/// A failure: nothing on standard output, one line on standard error.
void ExpectFailure(const ProgramRun& run, int status, std::initializer_list<std::string> parts) {
  // The status is 1 for an input that cannot be used and 2 for a command line that cannot be. Each
  // of the given parts must occur somewhere in the error line; with an empty list just the form is
  // checked.
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, status);
  EXPECT_EQ(run.out, "");
  // Fatal because back() on an empty string is undefined. It leaves this helper only, and the
  // calling test goes on with its own checks.
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.back(), '\n');
  // The first line break must also be the last character, which proves that there is exactly one
  // line.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  for (const std::string& part : parts) EXPECT_NE(run.err.find(part), std::string::npos) << part;
}

TEST(FailureTest, MissingFileIsNamed) {
  ProgramRun run = RunVantor({"-a", "/no/such/dir/input.xml"});
  ExpectFailure(run, 1, {"/no/such/dir/input.xml", "File does not exist"});
  EXPECT_EQ(run.err, "vantor: /no/such/dir/input.xml: File does not exist\n");
}

TEST(FailureTest, MalformedDocumentIsNamedWithTheParserMessage) {
  const std::string doc = SourcePath("tests/tools/data/malformed.xml");
  ProgramRun run = RunVantor({"-a", doc});
  ExpectFailure(run, 1, {doc});
  // file:line: followed by libxml2's message.
  EXPECT_EQ(run.err.rfind("vantor: " + doc + ":", 0), 0u) << run.err;
  // The wording comes from libxml2 and is left open; the test asks only for more text than the
  // bare prefix.
  EXPECT_GT(run.err.size(), ("vantor: " + doc + ": \n").size());

  // The document's failure wins over the missing algorithm: the status is 1 and the usual message
  // does not appear on standard output.
  ProgramRun withoutAlgorithm = RunVantor({doc});
  EXPECT_EQ(withoutAlgorithm.status, 1);
  EXPECT_EQ(withoutAlgorithm.out, "");
}

TEST(FailureTest, MultiLineParserMessageIsReportedOnOneLine) {
  // libxml2 puts the offending bytes of an encoding error on a line of their own.
  TempDocument doc("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<unit>\xC3\x28</unit>\n");
  ProgramRun run = RunVantor({"-a", doc.path()});
  // The byte C3 opens a two-byte UTF-8 sequence, but 28 is no continuation byte, so the parser
  // stops on the document's second line. ExpectFailure then checks that its message was joined
  // into one line.
  ExpectFailure(run, 1, {doc.path() + ":2: ", "UTF-8"});
}

TEST(FailureTest, DirectoryIsNamedAsOne) {
  const std::string dir = SourcePath("tests");
  ProgramRun run = RunVantor({"-a", dir});
  // No parts are given, because the next check compares the complete line.
  ExpectFailure(run, 1, {});
  EXPECT_EQ(run.err, "vantor: " + dir + ": Is a directory\n");
}

TEST(FailureTest, DocumentTypeDeclarationIsRejected) {
  const std::string doc = SourcePath("tests/tools/data/doctype.xml");
  ProgramRun run = RunVantor({"-a", doc});
  // The message carries the document's name and line like a parser error, and the status is that
  // of an unusable input.
  ExpectFailure(run, 1, {doc + ":2: ", "document type declarations are not allowed"});
}

TEST(FailureTest, UnusableCommandLineHintsAtHelp) {
  struct {
    std::vector<std::string> args;
    // Serves both as the trace label and as the text the error line must contain, so the user can
    // see which option was refused.
    const char* mentions;
  } cases[] = {
      {{"--frobnicate", WorkedExample()}, "frobnicate"},
      {{"-z"}, "-z"},
      {{"--input"}, "input"},
      {{"--andersen=yes", WorkedExample()}, "andersen"},
  };
  // The rows are an unknown long option, an unknown short one, an option without its value, and a
  // value for a flag that takes none. Each must end with status 2 and point to the help, even
  // where a valid document is given too.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mentions);
    ProgramRun run = RunVantor(c.args);
    ExpectFailure(run, 2, {c.mentions, "vantor --help"});
  }
}

}  // namespace
