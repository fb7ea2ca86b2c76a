// VarselEventDispatcherListenerOperationsTest.cpp - joining and leaving the list during a dispatch.
//
// Events are dispatched by hand; each probe writes "<name><sign><state>" to a
// shared log, so the order across listeners is visible, and may run an
// action (add, remove, ...) from inside its handler.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "dispatch/EventListener.hpp"
#include "dispatch/VarselEventContext.hpp"
#include "dispatch/VarselEventDispatcher.hpp"
#include "tests/support/RecordingListener.hpp"
#include "tests/support/ThrownText.hpp"

namespace VarselEventDispatch {
namespace {

using S = ParserState;
using E = ElementState;

class Probe : public EventListener {
 public:
  Probe(std::string name, std::string* log) : name(std::move(name)), log(log) {
    for (std::size_t i = 0; i < kParserStateCount; ++i) {
      const auto state = static_cast<ParserState>(i);
      openEventMap[state] = [this, state](VarselEventContext& ctx) { Handle('+', state, ctx); };
      closeEventMap[state] = [this, state](VarselEventContext& ctx) { Handle('-', state, ctx); };
    }
  }

  /// Runs inside the handler, after the event is logged; cleared after one run.
  std::function<void(VarselEventContext&)> once;

 private:
  void Handle(char sign, ParserState state, VarselEventContext& ctx) {
    *log += name + sign + std::string(ParserStateName(state)) + " ";
    if (once) {
      auto action = std::move(once);
      once = nullptr;
      action(ctx);
    }
  }

  std::string name;
  std::string* log;
};

class ListenerOperationsTest : public testing::Test {
 protected:
  std::string log;
  VarselEventDispatcher<> dispatcher{{}, false};
  Probe a{"a", &log}, b{"b", &log}, c{"c", &log}, late{"n", &log};

