// VarselEventDispatcherUserEventsTest.cpp - AddEvent and RemoveEvent on the element table.
#include <gtest/gtest.h>

#include <string>

#include "dispatch/VarselEventDispatcher.hpp"
#include "tests/support/RecordingListener.hpp"

namespace VarselEventDispatch::test {
namespace {

using S = ParserState;

// Changes the dispatcher's element table through AddEvent and RemoveEvent, parses a small document
// and compares the listener's trace with the expected events. In a trace, + is an open event and -
// a close event; the brackets hold the counts of the states in the listener's second list, here
// UserDefined then Block. A name added without an entry of its own raises UserDefined, and a
// removed one raises nothing. The last two tests change the table from a listener while the parse
// is running.
const std::string kNamespace =
    "<namespace>namespace <name>n</name> <block>{<block_content>\n  <namespace>namespace "
    "<name>m</name> <block>{<block_content/>}</block></namespace>\n</block_content>}</block>"
    "</namespace>";

class UserEventsTest : public testing::Test {
 protected:
  UserEventsTest() : recorder(new RecordingListener({{}, {S::UserDefined, S::Block}})) {}
  std::string Run(const std::string& body) {
    Parse(dispatcher, tessel::ExactUnit(body));
    return recorder->trace;
  }
  // Must stay declared before dispatcher: members are initialised in declaration order, and
  // dispatcher's initialiser reads this pointer.
  RecordingListener* recorder;
  VarselEventDispatcher<> dispatcher{{recorder}, false};
};

// Nesting shows when the count moves: it rises before the listener hears an open and falls after
// it hears a close, so the inner close still reads [2,1] and the final count is 0.
TEST_F(UserEventsTest, NewNameRaisesUserDefined) {
  dispatcher.AddEvent("namespace");
  EXPECT_EQ(Run(kNamespace),
            "+UserDefined<namespace>[1,0] +Name[1,0] -Name[1,0] +Block[1,1] "
            "+UserDefined<namespace>[2,1] +Name[2,1] -Name[2,1] +Block[2,2] -Block[2,2] "
            "-UserDefined<namespace>[2,1] -Block[1,1] -UserDefined<namespace>[1,0]");
  EXPECT_EQ(dispatcher.GetContext().stateCounts[S::UserDefined], 0u);
  // The unchanged table has 45 open and 47 close entries; one new name adds one to each.
  EXPECT_EQ(dispatcher.GetOpenHandlers().size(), 46u);
  EXPECT_EQ(dispatcher.GetCloseHandlers().size(), 48u);
}

// Lookup goes by local name, so cpp:define matches define. User-defined names share one count,
// which is why directive inside define reads [2,0]. cpp:value has no entry and stays silent.
TEST_F(UserEventsTest, RegisteredNameNotQualifiedNameIsReported) {
  dispatcher.AddEvents({"define", "directive"});
  EXPECT_EQ(Run("<cpp:define>#<cpp:directive>define</cpp:directive> <cpp:macro><name>N</name>"
                "</cpp:macro> <cpp:value>10</cpp:value></cpp:define>"),
            "+UserDefined<define>[1,0] +UserDefined<directive>[2,0] -UserDefined<directive>[2,0] "
            "+Macro[1,0] +Name[1,0] -Name[1,0] -Macro[1,0] -UserDefined<define>[1,0]");
}

TEST_F(UserEventsTest, ExistingEntriesAreKept) {
  dispatcher.AddEvent("decl");
  dispatcher.AddEvent("xmlattribute");  // gains an open entry only
  EXPECT_EQ(dispatcher.GetOpenHandlers().size(), 46u);
  EXPECT_EQ(dispatcher.GetCloseHandlers().size(), 47u);
  EXPECT_EQ(Run("<decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>;"
                "</decl_stmt>"),
            "+DeclStmt[0,0] +Decl[0,0] +Type[0,0] +Name[0,0] -Name[0,0] -Type[0,0] +Name[0,0] "
            "-Name[0,0] -Decl[0,0] -DeclStmt[0,0]");
}

TEST_F(UserEventsTest, RemovedBlockIsSilent) {
  dispatcher.RemoveEvent("block");
  dispatcher.RemoveEvent("no_such_element");  // absent: no error
  EXPECT_EQ(Run(kNamespace), "+Name[0,0] -Name[0,0] +Name[0,0] -Name[0,0]");
  EXPECT_EQ(dispatcher.GetOpenHandlers().count("block"), 0u);
  EXPECT_EQ(dispatcher.GetCloseHandlers().count("block"), 0u);
}

// Adding a removed built-in name does not bring back its old state: block now counts under
// UserDefined, giving [1,0] rather than [0,1].
TEST_F(UserEventsTest, RemovedThenAddedBecomesUserDefined) {
  dispatcher.RemoveEvents({"block", "name"});
  dispatcher.AddEvent("block");
  EXPECT_EQ(Run("<namespace>namespace <name>n</name> <block>{<block_content/>}</block>"
                "</namespace>"),
            "+UserDefined<block>[1,0] -UserDefined<block>[1,0]");
}

TEST_F(UserEventsTest, RemovedPseudoElementsAreSilent) {
  auto* everything = new RecordingListener({{S::XmlAttribute, S::TokenString, S::Literal}});
  VarselEventDispatcher<> quiet({everything}, false);
  quiet.RemoveEvents({"xmlattribute", "tokenstring"});
  Parse(quiet, tessel::ExactUnit("<expr><literal type=\"number\">3</literal></expr>"));
  EXPECT_EQ(everything->trace, "+Literal -Literal");
  EXPECT_EQ(quiet.GetContext().tokenText, "3");  // the context still follows the text
}

TEST_F(UserEventsTest, PseudoElementsFollowTableChangesDuringTheParse) {
  // The pseudo-elements' entries are looked up for every attribute and run of
  // text; a change of the table in the middle of a parse takes effect at once.
  auto* everything =
      new RecordingListener({{S::XmlAttribute, S::TokenString, S::UserDefined, S::Literal}});
  VarselEventDispatcher<> changing({everything}, false);
  everything->after = [&changing](ParserState state, ElementState, VarselEventContext& ctx) {
    if (state == S::Literal && ctx.tokenText == "1")
      changing.RemoveEvents({"xmlattribute", "tokenstring"});
    // The text reads 2 here although tokenstring has no entry at that moment, so this condition
    // relies on the context being updated without one. The names come back as UserDefined and
    // report closes only, even though AddEvent gives xmlattribute an open entry too.
    if (state == S::Literal && ctx.tokenText == "2")
      changing.AddEvents({"xmlattribute", "tokenstring"});
  };
  Parse(changing, tessel::ExactUnit("<literal type=\"a\">1</literal><literal type=\"b\">2</literal>"
                                    "<literal type=\"c\">3</literal>"));
  EXPECT_EQ(everything->trace,
            "+Literal -XmlAttribute(type=a) -TokenString\"1\" -Literal +Literal -Literal "
            "+Literal -UserDefined<xmlattribute> -UserDefined<tokenstring> -Literal");
}

TEST_F(UserEventsTest, AnActionMayRemoveItsOwnEntry) {
  // A handler of the block's open event removes "block" while that very
  // entry runs; the rest of the open action completes, the close is silent.
  auto* remover = new RecordingListener({{S::Block}, {S::Block}});
  VarselEventDispatcher<> own({remover}, false);
  remover->after = [&own](ParserState state, ElementState, VarselEventContext&) {
    if (state == S::Block) {
      own.RemoveEvent("block");
      // name already has an entry, so the add keeps it and the remove erases it, a further table
      // change while block's open entry is still running.
      own.AddEvent("name");
      own.RemoveEvent("name");
    }
  };
  Parse(own, tessel::ExactUnit("<namespace>namespace <name>n</name> <block>{<block_content/>}"
                               "</block></namespace>"));
  EXPECT_EQ(remover->trace, "+Block[1]");
  // The close entry is what lowers the count, so with it gone the count stays at 1 after the
  // parse.
  EXPECT_EQ(own.GetContext().stateCounts[S::Block], 1u);
}

}  // namespace
}  // namespace VarselEventDispatch::test
