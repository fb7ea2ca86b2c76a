// ParallelConverterTest.cpp - converting files side by side, handed on in order, in process.
//
// ConvertInOrder over files in a temporary folder: every result reaches the
// callback once, in the order of the jobs, with its own messages, whatever
// the number of threads and the size of the window; a failure is a result
// like any other; and a callback that throws stops the run (no thread left
// waiting) and its exception comes out.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "SourceTree.hpp"
#include "frontend/ParallelConverter.hpp"

namespace {

using vantor_test::SourceTree;
using VantorFrontend::ConversionJob;
using VantorFrontend::ConvertedFile;

std::vector<ConversionJob> Jobs(const SourceTree& tree, int count) {
  std::vector<ConversionJob> jobs;
  for (int i = 0; i < count; ++i) {
    // Sizes vary so that later files are often done first; every fifth is broken.
    std::string text;
    for (int line = 0; line < (count - i) * 20; ++line)
      text += "int v" + std::to_string(line) + ";\n";
    if (i % 5 == 4) text += "int broken( {\n";
    jobs.push_back({tree.Write("f" + std::to_string(i) + ".c", text), {}});
  }
  jobs.push_back({tree.Path() + "/missing.c", {}});
  return jobs;
}

TEST(ParallelConverterTest, HandsEveryResultOnInOrder) {
  SourceTree tree;
  const std::vector<ConversionJob> jobs = Jobs(tree, 15);
  std::vector<std::string> reference;
  struct Case {
    unsigned threads;
    std::size_t window;
  };
  for (const Case& c : {Case{1, 1}, Case{4, 4}, Case{4, 8}, Case{8, 1}, Case{32, 64}}) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, window " + std::to_string(c.window));
    std::vector<std::size_t> order;
    std::vector<std::string> results;
    VantorFrontend::ConvertInOrder(
        jobs, c.threads, c.window, [&](std::size_t index, ConvertedFile& file) {
          order.push_back(index);
          results.push_back(file.unit.ok ? file.unit.content : "failed: " + file.unit.error);
          // Each file's messages come with it.
          const bool broken = index % 5 == 4 && index < 15;
          EXPECT_EQ(file.diagnostics.find("f" + std::to_string(index) + ".c:") != std::string::npos,
                    broken)
              << index << ": " << file.diagnostics;
        });
    ASSERT_EQ(order.size(), jobs.size());
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(results.back().rfind("failed: " + jobs.back().path, 0), 0u) << results.back();
    if (reference.empty())
      reference = results;
    else
      EXPECT_EQ(results, reference);
  }
}

TEST(ParallelConverterTest, ACallbackThatThrowsStopsTheRun) {
  SourceTree tree;
  const std::vector<ConversionJob> jobs = Jobs(tree, 12);
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    std::size_t calls = 0;
    EXPECT_THROW(VantorFrontend::ConvertInOrder(jobs, threads, 2 * threads,
                                                [&](std::size_t index, ConvertedFile&) {
                                                  ++calls;
                                                  if (index == 2) throw std::runtime_error("full");
                                                }),
                 std::runtime_error);
    EXPECT_EQ(calls, 3u);
  }
}

TEST(ParallelConverterTest, NoJobsNoCalls) {
  std::size_t calls = 0;
  VantorFrontend::ConvertInOrder({}, 4, 8, [&](std::size_t, ConvertedFile&) { ++calls; });
  EXPECT_EQ(calls, 0u);
}

}  // namespace
