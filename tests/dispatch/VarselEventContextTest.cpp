// VarselEventContextTest.cpp - counter queries and the XML output operations.
#include "dispatch/VarselEventContext.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/VarselEventDispatcher.hpp"
#include "tests/support/RecordingListener.hpp"

namespace VarselEventDispatch {
namespace {

using S = ParserState;

// The context keeps a reference to stack, so stack is declared first: it is built before ctx and
// destroyed after it.
class VarselEventContextTest : public testing::Test {
 protected:
  std::vector<std::string> stack;
  VarselEventContext ctx{nullptr, stack};
};

TEST_F(VarselEventContextTest, StartsEmpty) {
  EXPECT_EQ(ctx.stateCounts.size(), kParserStateCount);
  for (std::size_t i = 0; i < kParserStateCount; ++i) EXPECT_EQ(ctx.stateCounts[i], 0u);
  EXPECT_EQ(ctx.depth, 0u);
  EXPECT_EQ(ctx.lineNumber, 0);
  EXPECT_EQ(ctx.writer, nullptr);
  EXPECT_EQ(ctx.outputBuffer, nullptr);
  // Compares addresses, not contents: the context must refer to the caller's stack so that later
  // pushes and pops are visible through it.
  EXPECT_EQ(&ctx.elementStack, &stack);
  EXPECT_FALSE(ctx.isPrevType);
  EXPECT_FALSE(ctx.isOperatorFunction);
  // No writer has been opened yet, and asking for the text must still work and give an empty
  // string.
  EXPECT_EQ(ctx.written_text(), "");
}

// Open means a count above zero and closed means zero. Call at 2 against ArgumentList at 1 is
// greater and not equal; once both are 2 the answers swap, which shows that the comparison is
// strict.
TEST_F(VarselEventContextTest, SingleCounterQueries) {
  ctx.stateCounts[S::Call] = 2;
  ctx.stateCounts[S::ArgumentList] = 1;
  EXPECT_TRUE(ctx.IsOpen(S::Call));
  EXPECT_FALSE(ctx.IsClosed(S::Call));
  EXPECT_TRUE(ctx.IsClosed(S::Decl));
  EXPECT_FALSE(ctx.IsOpen(S::Decl));
  EXPECT_TRUE(ctx.IsGreaterThan(S::Call, S::ArgumentList));
  EXPECT_FALSE(ctx.IsGreaterThan(S::ArgumentList, S::Call));
  EXPECT_FALSE(ctx.IsEqualTo(S::Call, S::ArgumentList));
  ctx.stateCounts[S::ArgumentList] = 2;
  EXPECT_TRUE(ctx.IsEqualTo(S::Call, S::ArgumentList));
  EXPECT_FALSE(ctx.IsGreaterThan(S::Call, S::ArgumentList));
  EXPECT_EQ(ctx.Count(S::Call), 2u);
  EXPECT_EQ(ctx.stateCounts[Index(S::Call)], 2u);

  // Unsigned comparison: a wrapped counter is the greatest.
  ctx.stateCounts[S::IfBlock] = 65535;
  // Call still holds 2 here. Read as a signed 16-bit number, 65535 would be -1 and lose the
  // comparison.
  EXPECT_TRUE(ctx.IsGreaterThan(S::IfBlock, S::Call));
}

TEST_F(VarselEventContextTest, AndNorOverBraceListsAndVectors) {
  ctx.stateCounts[S::Function] = 1;
  ctx.stateCounts[S::Block] = 3;

  // An empty list has no state that could fail either test, so And and Nor are both true for it,
  // in the brace form and the vector form alike.
  EXPECT_TRUE(ctx.And({}));
  EXPECT_TRUE(ctx.Nor({}));
  EXPECT_TRUE(ctx.And(std::vector<ParserState>{}));
  EXPECT_TRUE(ctx.Nor(std::vector<ParserState>{}));

  // And needs each listed count to be nonzero, not equal: Function at 1 and Block at 3 both pass,
  // while one closed state such as Decl is enough to fail.
  EXPECT_TRUE(ctx.And({S::Function, S::Block}));
  EXPECT_FALSE(ctx.And({S::Function, S::Decl}));
  EXPECT_FALSE(ctx.And({S::Decl}));
  EXPECT_TRUE(ctx.Nor({S::Decl, S::Call}));
  EXPECT_FALSE(ctx.Nor({S::Decl, S::Block}));

  const std::vector<ParserState> open = {S::Function, S::Block};
  // With Decl at 0 and Function at 1 this list fails And as well as Nor, so neither query can
  // stand in for the negation of the other.
  const std::vector<ParserState> mixed = {S::Decl, S::Function};
  EXPECT_TRUE(ctx.And(open));
  EXPECT_FALSE(ctx.And(mixed));
  EXPECT_FALSE(ctx.Nor(mixed));
  EXPECT_TRUE(ctx.Nor(std::vector<ParserState>{S::Decl}));
}

TEST_F(VarselEventContextTest, ReservedStatesAreNeverOpenAfterADocument) {
  using test::Parse;
  VarselEventDispatcher<> dispatcher({}, false);
  bool anyOpen = false;
  // Replaces the open and close handlers of every catalogue state, so the counters are inspected
  // at each event dispatched for one and not just at the end. The result is or-ed into anyOpen, so
  // a single sighting sticks even if the counter drops back to zero later.
  struct Probe : EventListener {
    bool* anyOpen;
    explicit Probe(bool* a) : anyOpen(a) {
      for (std::size_t i = 0; i < kParserStateCount; ++i) {
        const auto state = static_cast<ParserState>(i);
        auto check = [this](VarselEventContext& c) {
          *anyOpen = *anyOpen || c.IsOpen(S::Reserved7) || c.IsOpen(S::Reserved10) ||
                     c.IsOpen(S::Reserved11) || c.IsOpen(S::Reserved37) ||
                     c.IsOpen(S::Reserved41) || c.IsOpen(S::Struct);
        };
        openEventMap[state] = check;
        closeEventMap[state] = check;
      }
    }
  } probe(&anyOpen);
  dispatcher.AddListener(&probe);
  Parse(dispatcher,
        tessel::ExactUnit("<struct>struct <name>S</name> <block>{<public type=\"default\"> "
                          "<decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>;"
                          "</decl_stmt> </public>}</block>;</struct>"));
  // Struct is among the checked states although the document contains a struct element, so that
  // element must not raise the Struct counter either.
  EXPECT_FALSE(anyOpen);
  // probe is declared after dispatcher and so is destroyed first; it is taken off the list while
  // both still exist.
  dispatcher.RemoveListener(&probe);
}

TEST_F(VarselEventContextTest, CallOutrunsItsArgumentListUntilTheListOpens) {
  using test::Parse;
  std::string answers;
  auto* recorder = new test::RecordingListener({{S::Call, S::Name, S::ArgumentList}});
  recorder->after = [&answers](ParserState state, ElementState, VarselEventContext& c) {
    // Limited to the three recorded states so that answers gets one letter for each entry in the
    // trace and the two strings can be read side by side.
    if (state == S::Call || state == S::Name || state == S::ArgumentList)
      answers += c.IsGreaterThan(S::Call, S::ArgumentList) ? 'T' : 'F';
  };
  VarselEventDispatcher<> dispatcher({recorder}, false);
  Parse(dispatcher,
        tessel::ExactUnit("<expr_stmt><expr><call><name>f</name><argument_list>(<argument><expr>"
                          "<name>a</name></expr></argument>)</argument_list></call></expr>;"
                          "</expr_stmt>"));
  // Eight events give eight letters. Call is at 1 throughout; once the list is counted both are 1,
  // so the inner name's open and close and the list's own close read F. The list is back at 0 when
  // Call closes, so the last letter is T.
  EXPECT_EQ(recorder->trace, "+Call +Name -Name +ArgumentList +Name -Name -ArgumentList -Call");
  // The list's open is emitted before it is counted, so it still sees T.
  EXPECT_EQ(answers, "TTTTFFFT");
}

// --- XML output

class WriterOutputTest : public testing::Test {
 protected:
  // Members are built before the constructor body runs, so ctx is complete here even though it is
  // declared further down.
  WriterOutputTest() { ctx.open_writer(); }
  std::vector<std::string> stack;
  VarselEventContext ctx{nullptr, stack};
};

TEST_F(WriterOutputTest, ContentEscapesAllButDoubleQuotes) {
  ASSERT_NE(ctx.writer, nullptr);
  ASSERT_NE(ctx.outputBuffer, nullptr);
  ctx.write_start_tag("literal", nullptr, nullptr, 0, nullptr, 0, nullptr);
  ctx.write_content("\"a\" < b & c");
  // An empty string must leave no trace: in the expected text the "c" before it and the "no" after
  // it stand directly together.
  ctx.write_content("");
  ctx.write_content("no quotes >");
  // Content made of a single quote is the smallest case for the quote handling, with no text on
  // either side of it.
  ctx.write_content("\"");
  ctx.write_end_element();
  EXPECT_EQ(ctx.written_text(), "<literal>\"a\" &lt; b &amp; cno quotes &gt;\"</literal>");
}

TEST_F(WriterOutputTest, StartTagKeepsNamespacesLineAndFilename) {
  // A null prefix produces the default xmlns declaration, while "pos" produces xmlns:pos.
  const varsel_namespace namespaces[] = {{nullptr, "urn:tessel:src"},
                                         {"pos", "urn:tessel:position"}};
  // Three attributes go in and two come out: language is missing from the expected tag, while
  // filename and line keep their order.
  const varsel_attribute attributes[] = {{"filename", nullptr, nullptr, "a.c"},
                                         {"language", nullptr, nullptr, "C"},
                                         {"line", nullptr, nullptr, "3"}};
  ctx.write_start_tag("unit", nullptr, "urn:tessel:src", 2, namespaces, 3, attributes);
  // Nothing was written inside the element, so ending it yields the short form with "/>" and no
  // separate end tag.
  ctx.write_end_element();
  EXPECT_EQ(ctx.written_text(),
            "<unit xmlns=\"urn:tessel:src\" xmlns:pos=\"urn:tessel:position\" "
            "filename=\"a.c\" line=\"3\"/>");
}

TEST_F(WriterOutputTest, PrefixedElementAndAttribute) {
  const varsel_namespace namespaces[] = {{"pos", "urn:tessel:position"}};
  const varsel_attribute attributes[] = {{"line", "pos", "urn:tessel:position", "7"},
                                         {"column", "pos", "urn:tessel:position", "2"}};
  ctx.write_start_tag("unit", nullptr, nullptr, 1, namespaces, 0, nullptr);
  // The pos prefix is already declared on the enclosing unit, so this tag passes no namespaces of
  // its own.
  ctx.write_start_tag("position", "pos", "urn:tessel:position", 0, nullptr, 2, attributes);
  ctx.write_end_element();
  ctx.write_end_element();
  const std::string text = ctx.written_text();
  EXPECT_NE(text.find("<pos:position pos:line=\"7\""), std::string::npos) << text;
  // column has the same prefix and namespace as line, so it is the attribute's name that decides
  // that it is left out.
  EXPECT_EQ(text.find("column"), std::string::npos) << text;
}

}  // namespace
}  // namespace VarselEventDispatch
