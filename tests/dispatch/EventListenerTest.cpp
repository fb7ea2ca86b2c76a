// EventListenerTest.cpp - default handlers and the exactly-once flag.
#include "dispatch/EventListener.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dispatch/EventDispatcher.hpp"
#include "dispatch/VarselEventContext.hpp"
#include "tests/support/ThrownText.hpp"

namespace VarselEventDispatch {
namespace {

using S = ParserState;

/// A listener that counts its open DeclStmt handler runs and has no close
/// handler for DeclStmt.
class DeclStmtListener : public EventListener {
 public:
  // The stored handler captures this, so it may only run while this object is alive and has not
  // moved; each test keeps its listener as one local for that reason.
  DeclStmtListener() {
    openEventMap[S::DeclStmt] = [this](VarselEventContext&) { ++opens; };
    closeEventMap.erase(S::DeclStmt);
  }
  int opens = 0;
};

// stack is declared before ctx because members are built in declaration order and the context is
// constructed from it.
class EventListenerTest : public testing::Test {
 protected:
  std::vector<std::string> stack;
  VarselEventContext ctx{nullptr, stack};
};

TEST_F(EventListenerTest, DefaultsCover44OpenAnd45CloseStates) {
  EventListener listener;
  // The catalogue has 61 states. The 16 listed below have no default, which leaves 45 close
  // handlers; TokenString has a close default but no open one, which leaves 44 open handlers.
  EXPECT_EQ(listener.GetOpenEventMap().size(), 44u);
  EXPECT_EQ(listener.GetCloseEventMap().size(), 45u);

  const std::vector<S> withoutDefaults = {
      S::Reserved7, S::Reserved10,  S::Reserved11, S::Reserved37,    S::Reserved41, S::TypePrev,
      S::SuperList, S::Super,       S::ClassBlock, S::FunctionBlock, S::IfBlock,    S::WhileBlock,
      S::ForBlock,  S::UserDefined, S::Unit,       S::XmlAttribute};
  for (S state : withoutDefaults) {
    SCOPED_TRACE(std::string(ParserStateName(state)));
    EXPECT_EQ(listener.GetOpenEventMap().count(state), 0u);
    EXPECT_EQ(listener.GetCloseEventMap().count(state), 0u);
  }
  EXPECT_EQ(listener.GetOpenEventMap().count(S::TokenString), 0u);
  EXPECT_EQ(listener.GetCloseEventMap().count(S::TokenString), 1u);
  EXPECT_EQ(listener.GetOpenEventMap().count(S::RootUnit), 1u);
  EXPECT_EQ(listener.GetOpenEventMap().count(S::GenericArgumentList), 1u);

  // The defaults do nothing but mark the listener.
  for (const auto& entry : listener.GetOpenEventMap()) {
    // Clears the mark left by the previous round. Without this the event would be skipped, and the
    // check below would pass on the old mark.
    listener.SetDispatched(false);
    listener.HandleEvent(entry.first, ElementState::Open, ctx);
    EXPECT_TRUE(listener.IsDispatched());
  }
}

TEST_F(EventListenerTest, HandlesAnEventOnceUntilCleared) {
  DeclStmtListener listener;
  listener.HandleEvent(S::DeclStmt, ElementState::Open, ctx);
  // The first call set the mark, so this one returns without running the handler and opens stays
  // at 1.
  listener.HandleEvent(S::DeclStmt, ElementState::Open, ctx);
  EXPECT_EQ(listener.opens, 1);
  listener.SetDispatched(false);
  listener.HandleEvent(S::DeclStmt, ElementState::Open, ctx);
  EXPECT_EQ(listener.opens, 2);
}

TEST_F(EventListenerTest, MarkingSkipsTheNextEvent) {
  DeclStmtListener listener;
  listener.SetDispatched(true);
  listener.HandleEvent(S::DeclStmt, ElementState::Open, ctx);
  EXPECT_EQ(listener.opens, 0);

  listener.SetDispatched(false);
  // The overload without arguments runs no handler but still sets the mark, so the DeclStmt event
  // after it is skipped and opens stays 0.
  listener.HandleEvent();
  EXPECT_TRUE(listener.IsDispatched());
  listener.HandleEvent(S::DeclStmt, ElementState::Open, ctx);
  EXPECT_EQ(listener.opens, 0);
}

TEST_F(EventListenerTest, MissingHandlerStillMarks) {
  DeclStmtListener listener;
  // The constructor erased this close entry, so the lookup finds nothing to run, yet the event
  // still counts as handled.
  listener.HandleEvent(S::DeclStmt, ElementState::Close, ctx);
  EXPECT_TRUE(listener.IsDispatched());
  EXPECT_EQ(listener.opens, 0);
  listener.SetDispatched(false);
  listener.HandleEvent(S::Unit, ElementState::Open, ctx);  // no entry at all
  EXPECT_TRUE(listener.IsDispatched());
}

TEST_F(EventListenerTest, BadElementStateThrowsAfterMarking) {
  DeclStmtListener listener;
  // Open is 0 and Close is 1, so 2 matches neither map. The mark is set before the throw, which is
  // why it can be seen once the exception has been caught.
  EXPECT_EQ(test_support::ThrownText<std::runtime_error>(
                [&] { listener.HandleEvent(S::DeclStmt, static_cast<ElementState>(2), ctx); }),
            "Something went terribly, terribly wrong");
  EXPECT_TRUE(listener.IsDispatched());
  EXPECT_EQ(listener.opens, 0);
}

TEST_F(EventListenerTest, NopEventsReplaceHandlers) {
  DeclStmtListener listener;
  listener.NopOpenEvents({S::DeclStmt});
  // Neither state has a close entry at this point: DeclStmt's was erased in the constructor and
  // Unit has no default. Both names therefore add an entry, taking the map from 44 to 46.
  listener.NopCloseEvents({S::DeclStmt, S::Unit});
  listener.HandleEvent(S::DeclStmt, ElementState::Open, ctx);
  EXPECT_EQ(listener.opens, 0);
  EXPECT_EQ(listener.GetCloseEventMap().count(S::Unit), 1u);
  EXPECT_EQ(listener.GetCloseEventMap().size(), 46u);  // 45 - DeclStmt + DeclStmt + Unit
}

}  // namespace
}  // namespace VarselEventDispatch
