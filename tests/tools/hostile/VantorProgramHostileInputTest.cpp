// VantorProgramHostileInputTest.cpp - hostile and broken documents through the real vantor binary.
//
// End-to-end tests of the tools layer: every row runs the built `vantor` program in a child
// process under a time bound and a memory bound (ChildProcess.hpp). Rejected inputs must
// end with exit status 1, exactly one line on standard error naming the file, nothing on
// standard output and no signal. Accepted inputs must end with status 0 and the normal
// report. Documents come from hostile/data or are generated into a scratch folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ChildProcess.hpp"
#include "HostileDocuments.hpp"

#ifndef VANTOR_BINARY
#error "VANTOR_BINARY must name the vantor program under test"
#endif
#ifndef HOSTILE_DATA_DIR
#error "HOSTILE_DATA_DIR must name tests/tools/hostile/data"
#endif

namespace hostile {
namespace {

// Sanitizer builds run several times slower; the bounds stay generous enough for them
// while still catching a parser that spins or a reader that blocks.
double Seconds(double plain) { return SanitizerBuild() ? plain * 6 : plain; }

std::string DataFile(const std::string& name) { return std::string(HOSTILE_DATA_DIR) + "/" + name; }

// One shared scratch folder for the whole program, created on first use.
Workspace& Scratch() {
  static Workspace workspace;
  return workspace;
}

// A document prepared for one row; returns the path handed to vantor.
using Prepare = std::function<std::string(const Workspace&)>;

Prepare Data(const std::string& name) {
  return [name](const Workspace&) { return DataFile(name); };
}

Prepare Generated(const std::string& name, std::function<std::string()> content) {
  return [name, content](const Workspace& w) { return w.Write(name, content()); };
}

// A document `pattern` that refers to a named pipe, where "@" stands for the pipe's path. A reader
// that ever opens the pipe blocks there, so such a run can only end by the time bound: finishing in
// time proves the pipe was never opened.
Prepare ReferringToFifo(const std::string& name, const std::string& pattern) {
  return [name, pattern](const Workspace& w) {
    std::string fifo = w.MakeFifo(name + ".fifo");
    std::string text = pattern;
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
      text.replace(at, 1, fifo);
    return w.Write(name, text);
  };
}

// Standard error must hold exactly one non-empty line, and that line must name the file.
void ExpectOneLineNaming(const std::string& err, const std::string& path) {
  ASSERT_FALSE(err.empty()) << "nothing on standard error";
  EXPECT_EQ(err.back(), '\n') << "standard error does not end with a line break: " << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "not exactly one line: " << err;
  EXPECT_GT(err.size(), 1u);
  EXPECT_NE(err.find(path), std::string::npos) << "the line does not name " << path << ": " << err;
}

// --- rejected input ------------------------------------------------------------------

struct RejectedCase {
  const char* name;
  Prepare prepare;
  /// What a run into the time bound most likely means for this row.
  const char* whenKilled = "the parser spun or grew";
};

void PrintTo(const RejectedCase& row, std::ostream* os) { *os << row.name; }

const char* const kOpenedPipe = "the program opened the named pipe and blocked reading it";

std::vector<RejectedCase> RejectedCases() {
  const std::string doc = SingleUnit(PointerFunction());
  const std::string head = std::string(kXmlDeclaration);
  const std::string root = std::string("<unit ") + kRootNamespaces +
                           " revision=\"1.0\" language=\"C\" filename=\"f.c\">";
  return {
      // Entity amplification: refused at the document type declaration, long before growth.
      {"BillionLaughs", Data("billion_laughs.xml")},
      {"PlainDoctype", Data("doctype_plain.xml")},
      // Anything that could make the parser open another file: the pipe would block it.
      {"ExternalEntity",
       ReferringToFifo("external_entity.xml",
                       head + "<!DOCTYPE unit [<!ENTITY ext SYSTEM \"file://@\">]>\n" + root +
                           "<comment type=\"block\">/* &ext; */</comment>\n</unit>\n"),
       kOpenedPipe},
      {"ExternalEntityRelative",
       ReferringToFifo(
           "external_relative.xml",
           head + "<!DOCTYPE unit [<!ENTITY ext SYSTEM \"external_relative.xml.fifo\">]>\n" + root +
               "&ext;\n</unit>\n"),
       kOpenedPipe},
      {"ExternalParameterEntity",
       ReferringToFifo(
           "external_parameter.xml",
           head + "<!DOCTYPE unit [<!ENTITY % ext SYSTEM \"@\"> %ext;]>\n" + root + "\n</unit>\n"),
       kOpenedPipe},
      {"ExternalDtd",
       ReferringToFifo("external_dtd.xml",
                       head + "<!DOCTYPE unit SYSTEM \"@\">\n" + doc.substr(head.size())),
       kOpenedPipe},
      {"ExternalDtdPublic",
       ReferringToFifo("external_public.xml",
                       head + "<!DOCTYPE unit PUBLIC \"-//Vantor//Test//EN\" \"@\">\n" +
                           doc.substr(head.size())),
       kOpenedPipe},
      // Broken documents.
      {"UndefinedEntity", Data("undefined_entity.xml")},
      {"Truncated", Data("truncated.xml")},
      {"TruncatedInsideTag",
       Generated("truncated_tag.xml",
                 [doc] { return doc.substr(0, doc.find("<decl_stmt>") + 5); })},
      {"MismatchedTag", Data("mismatched_tag.xml")},
      {"SecondRoot", Data("second_root.xml")},
      {"InvalidUtf8", Generated("invalid_utf8.xml",
                                [doc] {
                                  std::string bad = doc;
                                  return bad.insert(bad.find("int</name>"), "\xC3\x28\xFF\xFE");
                                })},
      {"OverlongUtf8", Generated("overlong_utf8.xml",
                                 [doc] {
                                   std::string bad = doc;
                                   return bad.insert(bad.find("int</name>"), "\xC0\xAF");
                                 })},
      {"UnsupportedEncoding", Generated("unsupported_encoding.xml",
                                        [doc] {
                                          std::string bad = doc;
                                          return bad.replace(bad.find("UTF-8"), 5,
                                                             "X-NO-SUCH-CHARSET");
                                        })},
      {"NulByte", Generated("nul_byte.xml",
                            [doc] {
                              std::string bad = doc;
                              return bad.insert(bad.find("int</name>"), std::string(1, '\0'));
                            })},
      {"NulBytesOnly", Generated("nul_only.xml", [] { return std::string(4096, '\0'); })},
      {"EmptyFile", Generated("empty.xml", [] { return std::string(); })},
      {"WhitespaceOnly", Generated("whitespace.xml", [] { return std::string(" \n\t\n"); })},
      {"DeclarationOnly",
       Generated("declaration_only.xml", [] { return std::string(kXmlDeclaration); })},
      {"BinaryGarbage", Generated("garbage.bin", [] { return BinaryGarbage(64 * 1024, 7); })},
      {"GarbageAfterDeclaration",
       Generated("garbage_after.xml",
                 [] { return std::string(kXmlDeclaration) + BinaryGarbage(4096, 11); })},
      {"Directory", [](const Workspace& w) { return w.Path(); }},
      {"MissingFile", [](const Workspace& w) { return w.Path() + "/no-such-file.xml"; }},
  };
}

class RejectedInputTest : public testing::TestWithParam<RejectedCase> {};

TEST_P(RejectedInputTest, ExitsOneWithOneLineNamingTheFile) {
  const std::string path = GetParam().prepare(Scratch());
  Bounds bounds;
  bounds.seconds = Seconds(5);
  Outcome run = RunBounded({VANTOR_BINARY, "-a", path}, bounds, Scratch().Path());

  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut) << GetParam().whenKilled << ": " << run.Describe();
  ASSERT_FALSE(run.tooLarge) << run.Describe();
  ASSERT_EQ(run.signal, 0) << run.Describe();
  EXPECT_EQ(run.exitCode, 1) << run.Describe();
  EXPECT_EQ(run.out, "") << run.Describe();
  ExpectOneLineNaming(run.err, path);
}

INSTANTIATE_TEST_SUITE_P(Hostile, RejectedInputTest, testing::ValuesIn(RejectedCases()),
                         [](const testing::TestParamInfo<RejectedCase>& info) {
                           return std::string(info.param.name);
                         });

// --- accepted input ------------------------------------------------------------------

// The same document in UTF-16 (little endian, with byte order mark); `ascii` must be ASCII.
std::string Utf16WithBom(std::string ascii) {
  ascii.replace(ascii.find("UTF-8"), 5, "UTF-16");
  std::string wide = "\xFF\xFE";
  for (char c : ascii) {
    wide += c;
    wide += '\0';
  }
  return wide;
}

struct AcceptedCase {
  const char* name;
  Prepare prepare;
  std::vector<std::string> options;
  std::string report;
};

std::vector<AcceptedCase> AcceptedCases() {
  return {
      {"PointerFacts", Data("pointer_facts.xml"), {"-a"}, kPointerReport},
      {"PointerFactsDigraph", Data("pointer_facts.xml"), {"-a", "-g"}, kPointerDigraph},
      {"RootNotUnit", Data("root_not_unit.xml"), {"-a"}, kPointerReport},
      {"RootNotUnitWithoutChildren", Data("root_not_unit_empty.xml"), {"-a"}, kEmptyReport},
      {"ArchiveWithZeroUnits", Data("archive_zero_units.xml"), {"-a"}, kEmptyReport},
      {"ArchiveWithOnlyMetaTags", Data("archive_zero_units_meta.xml"), {"-a"}, kEmptyReport},
      {"ArchiveWithTwoUnits", Data("archive_two_units.xml"), {"-a"}, kPointerReport},
      {"Utf16Document",
       Generated("utf16.xml", [] { return Utf16WithBom(SingleUnit(PointerFunction())); }),
       {"-a"},
       kPointerReport},
      // libxml2 splits one run of text at a non-ASCII character, at a character reference
      // and where its read buffer ends; an identifier must still arrive whole.
      {"NonAsciiIdentifier",
       Generated("non_ascii.xml",
                 [] { return SingleUnit(PointerFunctionTo("caf\xC3\xA9_\xE2\x82\xAC")); }),
       {"-a"},
       PointerReportTo("caf\xC3\xA9_\xE2\x82\xAC")},
      {"CharacterReferenceInIdentifier",
       Generated("char_ref.xml", [] { return SingleUnit(PointerFunctionTo("caf&#233;")); }),
       {"-a"},
       PointerReportTo("caf\xC3\xA9")},
      {"Latin1Identifier",
       Generated("latin1.xml",
                 [] {
                   std::string doc = SingleUnit(PointerFunctionTo("caf\xE9"));
                   return doc.replace(doc.find("UTF-8"), 5, "ISO-8859-1");
                 }),
       {"-a"},
       PointerReportTo("caf\xC3\xA9")},
      {"IdentifierAcrossReadBuffers",
       Generated("long_identifier.xml",
                 [] { return SingleUnit(PointerFunctionTo(std::string(20000, 'v'))); }),
       {"-a"},
       PointerReportTo(std::string(20000, 'v'))},
      {"ManyAttributes",
       Generated("many_attributes.xml", [] { return ManyAttributes(20000); }),
       {"-a"},
       kPointerReport},
      {"ManyAttributesDigraph",
       Generated("many_attributes_g.xml", [] { return ManyAttributes(20000); }),
       {"-a", "-g"},
       kPointerDigraph},
      // libxml2 2.9 lifts its nesting limit under XML_PARSE_HUGE; deep blocks must neither
      // overflow a stack nor lose the facts inside them.
      {"DeeplyNestedBlocks",
       Generated("deep_blocks.xml", [] { return DeeplyNestedBlocks(100000); }),
       {"-a"},
       kPointerReport},
      // A stylesheet instruction is only reported, never followed.
      {"StylesheetInstructionNotFollowed",
       ReferringToFifo(
           "stylesheet.xml",
           std::string(kXmlDeclaration) + "<?xml-stylesheet type=\"text/xsl\" href=\"@\"?>\n" +
               SingleUnit(PointerFunction()).substr(std::string(kXmlDeclaration).size())),
       {"-a"},
       kPointerReport},
  };
}

void PrintTo(const AcceptedCase& row, std::ostream* os) { *os << row.name; }

class AcceptedInputTest : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedInputTest, ExitsZeroWithTheNormalReport) {
  const std::string path = GetParam().prepare(Scratch());
  std::vector<std::string> argv{VANTOR_BINARY};
  argv.insert(argv.end(), GetParam().options.begin(), GetParam().options.end());
  argv.push_back(path);
  Bounds bounds;
  bounds.seconds = Seconds(10);
  Outcome run = RunBounded(argv, bounds, Scratch().Path());

  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut) << run.Describe();
  ASSERT_FALSE(run.tooLarge) << run.Describe();
  ASSERT_EQ(run.signal, 0) << run.Describe();
  EXPECT_EQ(run.exitCode, 0) << run.Describe();
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(Hostile, AcceptedInputTest, testing::ValuesIn(AcceptedCases()),
                         [](const testing::TestParamInfo<AcceptedCase>& info) {
                           return std::string(info.param.name);
                         });

