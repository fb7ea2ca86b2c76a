// VarselEventDispatcherTest.cpp - the element table, seen through event traces.
//
// Each row parses a small Tessel document through the reader into a
// dispatcher whose only listener records the events, and compares the whole
// trace (with the counters that matter for the row) in one string.
#include "dispatch/VarselEventDispatcher.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/RecordingListener.hpp"

// Every member of the dispatcher must compile, not only those a test uses.
template class VarselEventDispatch::VarselEventDispatcher<>;

namespace VarselEventDispatch::test {
namespace {

using S = ParserState;

// One row: the options choose what the trace shows. The first list names the states whose events
// are recorded, and the second the states whose counters are printed in square brackets, in that
// order. The third value adds the element name in parentheses, the fourth the depth in braces. So
// "+If(cpp:if)[0]" is an open event of If, raised by the element cpp:if, with the one chosen
// counter at 0.
struct TraceCase {
  const char* name;
  std::string document;
  TraceOptions options;
  std::string expected;
  /// Every counter is 0 again after the document.
  bool balanced = true;
};

// Returns an empty string when the counters are level, otherwise the name and value of those that
// are not, such as "WhileBlock=65535 ". Comparing the result with "" makes a failing row print
// which states were left open.
std::string CountersNotZero(const VarselEventContext& ctx) {
  std::string open;
  for (std::size_t i = 0; i < kParserStateCount; ++i)
    if (ctx.stateCounts[i] != 0)
      open += std::string(ParserStateName(static_cast<ParserState>(i))) + "=" +
              std::to_string(ctx.stateCounts[i]) + " ";
  return open;
}

// f(g(a), b); with the second call inside an argument of the first. An argument list is emitted
// before its counter rises, so the inner list opens with [2,1], two calls and just the outer list,
// and closes with [2,2].
const std::string kNestedCalls =
    "<expr_stmt><expr><call><name>f</name><argument_list>(<argument><expr><call><name>g</name>"
    "<argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call>"
    "</expr></argument>, <argument><expr><name>b</name></expr></argument>)</argument_list></call>"
    "</expr>;</expr_stmt>";

// std::array<int, f(1)> a;  a plain argument list inside a generic one
const std::string kGenericWithPlain =
    "<decl_stmt><decl><type><name><name>std</name><operator>::</operator><name>array</name>"
    "<argument_list type=\"generic\">&lt;<argument><expr><name>int</name></expr></argument>, "
    "<argument><expr><call><name>f</name><argument_list>(<argument><expr><literal "
    "type=\"number\">1</literal></expr></argument>)</argument_list></call></expr></argument>&gt;"
    "</argument_list></name></type> <name>a</name></decl>;</decl_stmt>";

// q = std::max<int>(a, b);  a generic list followed by a plain sibling
const std::string kGenericThenPlain =
    "<expr_stmt><expr><name>q</name> <operator>=</operator> <call><name><name>std</name>"
    "<operator>::</operator><name>max</name><argument_list type=\"generic\">&lt;<argument><expr>"
    "<name>int</name></expr></argument>&gt;</argument_list></name><argument_list>(<argument>"
    "<expr><name>a</name></expr></argument>, <argument><expr><name>b</name></expr></argument>)"
    "</argument_list></call></expr>;</expr_stmt>";

// int *p, *q; where the second declarator repeats the type by reference and carries nothing but
// its own modifier. TypePrev opens ahead of the Type of the same element, so the trace has
// +TypePrev[1,0] and then +Type[1,1].
const std::string kPrevType =
    "<decl_stmt><decl><type><name>int</name> <modifier>*</modifier></type><name>p</name></decl>, "
    "<decl><type ref=\"prev\"><modifier>*</modifier></type><name>q</name></decl>;</decl_stmt>";

// A type nested in a prev type does not touch TypePrev at its own close.
const std::string kTypeInsidePrevType =
    "<decl_stmt><decl><type><name>A</name></type> <name>p</name></decl>, <decl><type ref=\"prev\">"
    "<name><name>B</name><argument_list type=\"generic\">&lt;<argument><type><name>int</name>"
    "</type></argument>&gt;</argument_list></name></type> <name>q</name></decl>;</decl_stmt>";

// Struct B sits in the body of class A. Opened there, it raises the Class counter to 2 and leaves
// Struct at 0, and its block becomes the second ClassBlock. The closes have to undo exactly those
// counters, which is what the Struct column staying at 0 checks.
const std::string kStructInClass =
    "<class>class <name>A</name> <block>{<private type=\"default\">\n  <struct>struct "
    "<name>B</name> "
    "<block>{<public type=\"default\"> <decl_stmt><decl><type><name>int</name></type> "
    "<name>x</name></decl>;</decl_stmt> </public>}</block>;</struct>\n</private>}</block>;</class>";

// void f() { return; } has one block, the function's body. FunctionBlock is emitted just before
// that Block, with both counters already raised, and is lowered again before the function closes.
// The pending flag test appends this text to its own.
const std::string kFunction =
    "<function><type><name>void</name></type> <name>f</name><parameter_list>()</parameter_list> "
    "<block>{<block_content>\n  <return>return;</return>\n</block_content>}</block></function>";

// The plain case of a loop owning its block: WhileBlock reads 1 at both events of the block and is
// back at 0 when the while closes.
const std::string kWhile =
    "<while>while <condition>(<expr><name>p</name></expr>)</condition> <block>{<block_content> "
    "</block_content>}</block></while>";

// The else part has a block as well, but the pending flag of the if was used up by the first one.
// The second block therefore opens with IfBlock at 0.
const std::string kIfElse =
    "<if_stmt><if>if <condition>(<expr><name>p</name></expr>)</condition> <block>{<block_content> "
    "</block_content>}</block></if> <else>else <block>{<block_content/>}</block></else></if_stmt>";

// for (int i = 0; i < n; ++i) has two nested init elements, the one of the loop control and the
// one of the declaration inside it. The Init counter thus climbs to 2 and must be 0 again before
// the body opens.
const std::string kFor =
    "<for>for <control>(<init><decl><type><name>int</name></type> <name>i</name> <init>= <expr>"
    "<literal type=\"number\">0</literal></expr></init></decl>;</init> <condition><expr><name>i"
    "</name> <operator>&lt;</operator> <name>n</name></expr>;</condition> <incr><expr><operator>"
    "++</operator><name>i</name></expr></incr>)</control> <block>{<block_content> "
    "</block_content>}</block></for>";

// A preprocessor #if counts as an "if" and leaves its block pending: the
// counter wraps below 0 at its close and the next block brings it back.
const std::string kPrefixedIf =
    "<cpp:if>#<cpp:directive>if</cpp:directive> <expr><name>X</name></expr></cpp:if>\n"
    "<namespace>namespace <name>n</name> <block>{<block_content/>}</block></namespace>";

// The function inside the class has a block of its own. It must count as FunctionBlock and leave
// ClassBlock at 1, although the class body is still open around it.
const std::string kMethodInClass =
    "<class>class <name>A</name> <block>{<public>public:\n  "
    "<function><type><name>void</name></type> "
    "<name>set</name><parameter_list>()</parameter_list> <block>{<block_content/>}</block>"
    "</function>\n</public>}</block>;</class>";

// A plus sign marks an open event and a minus sign a close event. Counters are printed as they
// stand while the event is delivered, so the rows also fix whether a state is raised or lowered
// before or after its event. Moving a counter step to the other side of its event changes the
// expected strings here even when the order of events stays the same.
std::vector<TraceCase> TraceCases() {
  // GenericListWithPlainInside, traced as generic count and list count: the outer list opens at
  // [1,0], since it is not in the list count yet, and the inner one at [1,1]. The inner list
  // closes at [1,2] and must leave the generic count alone. Then the outer list closes its generic
  // state at [1,1], and its own close reads [0,1].
  return {
      // --- argument lists
      {"NestedCallsCountAroundInnerList",
       tessel::ExactUnit(kNestedCalls),
       {{S::Call, S::ArgumentList}, {S::Call, S::ArgumentList}},
       "+Call[1,0] +ArgumentList[1,0] +Call[2,1] +ArgumentList[2,1] -ArgumentList[2,2] "
       "-Call[2,1] -ArgumentList[1,1] -Call[1,0]"},
      {"GenericListWithPlainInside",
       tessel::ExactUnit(kGenericWithPlain),
       {{S::GenericArgumentList, S::ArgumentList}, {S::GenericArgumentList, S::ArgumentList}},
       "+GenericArgumentList[1,0] +ArgumentList[1,0] +ArgumentList[1,1] -ArgumentList[1,2] "
       "-GenericArgumentList[1,1] -ArgumentList[0,1]"},
      {"GenericListThenPlainSibling",
       tessel::ExactUnit(kGenericThenPlain),
       {{S::Call, S::GenericArgumentList, S::ArgumentList}, {S::GenericArgumentList}},
       "+Call[0] +GenericArgumentList[1] +ArgumentList[1] -GenericArgumentList[1] "
       "-ArgumentList[0] +ArgumentList[0] -ArgumentList[0] -Call[0]"},
      // --- types
      {"PrevTypeOpensAndClosesTypePrev",
       tessel::ExactUnit(kPrevType),
       {{S::Decl, S::Type, S::TypePrev}, {S::TypePrev, S::Type}},
       "+Decl[0,0] +Type[0,1] -Type[0,1] -Decl[0,0] +Decl[0,0] +TypePrev[1,0] +Type[1,1] "
       "-TypePrev[1,1] -Type[0,1] -Decl[0,0]"},
      {"TypeInsidePrevTypeLeavesTypePrevAlone",
       tessel::ExactUnit(kTypeInsidePrevType),
       {{S::Type, S::TypePrev}, {S::TypePrev, S::Type}},
       "+Type[0,1] -Type[0,1] +TypePrev[1,0] +Type[1,1] +Type[1,2] -Type[1,2] -TypePrev[1,1] "
       "-Type[0,1]"},
      // --- classes
      {"StructInsideClassCountsUnderClass",
       tessel::ExactUnit(kStructInClass),
       {{S::Class, S::Struct, S::Block}, {S::Class, S::Struct, S::ClassBlock}},
       "+Class[1,0,0] +Block[1,0,1] +Struct[2,0,1] +Block[2,0,2] -Block[2,0,2] -Struct[2,0,1] "
       "-Block[1,0,1] -Class[1,0,0]"},
      {"MethodBodyIsFunctionBlockNotClassBlock",
       tessel::ExactUnit(kMethodInClass),
       {{S::Class, S::Function, S::FunctionBlock, S::Block}, {S::ClassBlock, S::FunctionBlock}},
       "+Class[0,0] +Block[1,0] +Function[1,0] +FunctionBlock[1,1] +Block[1,1] -Block[1,1] "
       "-FunctionBlock[1,1] -Function[1,0] -Block[1,0] -Class[0,0]"},
      // --- functions and control flow
      {"FunctionBlockBeforeItsBlock",
       tessel::ExactUnit(kFunction),
       {{S::Function, S::FunctionBlock, S::Block, S::ParameterList}, {S::Block, S::FunctionBlock}},
       "+Function[0,0] +ParameterList[0,0] -ParameterList[0,0] +FunctionBlock[1,1] +Block[1,1] "
       "-Block[1,1] -FunctionBlock[0,1] -Function[0,0]"},
      {"WhileBlockCountedNotEmitted",
       tessel::ExactUnit(kWhile),
       {{S::While, S::Block, S::WhileBlock}, {S::WhileBlock, S::Block}},
       "+While[0,0] +Block[1,1] -Block[1,1] -While[0,0]"},
      {"IfBlockCountedNotEmitted",
       tessel::ExactUnit(kIfElse),
       {{S::If, S::Block, S::IfBlock}, {S::IfBlock, S::Block}},
       "+If[0,0] +Block[1,1] -Block[1,1] -If[0,0] +Block[0,1] -Block[0,1]"},
      {"ForBlockCountedNotEmitted",
       tessel::ExactUnit(kFor),
       {{S::For, S::Block, S::Init, S::Decl}, {S::ForBlock, S::Block, S::Init}},
       "+For[0,0,0] +Init[0,0,1] +Decl[0,0,1] +Init[0,0,2] -Init[0,0,2] -Decl[0,0,1] "
       "-Init[0,0,1] +Block[1,1,0] -Block[1,1,0] -For[0,0,0]"},
      {"PrefixedIfCountsAsIf",
       tessel::ExactUnit(kPrefixedIf),
       {{S::If, S::Block, S::Expr}, {S::IfBlock}, true},
       "+If(cpp:if)[0] +Expr(expr)[0] -Expr(expr)[0] -If(cpp:if)[65535] +Block(block)[0] "
       "-Block(block)[0]"},
      // --- units
      {"SingleUnitOpensUnitTwiceRootUnitOnce",
       tessel::ExactUnit(""),
       {{S::RootUnit, S::Unit}, {S::RootUnit, S::Unit}},
       "+RootUnit[1,0] +Unit[1,1] +Unit[1,2] -Unit[1,1] -Unit[1,0] -RootUnit[0,0]"},
      {"ArchiveOpensRootUnitAroundAllUnits",
       tessel::Archive({"", ""}),
       {{S::RootUnit, S::Unit}, {S::RootUnit, S::Unit}},
       "+RootUnit[1,0] +Unit[1,1] +Unit[1,2] -Unit[1,1] +Unit[1,2] -Unit[1,1] -Unit[1,0] "
       "-RootUnit[0,0]"},
      // --- attributes, unknown elements, text
      {"UnknownElementStillReportsAttributes",
       tessel::ExactUnit(
           "<comment type=\"line\">// c</comment>\n<expr_stmt><expr><name>x</name></expr>;"
           "</expr_stmt>"),
       {{S::XmlAttribute, S::ExprStmt, S::Expr, S::Name}, {S::XmlAttribute}},
       "-XmlAttribute(type=line)[1] +ExprStmt[0] +Expr[0] +Name[0] -Name[0] -Expr[0] "
       "-ExprStmt[0]"},
      {"ThreeAttributesAfterTheOpen",
       tessel::ExactUnit(
           "<expr><literal type=\"number\" pos:line=\"4\" pos:column=\"9\">3</literal>"
           "</expr>"),
       {{S::Literal, S::XmlAttribute}, {}},
       "+Literal -XmlAttribute(type=number) -XmlAttribute(pos:line=4) "
       "-XmlAttribute(pos:column=9) -Literal"},
      {"TokensBetweenElements",
       tessel::ExactUnit("<expr_stmt><expr><name>p</name> <operator>=</operator> <name>x</name>"
                         "</expr>;</expr_stmt>"),
       {{S::ExprStmt, S::Name, S::Operator, S::TokenString}, {S::TokenString}},
       "+ExprStmt[0] +Name[0] -TokenString\"p\"[1] -Name[0] -TokenString\" \"[1] +Operator[0] "
       "-TokenString\"=\"[1] -Operator[0] -TokenString\" \"[1] +Name[0] -TokenString\"x\"[1] "
       "-Name[0] -TokenString\";\"[1] -ExprStmt[0]"},
      {"DepthCountsElementsOnly",
       tessel::ExactUnit("<decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>;"
                         "</decl_stmt>"),
       {{S::Unit, S::DeclStmt, S::Decl, S::Type, S::Name}, {}, false, true},
       "+Unit{0} +Unit{0} +DeclStmt{1} +Decl{2} +Type{3} +Name{4} -Name{4} -Type{3} +Name{3} "
       "-Name{3} -Decl{2} -DeclStmt{1} -Unit{0} -Unit{0}"},
      // --- text libxml2 splits is one token: non-ASCII, references, entities
      {"SplitTextIsOneToken",
       tessel::ExactUnit("<expr><name>caf\xC3\xA9</name> <operator>&amp;&amp;</operator> "
                         "<name>caf&#233;s</name></expr>"),
       {{S::Name, S::Operator, S::TokenString}},
       "+Name -TokenString\"caf\xC3\xA9\" -Name -TokenString\" \" +Operator -TokenString\"&&\" "
       "-Operator -TokenString\" \" +Name -TokenString\"caf\xC3\xA9s\" -Name"},
      // --- part-of-speech states lower before their close
      {"PartOfSpeechLowersFirst",
       tessel::ExactUnit("<stereotype><noun>list</noun> <verb>push</verb></stereotype>"),
       {{S::Stereotype, S::Noun, S::Verb}, {S::Stereotype, S::Noun, S::Verb}},
       "+Stereotype[1,0,0] +Noun[1,1,0] -Noun[1,0,0] +Verb[1,0,1] -Verb[1,0,0] "
       "-Stereotype[1,0,0]"},
  };
}

// gtest finds this overload through the namespace of TraceCase, so the two have to stay together.
// With it a failing row is shown by its name instead of a dump of the struct.
void PrintTo(const TraceCase& row, std::ostream* os) { *os << row.name; }

// Each row runs with a dispatcher and a recorder of its own, so no counter, flag or stack entry
// passes from one document to the next.
class TraceTest : public testing::TestWithParam<TraceCase> {};

TEST_P(TraceTest, MatchesExpectedEvents) {
  const TraceCase& row = GetParam();
  // The dispatcher takes ownership of the recorder and destroys it with itself, so there is no
  // delete here, and the trace has to be read while the dispatcher is in scope.
  auto* recorder = new RecordingListener(row.options);
  VarselEventDispatcher<> dispatcher({recorder}, false);
  Parse(dispatcher, row.document);
  EXPECT_EQ(recorder->trace, row.expected);
  if (row.balanced) {
    EXPECT_EQ(CountersNotZero(dispatcher.GetContext()), "");
  }
  // The stack of generic depths is not part of the trace. An entry left behind by a generic
  // argument list would be noticed here and not in the string comparison.
  EXPECT_EQ(dispatcher.GetContext().depth, 0u);
  EXPECT_TRUE(dispatcher.GetContext().genericDepths.empty());
}

INSTANTIATE_TEST_SUITE_P(Documents, TraceTest, testing::ValuesIn(TraceCases()),
                         [](const testing::TestParamInfo<TraceCase>& info) {
                           // gtest builds the test name from this string and accepts only letters,
                           // digits and underscores in it. Row names must follow that and must
                           // differ from one another.
                           return std::string(info.param.name);
                         });

// --- the element table itself

TEST(VarselEventDispatcherTest, TablesHoldTheBuiltInElements) {
  VarselEventDispatcher<> dispatcher({}, false);
  // The close table is larger by two, 45 + 2 = 47: attributes and text tokens are reported by
  // close events alone. The loop shows that an element with an open action has a close action too,
  // and the checks after it pin down which two entries make the difference. An element added to
  // the built-in table changes both numbers.
  EXPECT_EQ(dispatcher.GetOpenHandlers().size(), 45u);
  EXPECT_EQ(dispatcher.GetCloseHandlers().size(), 47u);
  for (const auto& entry : dispatcher.GetOpenHandlers()) {
    SCOPED_TRACE(std::string(entry.first));
    EXPECT_EQ(dispatcher.GetCloseHandlers().count(entry.first), 1u);
  }
  EXPECT_EQ(dispatcher.GetOpenHandlers().count("xmlattribute"), 0u);
  EXPECT_EQ(dispatcher.GetOpenHandlers().count("tokenstring"), 0u);
  EXPECT_EQ(dispatcher.GetCloseHandlers().count("xmlattribute"), 1u);
  EXPECT_EQ(dispatcher.GetCloseHandlers().count("tokenstring"), 1u);

  // Every element the catalogue names has its actions.
  for (std::size_t i = 0; i < kParserStateCount; ++i) {
    const std::string_view element = ParserStateElement(static_cast<ParserState>(i));
    // Some states have no element of their own and give an empty name, so there is no table entry
    // to look for.
    if (element.empty()) continue;
    SCOPED_TRACE(std::string(element));
    EXPECT_EQ(dispatcher.GetCloseHandlers().count(element), 1u);
    if (element != "xmlattribute" && element != "tokenstring") {
      EXPECT_EQ(dispatcher.GetOpenHandlers().count(element), 1u);
    }
  }
}

// Opening a while marks the next block as its body, and the mark stays until a block takes it,
// wherever that block is.
TEST(VarselEventDispatcherTest, PendingBlockFlagReachesTheNextBlockAnywhere) {
  // A while without a block of its own: its pending flag is consumed by the
  // function body that follows, whose block then counts as a while block too.
  auto* recorder = new RecordingListener({{S::Block, S::While}, {S::WhileBlock, S::FunctionBlock}});
  VarselEventDispatcher<> dispatcher({recorder}, false);
  Parse(dispatcher,
        tessel::ExactUnit("<while>while <condition>(<expr><name>p</name></expr>)</condition>"
                          " <empty_stmt>;</empty_stmt></while>\n" +
                          kFunction));
  // The while closes without having had a block, so WhileBlock goes from 0 to 65535 in its 16-bit
  // counter. The function's block then adds 1, which brings it back to 0, while FunctionBlock
  // reads 1 for the same block. Both events of the block therefore show [0,1].
  EXPECT_EQ(recorder->trace, "+While[0,0] -While[65535,0] +Block[0,1] -Block[0,1]");
}

TEST(VarselEventDispatcherTest, ContextDuringElementEvents) {
  // elementName, the reader's element stack and the flags while events run.
  std::string seen;
  auto* recorder = new RecordingListener({{S::Type, S::Function, S::ArgumentList}});
  // The hook runs for the recorded events, closes included, so it filters for the opens of Type
  // and Function. Each entry lists the element name, the top of the stack, the stack size and the
  // two flags.
  recorder->after = [&seen](ParserState state, ElementState es, VarselEventContext& ctx) {
    if (es != ElementState::Open || (state != S::Type && state != S::Function)) return;
    seen += ctx.elementName + ":" + ctx.elementStack.back() + ":" +
            std::to_string(ctx.elementStack.size()) + ":" + (ctx.isPrevType ? "prev" : "-") + ":" +
            (ctx.isOperatorFunction ? "op" : "-") + " ";
  };
  VarselEventDispatcher<> dispatcher({recorder}, false);
  Parse(dispatcher,
        tessel::ExactUnit("<function type=\"operator\"><type><name>A</name></type> <name>operator "
                          "<name>=</name></name><parameter_list>()</parameter_list> "
                          "<block>{<block_content/>}</block></function>" +
                          kPrevType));
  // The stack counts the unit, so the function is entry 2 and its type entry 3. The operator flag
  // is set for the function's open event and already cleared when its type opens. In the second
  // statement the types are entry 4, below unit, decl_stmt and decl, and just the one with the
  // prev reference shows the flag.
  EXPECT_EQ(seen, "function:function:2:-:op type:type:3:-:- type:type:4:-:- type:type:4:prev:- ");
  EXPECT_FALSE(dispatcher.GetContext().isPrevType);
  EXPECT_FALSE(dispatcher.GetContext().isOperatorFunction);
}

// The three stored unit values change when a unit brings more than two attributes, and they change
// after its open event. A listener that reads them in a Unit open handler sees the values of an
// earlier unit, or empty strings at first.
TEST(VarselEventDispatcherTest, UnitAttributesNeedMoreThanTwo) {
  auto* recorder = new RecordingListener({{S::Unit}});
  std::string seenAtOpen;
  recorder->after = [&seenAtOpen](ParserState state, ElementState es, VarselEventContext& ctx) {
    if (state == S::Unit && es == ElementState::Open)
      seenAtOpen += "[" + ctx.unitAttributeValue0 + "|" + ctx.unitAttributeValue2 + "]";
  };
  VarselEventDispatcher<> dispatcher({recorder}, false);
  // The root has one attribute, the first unit three, the second two.
  Parse(dispatcher,
        "<unit xmlns=\"urn:tessel:src\" revision=\"1.0\">\n"
        "<unit revision=\"1.0\" language=\"C\" filename=\"a.c\"></unit>\n"
        "<unit revision=\"2.0\" language=\"C\"></unit>\n</unit>");
  // The values arrive after each unit's open event.
  EXPECT_EQ(seenAtOpen, "[|][|][1.0|a.c]");
  const VarselEventContext& ctx = dispatcher.GetContext();
  // The second unit has two attributes, one too few, so its revision 2.0 is not taken over and the
  // values of the first unit stand to the end of the document.
  EXPECT_EQ(ctx.unitAttributeValue0, "1.0");
  EXPECT_EQ(ctx.unitAttributeValue1, "C");
  EXPECT_EQ(ctx.unitAttributeValue2, "a.c");
}

// --- runs of text

TEST(VarselEventDispatcherTest, TokenEventSeesTheStackAsTheTextArrived) {
  // The pieces of a split run are reported from the next element callback;
  // the context still looks as it did when the text arrived.
  auto* recorder = new RecordingListener({{S::TokenString}});
  std::string seen;
  // Each entry is the token text, the top of the element stack, the element name and the depth,
  // read while the token is delivered.
  recorder->after = [&seen](ParserState state, ElementState, VarselEventContext& ctx) {
    if (state == S::TokenString)
      seen += ctx.tokenText + "@" + ctx.elementStack.back() + "/" + ctx.elementName + "/" +
              std::to_string(ctx.depth) + " ";
  };
  VarselEventDispatcher<> dispatcher({recorder}, false);
  Parse(dispatcher,
        tessel::ExactUnit("<expr><name>caf&#233;</name> &lt;&lt; <cpp:if>x&#233;</cpp:if>"
                          "</expr>"));
  // The first token is held back until the end of name arrives, yet it still sees name on top of
  // the stack and depth 2. The operator text follows the closed name: the stack is back at expr
  // with depth 1, while elementName still holds "name", because a close does not reset it.
  EXPECT_EQ(seen, "caf\xC3\xA9@name/name/2  << @expr/name/1 x\xC3\xA9@cpp:if/cpp:if/2 ");
  EXPECT_EQ(dispatcher.get_stack().size(), 0u);
}

// A parser may hand over a long run of text in several callbacks, and the pieces have to be joined
// into one token. The length must stay below kMaxTokenTextLength, since a longer run is reported
// in several tokens.
TEST(VarselEventDispatcherTest, LongRunIsOneToken) {
  const std::string identifier(4000, 'a');
  std::vector<std::string> tokens;
  auto* recorder = new RecordingListener({{S::TokenString}});
  recorder->after = [&tokens](ParserState state, ElementState, VarselEventContext& ctx) {
    if (state == S::TokenString) tokens.push_back(ctx.tokenText);
  };
  VarselEventDispatcher<> dispatcher({recorder}, false);
  Parse(dispatcher, tessel::ExactUnit("<name>" + identifier + "</name>"));
  EXPECT_EQ(tokens, std::vector<std::string>{identifier});
}

// A run of text is not collected without bound: past the limit it is reported in pieces, so a
// listener may get several token events in a row for one stretch of text.
TEST(VarselEventDispatcherTest, HugeRunIsReportedInBoundedPieces) {
  const std::size_t limit = VarselEventDispatcher<>::kMaxTokenTextLength;
  std::string text;
  // At least two and a half limits of markup, which shrinks when the entities are decoded. A line
  // with a four-digit number is 21 bytes here and 17 as text, so about 2.02 limits of text remain.
  // That is more than two pieces can hold and fits in three.
  for (std::size_t i = 0; text.size() < 2 * limit + limit / 2; ++i)
    text += "line " + std::to_string(i) + " &amp; more\n";
  std::string joined;
  std::size_t pieces = 0, longest = 0;
  auto* recorder = new RecordingListener({{S::TokenString}});
  recorder->after = [&](ParserState state, ElementState, VarselEventContext& ctx) {
    if (state != S::TokenString) return;
    ++pieces;
    longest = std::max(longest, ctx.tokenText.size());
    joined += ctx.tokenText;
  };
  VarselEventDispatcher<> dispatcher({recorder}, false);
  Parse(dispatcher, tessel::ExactUnit("<comment type=\"block\">" + text + "</comment>"));
  std::string expected = text;
  // Builds the text as the listener should see it. The search goes on behind the ampersand just
  // written, so decoded text is not decoded a second time.
  for (std::size_t at = expected.find("&amp;"); at != std::string::npos;
       at = expected.find("&amp;", at + 1))
    expected.replace(at, 5, "&");
  // Joining the pieces must give back the whole text, so no byte may be lost or repeated where one
  // piece ends and the next begins, even if an entity falls on that border.
  EXPECT_EQ(joined, expected);
  EXPECT_LE(longest, limit);
  EXPECT_EQ(pieces, 3u);
}

// --- line numbers

struct LineCase {
  const char* position;
  int expected;
};

TEST(VarselEventDispatcherTest, LineNumberFromPositionMarks) {
  // The values are read in C notation, where the prefix picks the base: 0x1A is 16 + 10 = 26, 010
  // is octal 8, and 12abc stops at the first character that is not a digit.
  const LineCase cases[] = {
      {"<pos:position pos:line=\"0x1A\" pos:column=\"1\"/>", 26},
      {"<pos:position pos:line=\"010\" pos:column=\"1\"/>", 8},
      {"<pos:position pos:line=\"12abc\" pos:column=\"1\"/>", 12},
      {"<pos:position pos:line=\"17\" pos:column=\"3\"/>", 17},
      {"<pos:position pos:line=\"abc\"/>", 0},
      // Without attributes the previous line stands.
      {"<pos:position pos:line=\"5\"/><pos:position/>", 5},
      // Only the qualified name pos:position counts.
      {"<position line=\"9\"/>", 0},
  };
  for (const LineCase& row : cases) {
    SCOPED_TRACE(row.position);
    // A new dispatcher for each row, because the line number persists until another position mark
    // replaces it and would leak into the next row.
    VarselEventDispatcher<> dispatcher({}, false);
    Parse(dispatcher, tessel::ExactUnit(row.position));
    EXPECT_EQ(dispatcher.GetContext().lineNumber, row.expected);
  }
}

TEST(VarselEventDispatcherTest, LineNumberIsKnownAtTheNextElement) {
  auto* recorder = new RecordingListener({{S::DeclStmt}});
  std::string lines;
  recorder->after = [&lines](ParserState state, ElementState, VarselEventContext& ctx) {
    if (state == S::DeclStmt) lines += std::to_string(ctx.lineNumber) + " ";
  };
  VarselEventDispatcher<> dispatcher({recorder}, false);
  Parse(dispatcher, tessel::ExactUnit("<decl_stmt>;</decl_stmt>\n<pos:position pos:line=\"2\" "
                                      "pos:column=\"1\"/><decl_stmt>;</decl_stmt>"));
  // Two statements with two recorded events each. The first has no mark ahead of it and reports 0
  // twice. The mark stands just before the second, so its open event already reports 2.
  EXPECT_EQ(lines, "0 0 2 2 ");
}

TEST(ParseLineNumberTest, CNotation) {
  EXPECT_EQ(ParseLineNumber("0x1A"), 26);
  EXPECT_EQ(ParseLineNumber("0X1a"), 26);
  EXPECT_EQ(ParseLineNumber("010"), 8);
  EXPECT_EQ(ParseLineNumber("12abc"), 12);
  // The leading 0 selects octal, and 9 is not an octal digit, so the number ends after the 0.
  EXPECT_EQ(ParseLineNumber("09"), 0);  // octal stops at 9
  EXPECT_EQ(ParseLineNumber(""), 0);
  EXPECT_EQ(ParseLineNumber("x"), 0);
  EXPECT_EQ(ParseLineNumber(nullptr), 0);
}

// Plain decimals take a shortcut; every value must still read as C notation.
TEST(ParseLineNumberTest, AgreesWithStrtoulOnEveryShape) {
  // The shapes that could mislead a shortcut for plain decimals: values on both sides of the int
  // and 32-bit limits, one too long for 64 bits, leading blanks and signs, trailing characters,
  // and a leading 0 that changes the base.
  for (const char* text :
       {"1",          "7",          "42",         "100",        "999999999",
        "1234567890", "2147483647", "2147483648", "4294967296", "99999999999999999999",
        "7 ",         " 7",         "+5",         "-1",         "3.5",
        "12abc",      "0",          "00",         "0x10",       "1e3"}) {
    SCOPED_TRACE(text);
    // The expectation is computed with the platform's own strtoul, so the width of unsigned long
    // does not matter. The twenty nines overflow there and give ULONG_MAX, which becomes -1 as an
    // int, the same result as for "-1".
    EXPECT_EQ(ParseLineNumber(text), static_cast<int>(std::strtoul(text, nullptr, 0)));
  }
}

// --- failure handling

TEST(VarselEventDispatcherTest, HandlerExceptionFailsTheParse) {
  // The recorder writes the event to its trace before it runs the hook, so the event whose handler
  // throws is still part of the trace.
  auto* recorder = new RecordingListener({{S::Name}});
  recorder->after = [](ParserState state, ElementState, VarselEventContext&) {
    if (state == S::Name) throw std::runtime_error("listener failed");
  };
  VarselEventDispatcher<> dispatcher({recorder}, false);
  // An exception from a listener ends the parse and reaches the caller as SAXError. The trace
  // stops at the first open event: neither the close of that name nor the second name is delivered
  // after the failure.
  EXPECT_THROW(Parse(dispatcher, tessel::ExactUnit("<name>x</name><name>y</name>")), SAXError);
  EXPECT_EQ(recorder->trace, "+Name");
}

}  // namespace
}  // namespace VarselEventDispatch::test
