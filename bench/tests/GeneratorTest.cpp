// bench/tests/GeneratorTest.cpp - tests of the benchmark document generators.
//
// The generated archives are only useful if they are real Tessel: the writer's shapes are
// compared with the markup guide's examples, every generated document is parsed by
// libxml2, position marks are checked against the source text they annotate, and the
// generators must be deterministic and sized as asked.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <cstring>
#include <functional>
#include <string>

#include "bench/AdversarialGenerator.hpp"
#include "bench/ArchiveGenerator.hpp"
#include "bench/OutputSink.hpp"
#include "bench/TesselWriter.hpp"

namespace vantor::bench {
namespace {

// Runs one body of writer calls and returns the markup it produced. The inner block matters:
// writer and then sink are destroyed before the return statement reads text, so whatever the sink
// still hands over on destruction is in the result. Returning from inside the block could take the
// string too early.
std::string Write(const std::function<void(TesselWriter&)>& body) {
  std::string text;
  {
    OutputSink sink(&text);
    TesselWriter writer(sink, false);
    body(writer);
  }
  return text;
}

// A default TypeSpec is written as plain int, which the first shape below confirms.
const TypeSpec kInt{};
const TypeSpec kIntPtr("int", "*");

// One row of the shape table. The body makes the writer calls and markup is the exact text they
// must give; source is never parsed and only labels a failure.
struct ShapeCase {
  const char* source;
  std::function<void(TesselWriter&)> body;
  const char* markup;
};

// Calls the writer piece by piece for each shape and compares the result as a whole string, so the
// blanks between tags count as much as the tags do.
TEST(TesselWriterTest, WritesTheGuideShapes) {
  const Operand x{Operand::Kind::Name, "x"};
  const Operand addressOfX{Operand::Kind::AddressOf, "x"};
  // A number operand leaves both strings empty and carries its value in the fourth member.
  const Operand three{Operand::Kind::Number, {}, {}, 3};
  const ShapeCase cases[] = {
      {"int x;",
       [](TesselWriter& w) {
         w.DeclStmtOpen();
         w.Declarator(0, kInt, "x", nullptr);
         w.DeclStmtClose();
       },
       "<decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>;</decl_stmt>"},
      {"int *p = &x;",
       [&](TesselWriter& w) {
         w.DeclStmtOpen();
         // With a pointer modifier the type is followed directly by the name, as in "int *p",
         // while a plain int in the first shape has a blank after its type.
         w.Declarator(0, kIntPtr, "p", &addressOfX);
         w.DeclStmtClose();
       },
       "<decl_stmt><decl><type><name>int</name> <modifier>*</modifier></type><name>p</name> "
       "<init>= <expr><operator>&amp;</operator><name>x</name></expr></init></decl>;"
       "</decl_stmt>"},
      {"int *p, *q;",
       [](TesselWriter& w) {
         w.DeclStmtOpen();
         w.Declarator(0, kIntPtr, "p", nullptr);
         // The first argument is the declarator's position in the statement. At 0 the type is
         // written in full; at 1 a ", " comes first and the type becomes ref="prev" with only its
         // own modifier, since int is not repeated in the source.
         w.Declarator(1, kIntPtr, "q", nullptr);
         w.DeclStmtClose();
       },
       "<decl_stmt><decl><type><name>int</name> <modifier>*</modifier></type><name>p</name>"
       "</decl>, <decl><type ref=\"prev\"><modifier>*</modifier></type><name>q</name></decl>;"
       "</decl_stmt>"},
      {"int &r = x;",
       [&](TesselWriter& w) {
         w.DeclStmtOpen();
         // Modifiers are passed as raw source text; the writer must escape them, so "&" is
         // expected as "&amp;".
         w.Declarator(0, TypeSpec("int", "&"), "r", &x);
         w.DeclStmtClose();
       },
       "<decl_stmt><decl><type><name>int</name> <modifier>&amp;</modifier></type><name>r</name> "
       "<init>= <expr><name>x</name></expr></init></decl>;</decl_stmt>"},
      {"static const int k = 3;",
       [&](TesselWriter& w) {
         w.DeclStmtOpen();
         // The last two arguments are specifiers, expected in the order given and ahead of the
         // type name.
         w.Declarator(0, TypeSpec("int", {}, TypeSpec::Base::Plain, {}, "static", "const"), "k",
                      &three);
         w.DeclStmtClose();
       },
       "<decl_stmt><decl><type><specifier>static</specifier> <specifier>const</specifier> "
       "<name>int</name></type> <name>k</name> <init>= <expr><literal type=\"number\">3"
       "</literal></expr></init></decl>;</decl_stmt>"},
      {"int a[10];",
       [](TesselWriter& w) {
         w.DeclStmtOpen();
         // The extra argument is the array length. It turns the name into an outer name that holds
         // the plain name and its index; the calls without it expect a simple name.
         w.Declarator(0, kInt, "a", nullptr, 10);
         w.DeclStmtClose();
       },
       "<decl_stmt><decl><type><name>int</name></type> <name><name>a</name><index>[<expr>"
       "<literal type=\"number\">10</literal></expr>]</index></name></decl>;</decl_stmt>"},
      {"std::vector<int> v;",
       [](TesselWriter& w) {
         w.DeclStmtOpen();
         // This base adds the std:: qualifier and puts the fourth argument in a generic argument
         // list, all inside one outer name.
         w.Declarator(0, TypeSpec("vector", {}, TypeSpec::Base::StdGeneric, "int"), "v", nullptr);
         w.DeclStmtClose();
       },
       "<decl_stmt><decl><type><name><name>std</name><operator>::</operator><name>vector</name>"
       "<argument_list type=\"generic\">&lt;<argument><expr><name>int</name></expr></argument>"
       "&gt;</argument_list></name></type> <name>v</name></decl>;</decl_stmt>"},
      {"struct S *ps;",
       [](TesselWriter& w) {
         w.DeclStmtOpen();
         // The struct keyword is expected as bare text inside the type, in front of the name
         // element and not within it.
         w.Declarator(0, TypeSpec("S", "*", TypeSpec::Base::CStruct), "ps", nullptr);
         w.DeclStmtClose();
       },
       "<decl_stmt><decl><type>struct <name>S</name> <modifier>*</modifier></type><name>ps"
       "</name></decl>;</decl_stmt>"},
      {"typedef int *iptr;", [](TesselWriter& w) { w.Typedef(kIntPtr, "iptr"); },
       "<typedef>typedef <type><name>int</name> <modifier>*</modifier></type> <name>iptr</name>;"
       "</typedef>"},
      {"p = &x;",
       [&](TesselWriter& w) {
         w.Assignment(Operand{Operand::Kind::Name, "p"}, addressOfX);
       },
       "<expr_stmt><expr><name>p</name> <operator>=</operator> <operator>&amp;</operator>"
       "<name>x</name></expr>;</expr_stmt>"},
      {"p->next = q;",
       [](TesselWriter& w) {
         // A member access is one operand: both names and the arrow sit in an outer name, so the
         // assignment still has a single name on its left.
         w.Assignment(Operand{Operand::Kind::Arrow, "p", "next"},
                      Operand{Operand::Kind::Name, "q"});
       },
       "<expr_stmt><expr><name><name>p</name><operator>-&gt;</operator><name>next</name></name> "
       "<operator>=</operator> <name>q</name></expr>;</expr_stmt>"},
      {"f(a, 3, &b);",
       [&](TesselWriter& w) {
         // Calls are built from nested open and close pairs, which must be closed in reverse
         // order. The argument's position decides the separator: 0 writes none, 1 and 2 are each
         // preceded by ", ".
         w.ExprStmtOpen();
         w.CallOpen("f");
         w.ArgumentOpen(0);
         w.WriteOperand(Operand{Operand::Kind::Name, "a"});
         w.ArgumentClose();
         w.ArgumentOpen(1);
         w.WriteOperand(three);
         w.ArgumentClose();
         w.ArgumentOpen(2);
         w.WriteOperand(Operand{Operand::Kind::AddressOf, "b"});
         w.ArgumentClose();
         w.CallClose();
         w.ExprStmtClose();
       },
       "<expr_stmt><expr><call><name>f</name><argument_list>(<argument><expr><name>a</name>"
       "</expr></argument>, <argument><expr><literal type=\"number\">3</literal></expr>"
       "</argument>, <argument><expr><operator>&amp;</operator><name>b</name></expr></argument>)"
       "</argument_list></call></expr>;</expr_stmt>"},
      {"void g(int);",
       [](TesselWriter& w) {
         w.FunctionDeclOpen(TypeSpec("void"), "g");
         // An empty parameter name leaves the decl with its type alone, without an empty name
         // element or a trailing blank.
         w.Parameter(0, kInt, {});
         w.FunctionDeclClose();
       },
       "<function_decl><type><name>void</name></type> <name>g</name><parameter_list>(<parameter>"
       "<decl><type><name>int</name></type></decl></parameter>)</parameter_list>;</function_decl>"},
  };
  for (const ShapeCase& c : cases) {
    EXPECT_EQ(Write(c.body), c.markup) << c.source;
  }
}

// Walks a document with libxml2's reader and checks every position mark against the
// source text seen so far in its unit. Returns the number of units and marks.
struct DocumentFacts {
  int childUnits = 0;
  int marks = 0;
  int badMarks = 0;
  // Stays false when no reader could be created, so a caller that checks it also catches that
  // case.
  bool wellFormed = false;
  std::string firstBadMark;
};

// Makes one pass over the document, replaying the source text to know where each mark should be.
// Text moves the line and column, a unit start resets them, and a position element is compared
// with the place reached so far.
DocumentFacts Inspect(const std::string& document) {
  DocumentFacts facts;
  // XML_PARSE_HUGE lifts the parser's built-in limits, for example on nesting depth and text size,
  // which large generated documents could otherwise hit.
  xmlTextReaderPtr reader = xmlReaderForMemory(document.data(), static_cast<int>(document.size()),
                                               nullptr, nullptr, XML_PARSE_HUGE);
  if (reader == nullptr) return facts;
  long line = 1, column = 1;
  int status;
  // The reader returns 1 for each node, 0 at the end of the document and a negative value on a
  // parse error, so the last status tells whether the whole document was well-formed.
  while ((status = xmlTextReaderRead(reader)) == 1) {
    int type = xmlTextReaderNodeType(reader);
    const char* local = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
    if (type == XML_READER_TYPE_ELEMENT && std::strcmp(local, "unit") == 0) {
      // The root is a unit too, at depth 0; only units directly below it are counted.
      if (xmlTextReaderDepth(reader) == 1) ++facts.childUnits;
      // Positions are relative to the unit, so each unit starts again at 1:1.
      line = 1;
      column = 1;
    } else if (type == XML_READER_TYPE_ELEMENT && std::strcmp(local, "position") == 0) {
      ++facts.marks;
      // The attributes are read by index, which makes their order part of the check: line first,
      // then column. The returned strings belong to the caller and are freed below.
      xmlChar* l = xmlTextReaderGetAttributeNo(reader, 0);
      xmlChar* c = xmlTextReaderGetAttributeNo(reader, 1);
      // A missing attribute becomes -1, which can never match because the tracked line and column
      // are at least 1.
      long markLine = l != nullptr ? std::atol(reinterpret_cast<char*>(l)) : -1;
      long markColumn = c != nullptr ? std::atol(reinterpret_cast<char*>(c)) : -1;
      if (markLine != line || markColumn != column) {
        // Only the first mismatch is described; later ones usually follow from it and are just
        // counted.
        if (facts.badMarks++ == 0) {
          facts.firstBadMark = "mark " + std::to_string(markLine) + ":" +
                               std::to_string(markColumn) + " at " + std::to_string(line) + ":" +
                               std::to_string(column);
        }
      }
      xmlFree(l);
      xmlFree(c);
    } else if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ||
               type == XML_READER_TYPE_WHITESPACE) {
      // The value is already unescaped, so "&lt;" in the markup moves the column by one, as "<"
      // does in the source. For example, "ab\nc" read from 1:1 leads to 2:2. Columns count bytes,
      // and the string is borrowed from the reader, so it is not freed.
      for (const xmlChar* p = xmlTextReaderConstValue(reader); *p != 0; ++p) {
        if (*p == '\n') {
          ++line;
          column = 1;
        } else {
          ++column;
        }
      }
    }
  }
  facts.wellFormed = status == 0;
  xmlFreeTextReader(reader);
  return facts;
}

// Generates an archive in memory and optionally reports the unit count, which has to be read while
// the generator still exists. The check is an EXPECT because gtest's fatal assertions can only be
// used in functions returning void.
std::string Archive(ArchiveOptions options, std::uint64_t* units = nullptr) {
  std::string text;
  {
    OutputSink sink(&text);
    ArchiveGenerator generator(options, sink);
    EXPECT_TRUE(generator.Generate());
    if (units != nullptr) *units = generator.UnitsWritten();
  }
  return text;
}

ArchiveOptions Sized(std::uint64_t bytes, std::uint64_t seed = 1) {
  ArchiveOptions options;
  options.targetBytes = bytes;
  options.seed = seed;
  return options;
}

TEST(ArchiveGeneratorTest, SameParametersGiveTheSameBytes) {
  EXPECT_EQ(Archive(Sized(200000, 5)), Archive(Sized(200000, 5)));
  // A different seed must change the output; otherwise a generator that ignored its seed would
  // pass the first check.
  EXPECT_NE(Archive(Sized(200000, 5)), Archive(Sized(200000, 6)));
}

TEST(ArchiveGeneratorTest, StopsRightAfterTheRequestedSize) {
  // A target of 1 is the edge case: the result must still be a finished archive, between 1 and
  // 100000 bytes long.
  for (std::uint64_t target : {1ull, 50000ull, 400000ull}) {
    std::string text = Archive(Sized(target));
    EXPECT_GE(text.size(), target);
    EXPECT_LT(text.size(), target + 100000) << "a unit should stay well below 100 kB";
  }
}

TEST(ArchiveGeneratorTest, SmallerArchiveIsAPrefixOfALargerOne) {
  std::string small = Archive(Sized(100000));
  std::string large = Archive(Sized(300000));
  // The end of the small archive is cut off before comparing, because the large one continues with
  // another unit at that place. The ASSERT keeps the size subtraction below from wrapping around.
  const std::string tail = "\n</unit>\n";
  ASSERT_GT(small.size(), tail.size());
  std::string body = small.substr(0, small.size() - tail.size());
  EXPECT_EQ(large.compare(0, body.size(), body), 0);
}

TEST(ArchiveGeneratorTest, ArchivesAreWellFormedWithExactPositionMarks) {
  for (auto languages : {ArchiveOptions::Languages::Mixed, ArchiveOptions::Languages::C,
                         ArchiveOptions::Languages::Cpp}) {
    ArchiveOptions options = Sized(300000, 3);
    options.languages = languages;
    std::uint64_t units = 0;
    DocumentFacts facts = Inspect(Archive(options, &units));
    EXPECT_TRUE(facts.wellFormed);
    // Compares the generator's own count with the units libxml2 found.
    EXPECT_EQ(facts.childUnits, static_cast<int>(units));
    // Guards the next check, which would pass trivially on a document without marks.
    EXPECT_GT(facts.marks, 1000);
    EXPECT_EQ(facts.badMarks, 0) << facts.firstBadMark;
  }
}

TEST(ArchiveGeneratorTest, NoPositionsMeansNoMarks) {
  ArchiveOptions options = Sized(100000);
  options.positions = false;
  std::string text = Archive(options);
  // The blank after the name restricts the search to a tag that goes on with attributes.
  EXPECT_EQ(text.find("pos:position "), std::string::npos);
  EXPECT_TRUE(Inspect(text).wellFormed);
}

TEST(ArchiveGeneratorTest, CUnitsHoldNoCppConstructs) {
  ArchiveOptions options = Sized(300000);
  options.languages = ArchiveOptions::Languages::C;
  std::string text = Archive(options);
  EXPECT_EQ(text.find("language=\"C++\""), std::string::npos);
  EXPECT_EQ(text.find("<modifier>&amp;</modifier>"), std::string::npos);
  EXPECT_EQ(text.find("<class>"), std::string::npos);
  EXPECT_EQ(text.find("nullptr"), std::string::npos);
}

/// The units of an archive, each from its start tag to its end tag.
std::vector<std::string> Units(const std::string& archive) {
  std::vector<std::string> units;
  // A unit is recognised by a start tag on a new line whose first attribute is revision; the
  // search depends on this exact layout.
  const std::string open = "\n<unit revision=", close = "\n</unit>\n";
  for (std::size_t at = archive.find(open); at != std::string::npos;
       at = archive.find(open, at + 1)) {
    const std::size_t end = archive.find(close, at);
    if (end == std::string::npos) break;
    // The piece ends before the closing tag. This lets a plain unit be a prefix of the same unit
    // with more code appended, which the next test relies on.
    units.push_back(archive.substr(at, end - at));
  }
  return units;
}

TEST(ArchiveGeneratorTest, PointerCodeIsWellFormedAndOnlyAddsToEachUnit) {
  for (auto languages : {ArchiveOptions::Languages::Mixed, ArchiveOptions::Languages::C,
                         ArchiveOptions::Languages::Cpp}) {
    // The size is set far beyond what 12 units need, so that maxUnits ends both runs. If the size
    // decided, the added pointer code could make one archive stop after fewer units than the
    // other.
    ArchiveOptions plain = Sized(100000000, 7);
    plain.languages = languages;
    plain.maxUnits = 12;
    ArchiveOptions pointers = plain;
    pointers.pointerCode = true;
    const std::string withPointers = Archive(pointers);
    DocumentFacts facts = Inspect(withPointers);
    EXPECT_TRUE(facts.wellFormed);
    EXPECT_EQ(facts.childUnits, 12);
    EXPECT_EQ(facts.badMarks, 0) << facts.firstBadMark;
    // Each unit is the unit of the plain archive with the pointer code after it.
    const std::vector<std::string> before = Units(Archive(plain));
    const std::vector<std::string> after = Units(withPointers);
    // Fatal on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].compare(0, before[i].size(), before[i]), 0) << "unit " << i;
      // The function name carries the zero-based unit index, so the fourth unit must contain
      // plink_3.
      EXPECT_NE(after[i].find("<name>plink_" + std::to_string(i) + "</name>"), std::string::npos);
    }
  }
}