// --- a very large text run -------------------------------------------------------------

// A 100 MB comment inside a function: the analysis streams it, so its peak memory grows by
// far less than the document. The growth is measured against a run over the same document
// with a 1 KB comment, which absorbs whatever the program and its sanitizers need anyway.
TEST(LargeDocumentTest, HundredMegabyteTextRunIsStreamed) {
  const std::size_t textBytes = 100u << 20;
  const std::string small = Scratch().Path() + "/small_text_run.xml";
  const std::string large = Scratch().Path() + "/large_text_run.xml";
  WriteHugeTextRun(small, 1024);
  const std::size_t documentBytes = WriteHugeTextRun(large, textBytes);

  Bounds bounds;
  bounds.seconds = Seconds(60);
  bounds.residentBytes = static_cast<long long>(documentBytes);  // never the whole document

  // The bound is that of the one-thread reader: the parallel reader's
  // threads each hold segments in flight, which a bound tight enough to
  // catch a whole copy cannot allow for on every machine.
  Outcome baseline = RunBounded({VANTOR_BINARY, "-a", "-j", "1", small}, bounds, Scratch().Path());
  ASSERT_EQ(baseline.exitCode, 0) << baseline.Describe();
  Outcome run = RunBounded({VANTOR_BINARY, "-a", "-j", "1", large}, bounds, Scratch().Path());
  std::remove(large.c_str());

  ASSERT_FALSE(run.timedOut) << run.Describe();
  ASSERT_FALSE(run.tooLarge) << run.Describe();
  ASSERT_EQ(run.signal, 0) << run.Describe();
  EXPECT_EQ(run.exitCode, 0) << run.Describe();
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kPointerReport);

  const long long growthKiB = run.maxResidentKiB - baseline.maxResidentKiB;
  // An eighth of the document: room for the dispatcher's bounded text buffer and, in
  // sanitizer builds, the allocator's quarantine, yet nowhere near holding the document.
  EXPECT_LT(growthKiB, static_cast<long long>(documentBytes / 1024 / 8))
      << "peak RSS " << run.maxResidentKiB << " KiB against " << baseline.maxResidentKiB
      << " KiB for the same document without the text run";
}

}  // namespace
}  // namespace hostile
