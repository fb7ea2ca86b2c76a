// VarselEventDispatcherOwnershipTest.cpp - which listeners a dispatcher destroys.
//
// Run under the sanitizer build as well: a listener destroyed twice or never
// shows up there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/EventListener.hpp"
#include "dispatch/VarselEventDispatcher.hpp"

namespace VarselEventDispatch {
namespace {

/// Writes its name to a log when destroyed.
class Tracked : public EventListener {
 public:
  Tracked(std::string name, std::vector<std::string>* destroyed)
      : name(std::move(name)), destroyed(destroyed) {}
  ~Tracked() override { destroyed->push_back(name); }

 private:
  std::string name;
  std::vector<std::string>* destroyed;
};

/// A listener whose own parts must be released too: destroyed through the
/// EventListener base, its destructor still has to run completely.
class WithChild : public Tracked {
 public:
  WithChild(std::vector<std::string>* destroyed)
      : Tracked("parent", destroyed), child(new Tracked("child", destroyed)) {}
  ~WithChild() override { delete child; }

 private:
  Tracked* child;
};

TEST(OwnershipTest, DestroysExactlyTheConstructorListeners) {
  std::vector<std::string> destroyed;
  Tracked borrowed("borrowed", &destroyed);
  {
    VarselEventDispatcher<> dispatcher(
        {new Tracked("one", &destroyed), new Tracked("two", &destroyed)}, false);
    EXPECT_EQ(dispatcher.GetOwnedListenerCount(), 2u);
    dispatcher.AddListener(&borrowed);
    dispatcher.DispatchEvent(ParserState::Decl, ElementState::Open);
  }
  EXPECT_EQ(destroyed, (std::vector<std::string>{"one", "two"}));
}

TEST(OwnershipTest, DestroysListenersAsCompleteObjects) {
  std::vector<std::string> destroyed;
  { VarselEventDispatcher<> dispatcher({new WithChild(&destroyed)}, false); }
  EXPECT_EQ(destroyed, (std::vector<std::string>{"child", "parent"}));
}

TEST(OwnershipTest, NullEntriesAreSkipped) {
  std::vector<std::string> destroyed;
  {
    VarselEventDispatcher<> dispatcher({nullptr, new Tracked("one", &destroyed)}, false);
    dispatcher.DispatchEvent(ParserState::Decl, ElementState::Open);
    dispatcher.AddListenerDispatch(nullptr);
  }
  EXPECT_EQ(destroyed, (std::vector<std::string>{"one"}));
}

TEST(OwnershipTest, NoListenersNothingDestroyed) {
  VarselEventDispatcher<> dispatcher({}, true);
  EXPECT_EQ(dispatcher.GetOwnedListenerCount(), 0u);
  EXPECT_NE(dispatcher.GetContext().writer, nullptr);
}

}  // namespace
}  // namespace VarselEventDispatch
