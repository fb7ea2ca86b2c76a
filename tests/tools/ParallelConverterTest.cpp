// ParallelConverterTest.cpp - converting files side by side, handed on in order, in process.
//
// ConvertInOrder over files in a temporary folder: every result reaches the
// callback once, in the order of the jobs, with its own messages, whatever
// the number of threads and the size of the window; a failure is a result
// like any other; a callback that throws stops the run (no thread left
// waiting) and its exception comes out; and with one converting thread a
// stream gets each file's content between its start and its result.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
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

// Notes the order of starts, pieces and results, and each file's content.
class Recorder : public VantorFrontend::ConvertedFileStream {
 public:
  void Start(std::size_t index, ConvertedFile& file) override {
    events.push_back("start " + std::to_string(index));
    content.emplace_back();
    EXPECT_TRUE(file.unit.error.empty());
    EXPECT_TRUE(file.unit.content.empty());
    EXPECT_GT(file.bytes, 0u);
    startMessages.push_back(file.diagnostics);
    file.diagnostics.clear();
  }
  void Write(std::string_view text) override {
    if (events.back().rfind("start", 0) == 0) events.push_back("content");
    content.back() += text;
  }
  std::vector<std::string> events;
  std::vector<std::string> content;
  std::vector<std::string> startMessages;
};

TEST(ParallelConverterTest, OneThreadStreamsEachFileBetweenItsStartAndItsResult) {
  SourceTree tree;
  const std::vector<ConversionJob> jobs = Jobs(tree, 6);
  std::vector<std::string> whole;
  VantorFrontend::ConvertInOrder(
      jobs, 4, 8, [&](std::size_t, ConvertedFile& file) { whole.push_back(file.unit.content); });

  Recorder recorder;
  std::vector<std::string> expected;
  std::vector<std::string> laterMessages;
  VantorFrontend::ConvertInOrder(
      jobs, 1, 1,
      [&](std::size_t index, ConvertedFile& file) {
        recorder.events.push_back("result " + std::to_string(index));
        EXPECT_TRUE(file.unit.content.empty());
        laterMessages.push_back(file.diagnostics);
      },
      &recorder);
  for (std::size_t i = 0; i + 1 < jobs.size(); ++i)
    expected.insert(expected.end(),
                    {"start " + std::to_string(i), "content", "result " + std::to_string(i)});
  expected.push_back("result " + std::to_string(jobs.size() - 1));  // missing: never started
  EXPECT_EQ(recorder.events, expected);
  whole.pop_back();
  EXPECT_EQ(recorder.content, whole);
  // clang's messages for the broken file come with its start, none again with its result.
  EXPECT_NE(recorder.startMessages[4].find("f4.c:"), std::string::npos);
  EXPECT_EQ(laterMessages[4], "");

  // With more than one converting thread nothing is streamed.
  Recorder unused;
  VantorFrontend::ConvertInOrder(
      jobs, 2, 2, [](std::size_t, ConvertedFile&) {}, &unused);
  EXPECT_TRUE(unused.events.empty());
}

TEST(ParallelConverterTest, NoJobsNoCalls) {
  std::size_t calls = 0;
  VantorFrontend::ConvertInOrder({}, 4, 8, [&](std::size_t, ConvertedFile&) { ++calls; });
  EXPECT_EQ(calls, 0u);
}

}  // namespace
