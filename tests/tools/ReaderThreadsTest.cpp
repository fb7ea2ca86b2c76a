// ReaderThreadsTest.cpp - the thread count vantor hands its reader, and the reader's one clamp.
//
// vantor's -j (or the cores) reaches the reader as it is; the reader alone
// turns a count below 1 into one thread, for every caller of its C API and
// of its facade. A fresh context reads with one thread.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "frontend/ThreadCount.hpp"
#include "reader/VarselController.hpp"
#include "reader/varsel_controller.h"
#include "tools/ReaderThreads.hpp"

namespace {

const std::string kDocument = "<unit xmlns=\"urn:tessel:src\"/>";

TEST(ReaderThreadsTest, AFreshContextReadsWithOneThread) {
  VarselController controller(kDocument);
  EXPECT_EQ(controller.getThreads(), 1);
  EXPECT_EQ(varsel_threads(controller.getContext()), 1);
}

TEST(ReaderThreadsTest, CountsBelowOneCountAsOne) {
  VarselController controller(kDocument);
  for (int threads : {0, -1, -7, INT_MIN}) {
    controller.setThreads(4);
    controller.setThreads(threads);
    EXPECT_EQ(controller.getThreads(), 1) << threads;
    varsel_set_threads(controller.getContext(), 4);
    varsel_set_threads(controller.getContext(), threads);
    EXPECT_EQ(varsel_threads(controller.getContext()), 1) << threads;
  }
  for (int threads : {1, 2, 15, INT_MAX}) {
    controller.setThreads(threads);
    EXPECT_EQ(controller.getThreads(), threads);
  }
  varsel_set_threads(nullptr, 3);  // does nothing
}

TEST(ReaderThreadsTest, TheCommandLinesCountGoesOnAsItIs) {
  EXPECT_EQ(VantorDriver::ReaderThreads(0), VantorFrontend::DefaultThreadCount());
  EXPECT_GE(VantorFrontend::DefaultThreadCount(), 1u);
  EXPECT_EQ(VantorDriver::ReaderThreads(3), 3u);
  auto reading = [](unsigned threads) {
    return VantorDriver::ReadingWith(
               std::unique_ptr<VarselController>(new VarselController(kDocument)), threads)
        ->getThreads();
  };
  EXPECT_EQ(reading(1), 1);
  EXPECT_EQ(reading(6), 6);
  // A count beyond what an int holds (-j refuses them) is taken as one thread.
  EXPECT_EQ(reading(UINT_MAX), 1);
}

}  // namespace