  void SetUp() override {
    dispatcher.AddListener(&a);
    dispatcher.AddListener(&b);
    dispatcher.AddListener(&c);
  }
  void Dispatch(ParserState state, ElementState es = E::Open) {
    dispatcher.DispatchEvent(state, es);
  }
  bool AllCleared() const {
    for (EventListener* l : dispatcher.GetListeners())
      if (l->IsDispatched()) return false;
    return true;
  }
};

TEST_F(ListenerOperationsTest, DeliversInListOrder) {
  Dispatch(S::Decl);
  Dispatch(S::Decl, E::Close);
  EXPECT_EQ(log, "a+Decl b+Decl c+Decl a-Decl b-Decl c-Decl ");
  EXPECT_TRUE(AllCleared());
  EXPECT_FALSE(dispatcher.IsDispatching());
  EXPECT_EQ(dispatcher.GetCurrentState(), S::Decl);
  EXPECT_EQ(dispatcher.GetCurrentElementState(), E::Close);
}

TEST_F(ListenerOperationsTest, AddListenerJoinsTheWalkUnderWay) {
  a.once = [&](VarselEventContext& ctx) { ctx.dispatcher->AddListener(&late); };
  Dispatch(S::Call);
  Dispatch(S::Name);
  EXPECT_EQ(log, "a+Call b+Call c+Call n+Call a+Name b+Name c+Name n+Name ");
}

TEST_F(ListenerOperationsTest, AddListenerNoDispatchWaitsForTheNextEvent) {
  a.once = [&](VarselEventContext& ctx) { ctx.dispatcher->AddListenerNoDispatch(&late); };
  Dispatch(S::Call);
  EXPECT_TRUE(AllCleared());
  Dispatch(S::Name);
  EXPECT_EQ(log, "a+Call b+Call c+Call a+Name b+Name c+Name n+Name ");
}

TEST_F(ListenerOperationsTest, AddListenerDispatchHandlesTheEventOnceAtOnce) {
  b.once = [&](VarselEventContext& ctx) {
    ctx.dispatcher->AddListenerDispatch(&late);
    log += "(added) ";
  };
  Dispatch(S::Call);
  Dispatch(S::Name);
  EXPECT_EQ(log, "a+Call b+Call n+Call (added) c+Call a+Name b+Name c+Name n+Name ");
}

TEST_F(ListenerOperationsTest, RemoveListenerDispatchDoesNotRepeatAHandledEvent) {
  c.once = [&](VarselEventContext& ctx) { ctx.dispatcher->RemoveListenerDispatch(&a); };
  Dispatch(S::Call);
  Dispatch(S::Name);
  EXPECT_EQ(log, "a+Call b+Call c+Call b+Name c+Name ");
}

TEST_F(ListenerOperationsTest, RemoveListenerDispatchLetsALaterListenerSeeTheEventFirst) {
  a.once = [&](VarselEventContext& ctx) {
    ctx.dispatcher->RemoveListenerDispatch(&c);
    log += "(removed) ";
  };
  Dispatch(S::Call, E::Close);
  EXPECT_EQ(log, "a-Call c-Call (removed) b-Call ");
  EXPECT_EQ(dispatcher.GetListeners().size(), 2u);
}

TEST_F(ListenerOperationsTest, RemovingTheVisitedListenerContinuesWithTheNext) {
  b.once = [&](VarselEventContext& ctx) { ctx.dispatcher->RemoveListener(&b); };
  Dispatch(S::Call);
  Dispatch(S::Name);
  EXPECT_EQ(log, "a+Call b+Call c+Call a+Name c+Name ");
}

TEST_F(ListenerOperationsTest, RemovingTheNextListenerSkipsIt) {
  a.once = [&](VarselEventContext& ctx) { ctx.dispatcher->RemoveListener(&b); };
  Dispatch(S::Call);
  EXPECT_EQ(log, "a+Call c+Call ");
}

TEST_F(ListenerOperationsTest, RemovingTheVisitedAndTheNextListener) {
  b.once = [&](VarselEventContext& ctx) {
    ctx.dispatcher->RemoveListener(&b);
    ctx.dispatcher->RemoveListener(&c);
    ctx.dispatcher->AddListener(&late);
  };
  Dispatch(S::Call);
  EXPECT_EQ(log, "a+Call b+Call n+Call ");
}

TEST_F(ListenerOperationsTest, RemovingEveryListenerEndsTheWalk) {
  a.once = [&](VarselEventContext& ctx) {
    ctx.dispatcher->RemoveListener(&c);
    ctx.dispatcher->RemoveListener(&a);
    ctx.dispatcher->RemoveListener(&b);
  };
  Dispatch(S::Call);
  EXPECT_EQ(log, "a+Call ");
  EXPECT_TRUE(dispatcher.GetListeners().empty());
}

TEST_F(ListenerOperationsTest, RemovedAndReaddedInOneHandlerIsNotVisitedTwice) {
  a.once = [&](VarselEventContext& ctx) {
    ctx.dispatcher->RemoveListener(&a);
    ctx.dispatcher->AddListener(&a);
  };
  Dispatch(S::Call);
  Dispatch(S::Name);
  EXPECT_EQ(log, "a+Call b+Call c+Call b+Name c+Name a+Name ");
}

TEST_F(ListenerOperationsTest, ListenerRemovedWhileMarkedIgnoresItsFirstEventBack) {
  // c leaves while marked (it has handled the event), so its flag is not
  // cleared at the end of that dispatch; back in the list it ignores one
  // event, and that dispatch clears it.
  c.once = [&](VarselEventContext& ctx) { ctx.dispatcher->RemoveListener(&c); };
  Dispatch(S::Call);
  EXPECT_TRUE(c.IsDispatched());
  dispatcher.AddListener(&c);
  Dispatch(S::Name);
  EXPECT_FALSE(c.IsDispatched());
  Dispatch(S::Expr);
  EXPECT_EQ(log, "a+Call b+Call c+Call a+Name b+Name a+Expr b+Expr c+Expr ");
}

TEST_F(ListenerOperationsTest, NoDispatchRemovalAlsoLeavesTheListenerMarked) {
  a.once = [&](VarselEventContext& ctx) { ctx.dispatcher->RemoveListenerNoDispatch(&c); };
  Dispatch(S::Call);
  EXPECT_TRUE(c.IsDispatched());
  // Re-added with the dispatching variant during a later event: the offer
  // finds it still marked, so it misses that event too.
  a.once = [&](VarselEventContext& ctx) { ctx.dispatcher->AddListenerDispatch(&c); };
  Dispatch(S::Name);
  Dispatch(S::Expr);
  EXPECT_EQ(log, "a+Call b+Call a+Name b+Name a+Expr b+Expr c+Expr ");
}

TEST_F(ListenerOperationsTest, ListenerRemovedUnmarkedSeesItsFirstEventBack) {
  dispatcher.RemoveListener(&c);
  Dispatch(S::Call);
  dispatcher.AddListener(&c);
  Dispatch(S::Name);
  EXPECT_EQ(log, "a+Call b+Call a+Name b+Name c+Name ");
}

TEST_F(ListenerOperationsTest, OutsideADispatchTheVariantsOnlyAddAndRemove) {
  dispatcher.AddListenerDispatch(&late);
  dispatcher.RemoveListenerDispatch(&a);
  dispatcher.RemoveListenerNoDispatch(&b);
  EXPECT_EQ(log, "");
  EXPECT_FALSE(b.IsDispatched());
  dispatcher.AddListenerNoDispatch(&b);
  EXPECT_FALSE(b.IsDispatched());
  Dispatch(S::Call);
  EXPECT_EQ(log, "c+Call n+Call b+Call ");
}

TEST_F(ListenerOperationsTest, RemoveAbsentOrDuplicate) {
  dispatcher.RemoveListener(&late);  // absent: no effect
  dispatcher.AddListener(&a);        // a twice: handled once per event
  Dispatch(S::Call);
  EXPECT_EQ(log, "a+Call b+Call c+Call ");
  dispatcher.RemoveListener(&a);  // removes the first entry only
  log.clear();
  Dispatch(S::Call);
  EXPECT_EQ(log, "b+Call c+Call a+Call ");
}

TEST_F(ListenerOperationsTest, ThrowingHandlerEndsTheDispatch) {
  b.once = [](VarselEventContext&) { throw std::runtime_error("handler failed"); };
  EXPECT_EQ(test_support::ThrownText<std::runtime_error>([&] { Dispatch(S::Call); }),
            "handler failed");
  EXPECT_FALSE(dispatcher.IsDispatching());
  EXPECT_TRUE(AllCleared());
  Dispatch(S::Name);
  EXPECT_EQ(log, "a+Call b+Call a+Name b+Name c+Name ");
}

TEST_F(ListenerOperationsTest, ContextPointsToTheDispatcher) {
  EXPECT_EQ(dispatcher.GetContext().dispatcher, static_cast<EventDispatcher*>(&dispatcher));
  EXPECT_EQ(&dispatcher.GetContext().elementStack, &dispatcher.get_stack());
}

// --- the parent/child pattern of the policies, over a real document

/// Attaches `child` on every DeclStmt open and detaches it on the close,
/// both with the dispatching variants.
class Parent : public EventListener {
 public:
  explicit Parent(EventListener* child) {
    openEventMap[S::DeclStmt] = [child](VarselEventContext& ctx) {
      ctx.dispatcher->AddListenerDispatch(child);
    };
    closeEventMap[S::DeclStmt] = [child](VarselEventContext& ctx) {
      ctx.dispatcher->RemoveListenerDispatch(child);
    };
  }
};

TEST(HandOverTest, ChildDetachedWhileMarkedMissesTheOpenThatReattachesIt) {
  std::string log;
  Probe child("c", &log);
  VarselEventDispatcher<> dispatcher({new Parent(&child)}, false);
  test::Parse(dispatcher, tessel::ExactUnit("<decl_stmt><decl><name>x</name></decl>;</decl_stmt>\n"
                                            "<decl_stmt><decl><name>y</name></decl>;</decl_stmt>"));
  // The first statement is seen whole, exactly once per event. The child
  // leaves during its own close event, still marked, so the open event that
  // attaches it again is ignored; the rest of the statement is seen.
  EXPECT_EQ(log,
            "c+DeclStmt c+Decl c+Name c-TokenString c-Name c-Decl c-TokenString c-DeclStmt "
            "c+Decl c+Name c-TokenString c-Name c-Decl c-TokenString c-DeclStmt ");
  EXPECT_EQ(dispatcher.GetListeners().size(), 1u);
}

}  // namespace
}  // namespace VarselEventDispatch