TEST(ArchiveGeneratorTest, PointerCodeHoldsEveryPointerShape) {
  ArchiveOptions options = Sized(2000000, 2);
  options.pointerCode = true;
  // Position marks would stand between the elements and break up the fragments searched for below.
  options.positions = false;
  const std::string text = Archive(options);
  EXPECT_EQ(Archive(Sized(200000, 2)).find("pnode"), std::string::npos) << "default is off";
  // Each row pairs a label for the failure message with a fragment that must occur somewhere in
  // the archive; place and number of occurrences are not checked.
  const struct {
    const char* shape;
    const char* markup;
  } kShapes[] = {
      {"heap allocation", "<call><name>malloc</name><argument_list>("},
      {"C++ cast of malloc", "<cast type=\"c\">(<type>struct <name>pnode</name>"},
      {"load x = *q",
       "<name>got</name> <operator>=</operator> <operator>*</operator><name>pp</name>"},
      {"store *p = q", "<operator>*</operator><name>pp</name> <operator>=</operator> <name>"},
      {"store p[i] = q", "<name><name>pp</name><index>[<expr><literal type=\"number\">0</literal>"},
      {"load x = q->f",
       "<operator>=</operator> <name><name>cur</name><operator>-&gt;</operator><name>data"},
      {"store p->f = q",
       "<name><name>n</name><operator>-&gt;</operator><name>next</name></name> "
       "<operator>=</operator>"},
      {"address of a field", "<operator>&amp;</operator><name><name>"},
      {"function address into a member",
       "<name><name>n</name><operator>-&gt;</operator><name>cb</name></name> "
       "<operator>=</operator> <name>on_"},
      {"function pointer member",
       "<name>void</name> (<modifier>*</modifier></type><name>cb</name>)"},
      {"table of function pointers",
       "<name><name>handlers</name><index>[<expr><literal type=\"number\">4"},
      {"call through a member",
       "<call><name><name>n</name><operator>-&gt;</operator><name>cb</name></"
       "name><argument_list>("},
      {"call through (*fp)", "<call>(<operator>*</operator><name>fp</name>)<argument_list>("},
      {"call through fp", "<call><name>fp</name><argument_list>("},
      {"call into an earlier unit", "<call><name>plink_0</name><argument_list>("},
      {"pointer returned", "<return>return <expr><name>n</name></expr>;</return>"},
      {"global defined",
       "<decl><type>struct <name>pnode</name> "
       "<modifier>*</modifier></type><name>shared_head0</name>"},
      {"global declared extern", "<specifier>extern</specifier> struct <name>pnode</name>"},
  };
  for (const auto& shape : kShapes) {
    EXPECT_NE(text.find(shape.markup), std::string::npos) << shape.shape;
  }
}

