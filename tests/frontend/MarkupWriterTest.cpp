// MarkupWriterTest.cpp - the writer that merges source bytes and spans.
//
// Bytes XML cannot hold, the nesting of spans (same range, empty elements,
// crossing spans left out) and the position marks, without clang.
#include "frontend/MarkupWriter.hpp"

#include <gtest/gtest.h>

#include "tests/support/TesselText.hpp"

namespace VantorFrontend {
namespace {

// Feeds source text and hand-made byte ranges to WriteMarkup and compares the exact markup that
// comes back. The escaping and nesting tables also strip the result with Unmark and expect the
// source again, so a lost, doubled or moved byte fails even where a span is left out. Write keeps
// position marks off unless asked, so the other expectations need not contain them.
std::string Write(std::string_view source, const std::vector<MarkupSpan>& spans,
                  bool positions = false) {
  MarkupWriterOptions options;
  options.positions = positions;
  std::string out;
  WriteMarkup(source, spans, options, out);
  return out;
}

// begin and end are byte offsets with end excluded; order is the creation order that settles ties,
// so spans with the same range need distinct values.
MarkupSpan Span(std::size_t begin, std::size_t end, const char* name, std::size_t order = 0) {
  return MarkupSpan{begin, end, name, "", order};
}

TEST(MarkupWriterTest, EscapesWhatXmlCannotHoldAndRoundTrips) {
  struct Case {
    const char* label;
    std::string source;
    std::string expected;
  };
  // Invalid UTF-8 is escaped byte by byte, so the cut-off sequence e2 82 gives two escapes. U+FFFE
  // is well-formed UTF-8 but not an XML character, so its three bytes are escaped too. The NUL
  // case passes a length of 3 because construction from a plain literal would stop at the zero
  // byte.
  const Case cases[] = {
      {"entities", "a<b && c>d", "a&lt;b &amp;&amp; c&gt;d"},
      {"tab, line feed and carriage return stay", "\t\r\n", "\t\r\n"},
      {"form feed", "a\fb", "a<escape char=\"0x0c\"/>b"},
      {"NUL", std::string("a\0b", 3), "a<escape char=\"0x00\"/>b"},
      {"valid UTF-8 stays", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"lone continuation byte", "a\x80z", "a<escape char=\"0x80\"/>z"},
      {"truncated sequence at the end", "a\xe2\x82",
       "a<escape char=\"0xe2\"/><escape char=\"0x82\"/>"},
      {"overlong encoding", "\xc0\xaf", "<escape char=\"0xc0\"/><escape char=\"0xaf\"/>"},
      {"surrogate", "\xed\xa0\x80",
       "<escape char=\"0xed\"/><escape char=\"0xa0\"/><escape char=\"0x80\"/>"},
      {"U+FFFE", "\xef\xbf\xbe",
       "<escape char=\"0xef\"/><escape char=\"0xbf\"/><escape char=\"0xbe\"/>"},
      {"Latin-1 byte", "caf\xe9!", "caf<escape char=\"0xe9\"/>!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string out = Write(c.source, {});
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(test_support::Unmark(out), c.source);
  }
}

TEST(MarkupWriterTest, NestsSpansByRangeThenCreationOrder) {
  struct Case {
    const char* label;
    std::string source;
    std::vector<MarkupSpan> spans;
    std::string expected;
  };
  // A longer range goes outside even when created later, as expr with order 1 around name with
  // order 0. An empty span goes by creation order instead: type, order 1, lands inside decl and
  // before name. Span [1,3) starts inside [0,2) and ends beyond it, so its tags are dropped while
  // the text stays.
  const Case cases[] = {
      {"outer first for one range",
       "x",
       {Span(0, 1, "expr", 0), Span(0, 1, "name", 1)},
       "<expr><name>x</name></expr>"},
      {"longer range outside",
       "a+b",
       {Span(0, 1, "name", 0), Span(0, 3, "expr", 1)},
       "<expr><name>a</name>+b</expr>"},
      {"empty element",
       "{}",
       {Span(0, 2, "block", 0), Span(1, 1, "block_content", 1)},
       "<block>{<block_content/>}</block>"},
      {"empty element where another ends goes after it",
       ";)",
       {Span(0, 1, "condition", 0), Span(1, 1, "incr", 1)},
       "<condition>;</condition><incr/>)"},
      {"empty element among elements starting at the same byte, by creation order",
       "q",
       {Span(0, 1, "decl", 0), Span(0, 0, "type", 1), Span(0, 1, "name", 2)},
       "<decl><type/><name>q</name></decl>"},
      {"crossing span left out", "abc", {Span(0, 2, "a", 0), Span(1, 3, "b", 1)}, "<a>ab</a>c"},
      {"span past the end left out", "ab", {Span(0, 5, "a", 0)}, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string out = Write(c.source, c.spans);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(test_support::Unmark(out), c.source);
  }
}

TEST(MarkupWriterTest, MarksTheFirstElementOfEachLine) {
  // Line 1 has two elements, line 2 none, line 3 starts after a CR LF and an indent.
  const std::string source = "a b\n\r\n  c";
  const std::string out =
      Write(source, {Span(0, 1, "name", 0), Span(2, 3, "name", 1), Span(8, 9, "name", 2)}, true);
  EXPECT_EQ(out,
            "<pos:position pos:line=\"1\" pos:column=\"1\"/><name>a</name> <name>b</name>\n\r\n  "
            "<pos:position pos:line=\"3\" pos:column=\"3\"/><name>c</name>");
}

TEST(MarkupWriterTest, AttributeValuesAreEscaped) {
  std::string out;
  // XML readers normalise a raw tab in an attribute value to a space, so it is written as a
  // character reference here, while element text keeps it raw.
  AppendAttributeValue("a\"b<&>\tc", out);
  EXPECT_EQ(out, "a&quot;b&lt;&amp;&gt;&#9;c");
}

}  // namespace
}  // namespace VantorFrontend
