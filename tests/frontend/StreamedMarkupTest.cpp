// StreamedMarkupTest.cpp - markup handed on as it is written, and what the writer keeps small.
//
// The writer's pieces put together are the text it writes into a string, and
// no piece holds much more than the writer gathers before handing on; a unit
// marked into a stream is started once, after clang has parsed it and before
// its first piece, in both forms; bytes given without a NUL after them are
// marked as they are, not as far as the next NUL; spans beyond 32-bit offsets
// are left out as spans past the source are.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/MarkupWriter.hpp"
#include "frontend/SourceMarker.hpp"
#include "tests/support/TesselText.hpp"

namespace VantorFrontend {
namespace {

class Pieces : public MarkupSink {
 public:
  void Write(std::string_view text) override { pieces.emplace_back(text); }
  std::string Joined() const {
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    return all;
  }
  std::vector<std::string> pieces;
};

// `count` statements `xK;` in a block, each with its name and expression.
void Statements(std::size_t count, std::string& source, std::vector<MarkupSpan>& spans) {
  source = "{";
  spans = {{0, 0, "block", "", 0}};
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t begin = source.size();
    source += "x" + std::to_string(i) + ";\n";
    const std::size_t name = source.size() - 2;
    spans.push_back({begin, name + 1, "expr_stmt", "", spans.size()});
    spans.push_back({begin, name, "expr", "", spans.size()});
    spans.push_back({begin, name, "name", " type=\"plain\"", spans.size()});
  }
  source += "}";
  spans.front().end = source.size();
}

TEST(StreamedMarkupTest, PiecesMakeTheSameTextAndStaySmall) {
  struct Case {
    const char* label;
    std::size_t statements;
    bool positions;
  };
  const Case cases[] = {
      {"empty block", 0, false},
      {"a few statements: one piece", 10, true},
      {"many statements, as written", 40000, false},
      {"many statements with position marks", 40000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string source;
    std::vector<MarkupSpan> spans;
    Statements(c.statements, source, spans);
    MarkupWriterOptions options;
    options.positions = c.positions;
    std::string whole;
    WriteMarkup(source, spans, options, whole);

    MarkupSpanList list;
    for (const MarkupSpan& span : spans) list.Add(span.begin, span.end, span.name, span.attributes);
    Pieces pieces;
    EXPECT_EQ(WriteMarkup(source, list, options, pieces), 0u);
    EXPECT_EQ(pieces.Joined(), whole);
    EXPECT_EQ(test_support::Unmark(whole), source);
    for (const std::string& piece : pieces.pieces) EXPECT_LT(piece.size(), 128u * 1024);
    if (whole.size() > 256 * 1024) {
      EXPECT_GT(pieces.pieces.size(), 2u);
    }
  }
}

TEST(StreamedMarkupTest, SpansBeyond32BitOffsetsAreLeftOut) {
  const std::size_t far = std::size_t{1} << 32;
  const std::vector<MarkupSpan> spans = {
      {0, 3, "expr", "", 0},
      {1, far + 1, "crossing", "", 1},  // ends past any source the
                                        // writer takes
      {far, far + 2, "far", "", 2},
      {far + 5, far + 5, "empty", "", 3},
      {1, 2, "name", "", 4},
  };
  std::string out;
  EXPECT_EQ(WriteMarkup("a+b", spans, MarkupWriterOptions{false, nullptr}, out), 3u);
  EXPECT_EQ(out, "<expr>a<name>+</name>b</expr>");
}

// Records a unit streamed by MarkFile, and what it knew when it started.
class UnitRecord : public ContentStream {
 public:
  explicit UnitRecord(const std::ostringstream& diagnostics) : diagnostics_(diagnostics) {}
  void Start(const MarkedUnit& unit) override {
    ++starts;
    startedBeforeContent = content.empty();
    language = unit.language;
    messagesAtStart = diagnostics_.str();
  }
  void Write(std::string_view text) override {
    EXPECT_EQ(starts, 1);
    content += text;
  }

  int starts = 0;
  bool startedBeforeContent = false;
  Language language = Language::kC;
  std::string messagesAtStart;
  std::string content;

 private:
  const std::ostringstream& diagnostics_;
};

TEST(StreamedMarkupTest, AStreamedUnitIsStartedOnceWithClangsMessagesAndGetsTheSameContent) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "vantor_streamed_markup_test";
  std::filesystem::create_directories(dir);
  const std::string header = (dir / "h.h").string();
  { std::ofstream(header) << "#define TWICE(x) ((x) + (x))\nstatic int seen;\n"; }
  const std::string file = (dir / "m.cpp").string();
  {
    std::ofstream out(file);
    out << "#include \"h.h\"\n// note\nint f(int *p) { return TWICE(*p) + undeclared; }\n";
    for (int i = 0; i < 3000; ++i) out << "int g" << i << "(int *p) { return *p + " << i << "; }\n";
  }
  const std::string missing = (dir / "missing.c").string();
  for (const bool expanded : {false, true}) {
    SCOPED_TRACE(expanded ? "expanded" : "as written");
    MarkOptions options;
    options.expanded = expanded;
    std::ostringstream wholeMessages;
    options.diagnostics = &wholeMessages;
    const MarkedUnit whole = MarkFile(file, options);
    ASSERT_TRUE(whole.ok) << whole.error;

    std::ostringstream messages;
    options.diagnostics = &messages;
    UnitRecord record(messages);
    const MarkedUnit streamed = MarkFile(file, options, &record);
    ASSERT_TRUE(streamed.ok) << streamed.error;
    EXPECT_EQ(record.starts, 1);
    EXPECT_TRUE(record.startedBeforeContent);
    EXPECT_EQ(record.language, Language::kCxx);
    EXPECT_TRUE(streamed.content.empty());
    EXPECT_EQ(record.content, whole.content);
    EXPECT_NE(record.messagesAtStart.find("undeclared"), std::string::npos)
        << record.messagesAtStart;
    EXPECT_EQ(messages.str(), wholeMessages.str());

    UnitRecord none(messages);
    const MarkedUnit failed = MarkFile(missing, options, &none);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(none.starts, 0);
    EXPECT_TRUE(none.content.empty());
  }
  std::filesystem::remove_all(dir);
}

TEST(StreamedMarkupTest, BytesWithoutANulAfterThemAreMarkedAsGiven) {
  const std::string text = "int a;\nint b;\n";
  const std::string_view first(text.data(), 7);  // "int a;\n", then more bytes, no NUL
  for (const bool expanded : {false, true}) {
    SCOPED_TRACE(expanded ? "expanded" : "as written");
    MarkOptions options;
    options.positions = false;
    options.expanded = expanded;
    const MarkedUnit unit = MarkSource(first, "view.c", options);
    ASSERT_TRUE(unit.ok) << unit.error;
    EXPECT_EQ(unit.content, MarkSource(std::string(first), "view.c", options).content);
    EXPECT_EQ(unit.content.find(">b<"), std::string::npos) << unit.content;
  }
}

}  // namespace
}  // namespace VantorFrontend