TEST(AdversarialGeneratorTest, EveryModeIsWellFormedWithExactPositionMarks) {
  for (const char* name : {"chain", "chain-rev", "ring", "cycles", "samename", "wideargs"}) {
    AdversarialOptions options;
    // Fatal, because the generator would otherwise run in a mode other than the one named.
    ASSERT_TRUE(ParseAdversarialMode(name, options.mode)) << name;
    options.count = 60;
    options.extent = 4;
    std::string text;
    {
      OutputSink sink(&text);
      EXPECT_TRUE(AdversarialGenerator(options, sink).Generate());
    }
    DocumentFacts facts = Inspect(text);
    EXPECT_TRUE(facts.wellFormed) << name;
    EXPECT_GT(facts.marks, 10) << name;
    EXPECT_EQ(facts.badMarks, 0) << name << ": " << facts.firstBadMark;
  }
  AdversarialOptions::Mode mode;
  // A known name with one more letter must be refused, so matching on a prefix is not enough. Only
  // the return value is used here, as mode was never set.
  EXPECT_FALSE(ParseAdversarialMode("chains", mode));
}

TEST(AdversarialGeneratorTest, ChainNamesSortAlongTheChain) {
  AdversarialOptions options;
  options.mode = AdversarialOptions::Mode::Chain;
  // With 120 names the index needs three digits. The padding keeps alphabetical and chain order
  // the same: a099 sorts before a100, whereas a99 would sort after it.
  options.count = 120;
  std::string text;
  {
    OutputSink sink(&text);
    AdversarialGenerator(options, sink).Generate();
  }
  // Zero-padded names: a000 ... a119; the first link is a000 = a001, the last a119 = &x.
  EXPECT_NE(text.find("<name>a000</name> <operator>=</operator> <name>a001</name>"),
            std::string::npos);
  EXPECT_NE(text.find("<name>a119</name> <operator>=</operator> <operator>&amp;</operator>"
                      "<name>x</name>"),
            std::string::npos);
}

TEST(OutputSinkTest, CountsAndKeepsLargePieces) {
  std::string text;
  // 3 << 20 is 3145728 bytes, written between small pieces to show that order is kept when sizes
  // differ widely.
  std::string big(3 << 20, 'z');
  {
    OutputSink sink(&text);
    sink.Write("ab");
    // Zero must still give one digit, which a loop that stops at zero could miss; the next call
    // covers the largest 64-bit value, with 20 digits.
    sink.Decimal(0);
    sink.Decimal(18446744073709551615ull);
    sink.Write(big);
    sink.Put('!');
    // The count must be right while the sink is still open: 2 + 1 + 20 + 3145728 + 1 = 3145752.
    // The text itself is compared only after the sink is gone.
    EXPECT_EQ(sink.BytesWritten(), 2 + 1 + 20 + big.size() + 1);
  }
  EXPECT_EQ(text, "ab018446744073709551615" + big + "!");
}

}  // namespace
}  // namespace vantor::bench
