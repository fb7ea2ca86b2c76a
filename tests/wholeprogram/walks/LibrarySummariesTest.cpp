// LibrarySummariesTest.cpp - the summary language: lines that parse, lines that do not.
//
// Each row is one line of a summary file and either the effects it parses
// to, described back, or the part of the error it must give. A file's error
// names its line; a later line of a name replaces an earlier one. Every row
// of the built-in table parses (LibraryTable aborts otherwise) and keeps the
// arguments it uses within its parameters.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "wholeprogram/LibrarySummaries.hpp"

namespace {

using namespace VantorAnalysis;

// Writes a value back in the syntax of the summary language, so that a row's expected text reads
// like its input line. Argument 0 comes out as `$0`, `*$0`, `$0.*` or `*$0.*` depending on the
// kind. A kind the switch does not handle gives `?`, which no row expects.
std::string Describe(const SummaryValue& value) {
  using K = SummaryValue::Kind;
  // Formatted before the kind is known; the kinds that do not refer to an argument leave the
  // number out, so these tests do not see what it holds there.
  const std::string n = std::to_string(value.argument);
  switch (value.kind) {
    case K::None:
      return "_";
    case K::Argument:
      return "$" + n;
    case K::Pointee:
      return "*$" + n;
    case K::Cells:
      return "$" + n + ".*";
    case K::CellContents:
      return "*$" + n + ".*";
    case K::New:
      return "new";
    case K::World:
      return "world";
    case K::StaticAddress:
      return "&" + value.name;
    case K::Static:
      return value.name;
    case K::Result:
      return "ret";
  }
  return "?";
}

// Puts the effects after the name and count in their stored order, so the comparison also checks
// that order. With no effects nothing follows the count: `free 1 none` comes back as `free 1`.
std::string Describe(const LibrarySummary& summary) {
  // A negative count marks a macro and hides the variadic flag. An untouched summary gives an
  // empty name and a zero count, hence the ` 0` expected for a comment line.
  std::string text =
      summary.name + " " +
      (summary.parameters < 0 ? std::string("macro")
                              : std::to_string(summary.parameters) + (summary.variadic ? "+" : ""));
  for (const SummaryEffect& effect : summary.effects) {
    text += " |";
    if (effect.kind == SummaryEffect::Kind::Copy)
      text += " copy " + Describe(effect.target) + " " + Describe(effect.source);
    else if (effect.kind == SummaryEffect::Kind::Print)
      text += " print " + Describe(effect.target) + " " + Describe(effect.source);
    else if (effect.kind == SummaryEffect::Kind::Scan)
      text += " scan " + Describe(effect.target) + " " + Describe(effect.source);
    else if (effect.kind == SummaryEffect::Kind::Assign)
      text += " " + Describe(effect.target) + " = " + Describe(effect.source);
    else {
      // A call whose result is dropped has a target of kind None, which would otherwise print as
      // `_ =`. With a target the text is `done = call $0($1)`.
      if (effect.target.kind != SummaryValue::Kind::None)
        text += " " + Describe(effect.target) + " =";
      text += " call " + Describe(effect.source) + "(";
      // An ignored argument keeps its place as `_`, so `(_, &siginfo)` still shows that the second
      // argument is the one set.
      for (std::size_t i = 0; i < effect.arguments.size(); ++i)
        text += (i ? ", " : "") + Describe(effect.arguments[i]);
      text += ")";
    }
  }
  return text;
}

// A null `parsed` makes the row expect a rejection; `error` is looked at in that case alone and is
// left empty in the other rows.
struct LineCase {
  const char* line;
  const char* parsed;  ///< the description, or nullptr for an error
  const char* error;   ///< part of the error
};

TEST(LibrarySummaries, LinesParseOrNameTheirFault) {
  // Neighbouring rows mark the edges of the rules: `*$0 = new` is accepted because it writes
  // through the argument, while `$0 = new` is refused because an argument itself cannot be a
  // target.
  const LineCase cases[] = {
      {"qsort 4 call $3($0, $0)", "qsort 4 | call $3($0, $0)", ""},
      {"  strtok 2 strtok = $0; ret = strtok  # saved", "strtok 2 | strtok = $0 | ret = strtok",
       ""},
      {"sigaction 3 call *$1.*(_, &siginfo); *$2.* = sigaction",
       "sigaction 3 | call *$1.*(_, &siginfo) | *$2.* = sigaction", ""},
      {"asprintf 2+ *$0 = new", "asprintf 2+ | *$0 = new", ""},
      {"spawn 2 done = call $0($1)", "spawn 2 | done = call $0($1)", ""},
      {"spawn 2 $0 = call $0($1)", nullptr, "cannot assign"},
      {"memcpy 3 copy $0 $1; ret = $0", "memcpy 3 | copy $0 $1 | ret = $0", ""},
      {"free 1 none", "free 1", ""},
      {"va_start macro none", "va_start macro", ""},
      {"keep 1 world = $0; ret = world", "keep 1 | world = $0 | ret = world", ""},
      {"# only a comment", " 0", ""},
      {"f", nullptr, "number of parameters"},
      {"f x ret = $0", nullptr, "number of parameters"},
      {"f 1", nullptr, "no effect"},
      {"f 1 ret", nullptr, "not an effect"},
      {"f 1 $0 = new", nullptr, "cannot assign"},
      {"f 1 ret = ret", nullptr, "target only"},
      {"f 1 ret = $", nullptr, "argument number"},
      {"f 1 ret = $0x", nullptr, "after an argument"},
      {"f 1 call $0", nullptr, "call VALUE"},
      {"f 2 copy $0 new", nullptr, "copy $D $S"},
      {"2f 1 none", nullptr, "function name"},
      {"sprintf 2+ print $1 $2", "sprintf 2+ | print $1 $2", ""},
      {"vsscanf 3 scan $1 *$2", "vsscanf 3 | scan $1 *$2", ""},
      {"f 2 print $1", nullptr, "print $F $A"},
      {"f 2 print *$0 $1", nullptr, "print $F $A"},
      {"f 2 scan $0 new", nullptr, "scan $F $A"},
  };
  for (const LineCase& c : cases) {
    // All rows run in one test body, so the trace is what tells which line failed.
    SCOPED_TRACE(c.line);
    LibrarySummary summary;
    std::string error;
    const bool parsed = ParseSummaryLine(c.line, summary, error);
    EXPECT_EQ(parsed, c.parsed != nullptr) << error;
    // Both conditions are needed: a null `parsed` cannot be compared as a string, and a row that
    // was wrongly refused has already been reported above.
    if (c.parsed != nullptr && parsed) {
      EXPECT_EQ(Describe(summary), c.parsed);
    } else if (c.parsed == nullptr) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

TEST(LibrarySummaries, FilesNameTheLineAndLaterLinesWin) {
  std::map<std::string, LibrarySummary> summaries;
  std::string error;
  // The second `pool_get` must replace the first outright. Merging them would leave two effects,
  // `ret = new` and `ret = $0`, in the one entry.
  std::istringstream good("# mine\npool_get 1 ret = new\n\npool_get 1 ret = $0\n");
  // Stops the test on failure, since `at` below throws if the name is missing.
  ASSERT_TRUE(ReadSummaries(good, summaries, error)) << error;
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(Describe(summaries.at("pool_get")), "pool_get 1 | ret = $0");
  // The first line is valid, so the error has to come from the second and the number cannot be
  // right by always being 1.
  std::istringstream bad("pool_get 1 ret = new\npool_put 1 stash $0\n");
  EXPECT_FALSE(ReadSummaries(bad, summaries, error));
  // Searching backwards from position 0 can match at the start only, which makes this a prefix
  // test: `12: ` would not pass.
  EXPECT_EQ(error.rfind("2: ", 0), 0u) << error;
}

TEST(LibrarySummaries, BuiltInRowsUseOnlyTheirParameters) {
  for (const auto& row : LibraryTable()) {
    const std::string& name = row.first;
    const LibrarySummary& summary = row.second;  // a lambda below captures it
    // A macro has no count to compare with, and a variadic function may be given arguments beyond
    // its fixed ones.
    if (summary.parameters < 0 || summary.variadic) continue;
    auto within = [&](const SummaryValue& value) {
      using K = SummaryValue::Kind;
      const bool usesArgument = value.kind == K::Argument || value.kind == K::Pointee ||
                                value.kind == K::Cells || value.kind == K::CellContents;
      // Arguments are numbered from 0, so a function with 3 parameters may use `$0` to `$2`, and
      // `$3` fails. The other kinds name no argument and pass.
      return !usesArgument || static_cast<int>(value.argument) < summary.parameters;
    };
    for (const SummaryEffect& effect : summary.effects) {
      EXPECT_TRUE(within(effect.target) && within(effect.source)) << name;
      for (const SummaryValue& argument : effect.arguments) EXPECT_TRUE(within(argument)) << name;
    }
  }
}

}  // namespace
