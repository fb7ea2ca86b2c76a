// PolicyDispatcherTest.cpp - the hand-over between policies.
#include "dispatch/PolicyDispatcher.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dispatch/EventListener.hpp"
#include "dispatch/PolicyListener.hpp"
#include "dispatch/VarselEventContext.hpp"

namespace VarselEventDispatch {
namespace {

/// A minimal policy in the shape every policy has: the three bases in order,
/// a nested record with clear, Notify and DataInner.
class WordPolicy : public EventListener, public PolicyDispatcher, public PolicyListener {
 public:
  struct WordData {
    std::string word;
    void clear() { word.clear(); }
  };

  WordPolicy(std::initializer_list<PolicyListener*> listeners) : PolicyDispatcher(listeners) {}

  // The order matters: listeners fetch the data while NotifyAll runs, so it must be filled before
  // the call and cleared only afterwards. Clearing keeps one word from leaking into the next
  // round.
  void Finish(const std::string& word, const VarselEventContext& ctx) {
    data.word = word;
    NotifyAll(ctx);
    data.clear();
  }

  void Notify(const PolicyDispatcher* policy, const VarselEventContext&) override {
    // Data hands over a heap copy that the receiver owns, so it goes straight into a unique_ptr
    // and is freed when Notify returns.
    std::unique_ptr<WordData> copy(policy->Data<WordData>());
    received.push_back(copy->word);
  }

  // The void pointer carries no type, so a reader must ask Data for exactly WordData; any other
  // type would misread the object and delete it wrongly.
  void* DataInner() const override { return new WordData(data); }

  WordData data;
  std::vector<std::string> received;
};

class PolicyDispatcherTest : public testing::Test {
 protected:
  std::vector<std::string> stack;
  VarselEventContext ctx{nullptr, stack};
};

TEST_F(PolicyDispatcherTest, ChildNotifiesTheParentItWasGiven) {
  // parent is declared first so that it outlives child, which holds a plain pointer to it.
  WordPolicy parent({});
  WordPolicy child({&parent});
  child.Finish("x", ctx);
  child.Finish("y", ctx);
  // Both words survive although child cleared its data after each round, because parent stored
  // them from its own copies.
  EXPECT_EQ(parent.received, (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(child.data.word.empty());
}

TEST_F(PolicyDispatcherTest, NoListenersNothingHappens) {
  WordPolicy lone({});
  lone.Finish("x", ctx);
  EXPECT_TRUE(lone.received.empty());
}

// Two registrations give two calls for "a". Removing one leaves a single call for "b", making 3 in
// total, and after the second removal "c" adds none.
TEST_F(PolicyDispatcherTest, DuplicatesAreNotifiedTwiceAndRemovedOneAtATime) {
  WordPolicy parent({});
  WordPolicy child({});
  child.AddListener(&parent);
  child.AddListener(&parent);
  child.Finish("a", ctx);
  EXPECT_EQ(parent.received.size(), 2u);

  child.RemoveListener(&parent);
  child.Finish("b", ctx);
  EXPECT_EQ(parent.received.size(), 3u);

  child.RemoveListener(&parent);
  child.RemoveListener(&parent);  // absent: no effect
  child.Finish("c", ctx);
  EXPECT_EQ(parent.received.size(), 3u);
}

TEST_F(PolicyDispatcherTest, NotifiesInOrder) {
  std::vector<std::string> order;
  // Both probes append to one shared vector through a pointer, so its contents show the sequence
  // of calls across listeners. Inside the struct, order is that pointer and not the local vector.
  struct Probe : PolicyListener {
    std::vector<std::string>* order;
    const char* name;
    Probe(std::vector<std::string>* o, const char* n) : order(o), name(n) {}
    void Notify(const PolicyDispatcher*, const VarselEventContext&) override {
      order->push_back(name);
    }
  } a(&order, "a"), b(&order, "b");
  WordPolicy child({&a, &b});
  child.Finish("w", ctx);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
}

TEST_F(PolicyDispatcherTest, DataReturnsAFreshCopyEachTime) {
  WordPolicy policy({});
  policy.data.word = "same";
  std::unique_ptr<WordPolicy::WordData> one(policy.Data<WordPolicy::WordData>());
  std::unique_ptr<WordPolicy::WordData> two(policy.Data<WordPolicy::WordData>());
  EXPECT_NE(one.get(), two.get());
  EXPECT_EQ(one->word, two->word);
  // Changing one copy must not reach the policy's own record, or one listener could alter what the
  // next one reads.
  one->word = "changed";
  EXPECT_EQ(policy.data.word, "same");
}

}  // namespace
}  // namespace VarselEventDispatch
