// StartOrderTest.cpp - the order a parallel conversion starts its files in.
//
// Each case is a list of job sizes, a window and a script: ask for the next
// job (and what it must be, or that nothing may start yet), or report that
// the first jobs have been handed on. The cases cover largest-first starts,
// the bound on results started but not handed on, the first-file fallback
// that keeps a run from stalling, and the end of the run.
#include "frontend/StartOrder.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace VantorFrontend {
namespace {

constexpr long kNothing = -1;      // Next() gives nothing
constexpr long kDelivered = 1000;  // kDelivered + k: the first k jobs are handed on

TEST(StartOrderTest, StartsTheLargestFirstWithinTheBounds) {
  struct Case {
    const char* label;
    std::vector<std::uintmax_t> sizes;
    std::size_t window;
    std::vector<long> script;  // expected Next() results, or kDelivered + k
  };
  const Case cases[] = {
      {"largest first, ties in the order given", {1, 5, 3, 5, 9}, 10, {4, 1, 3, 2, 0, kNothing}},
      {"the bound holds the rest back, the first unstarted file still starts",
       {1, 5, 3, 9},
       2,
       {3, 1, 0, kNothing, kDelivered + 1, 2, kNothing, kDelivered + 4, kNothing}},
      {"past the bound, only files near the next one to hand on start",
       {1, 1, 1, 9, 8, 7},
       2,
       {3, 4, 0, 1, kNothing, kDelivered + 2, 2, kNothing, kDelivered + 3, kNothing, kDelivered + 4,
        5, kNothing}},
      {"a window of one still runs every job",
       {2, 1, 3},
       1,
       {2, 0, kNothing, kDelivered + 1, 1, kNothing}},
      {"no jobs", {}, 4, {kNothing}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartOrder order(c.sizes, c.window);
    for (std::size_t step = 0; step < c.script.size(); ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const long expected = c.script[step];
      if (expected >= kDelivered) {
        order.Delivered(static_cast<std::size_t>(expected - kDelivered));
        continue;
      }
      const std::optional<std::size_t> next = order.Next();
      if (expected == kNothing)
        EXPECT_FALSE(next) << *next;
      else
        EXPECT_EQ(next, std::optional<std::size_t>(static_cast<std::size_t>(expected)));
    }
  }
}

// Whatever the sizes, a run that hands on each job once it and all before it are
// done starts every job, never holds more than twice the window, and never stalls.
TEST(StartOrderTest, EveryRunFinishes) {
  const std::vector<std::uintmax_t> sizes{3, 9, 1, 1, 7, 2, 8, 8, 1, 5, 4, 6};
  for (std::size_t window : {1u, 2u, 3u, 5u, 20u}) {
    SCOPED_TRACE(window);
    StartOrder order(sizes, window);
    std::vector<bool> done(sizes.size(), false);
    std::size_t delivered = 0;
    std::size_t started = 0;
    while (delivered < sizes.size()) {
      // Start what may start (one thread per job: the bounds are all that limit it),
      // finish it at once, then hand on what can be handed on.
      while (const std::optional<std::size_t> next = order.Next()) {
        ASSERT_LT(*next, sizes.size());
        ASSERT_FALSE(done[*next]);
        done[*next] = true;
        ++started;
        EXPECT_LE(started - delivered, 2 * window);
      }
      const std::size_t before = delivered;
      while (delivered < sizes.size() && done[delivered]) ++delivered;
      ASSERT_GT(delivered, before) << "stalled after " << delivered << " handed on";
      order.Delivered(delivered);
    }
    EXPECT_TRUE(order.AllStarted());
  }
}

}  // namespace
}  // namespace VantorFrontend
