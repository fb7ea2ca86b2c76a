// ParallelConverter.cpp - converting many files side by side, handed on in order.
//
// Workers choose the next job under one lock (the largest file not yet
// started, within the bounds below), convert without it and file the result
// in a map keyed by job number; the calling thread waits for the number it
// must hand on next. Each clang run has its own compiler
// instance, file manager and diagnostics, so runs share nothing but the
// read-only real file system.
#include "frontend/ParallelConverter.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "frontend/StartOrder.hpp"

namespace VantorFrontend {

namespace {

std::uint64_t FileSize(const std::string& path) {
  std::error_code status;
  const std::uintmax_t size = std::filesystem::file_size(path, status);
  return status ? 0 : size;
}

// Hands one file's content to the caller's stream, its messages so far with Start.
class StreamedFile : public ContentStream {
 public:
  StreamedFile(std::size_t index, std::uint64_t bytes, std::ostringstream& diagnostics,
               ConvertedFileStream& stream)
      : index_(index), bytes_(bytes), diagnostics_(diagnostics), stream_(stream) {}

  void Start(const MarkedUnit& unit) override {
    ConvertedFile file;
    file.unit = unit;
    file.bytes = bytes_;
    file.diagnostics = diagnostics_.str();
    diagnostics_.str("");
    stream_.Start(index_, file);
  }
  void Write(std::string_view text) override { stream_.Write(text); }

 private:
  std::size_t index_;
  std::uint64_t bytes_;
  std::ostringstream& diagnostics_;
  ConvertedFileStream& stream_;
};

// Converts job `index`; with a stream, its content goes there.
ConvertedFile ConvertOne(const ConversionJob& job, std::size_t index, ConvertedFileStream* stream) {
  ConvertedFile file;
  file.bytes = FileSize(job.path);
  std::ostringstream diagnostics;
  MarkOptions options = job.options;
  options.diagnostics = &diagnostics;
  if (stream != nullptr) {
    StreamedFile streamed(index, file.bytes, diagnostics, *stream);
    file.unit = MarkFile(job.path, options, &streamed);
  } else {
    file.unit = MarkFile(job.path, options);
  }
  file.diagnostics = diagnostics.str();
  return file;
}

/// The shared state of one parallel run; StartOrder chooses the next job.
class OrderedRun {
 public:
  OrderedRun(const std::vector<ConversionJob>& jobs, std::size_t window)
      : jobs_(jobs), order_(Sizes(jobs), window) {}

  void Work() {
    for (;;) {
      std::size_t index;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        std::optional<std::size_t> next;
        room_.wait(lock, [this, &next] {
          if (!stop_) next = order_.Next();
          return stop_ || next || order_.AllStarted();
        });
        if (stop_ || !next) return;
        index = *next;
      }
      ConvertedFile file = ConvertOne(jobs_[index], index, nullptr);
      std::lock_guard<std::mutex> lock(mutex_);
      done_.emplace(index, std::move(file));
      ready_.notify_all();
    }
  }

  /// The result of job `index`, once it is there.
  ConvertedFile Take(std::size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this, index] { return done_.count(index) != 0; });
    auto found = done_.find(index);
    ConvertedFile file = std::move(found->second);
    done_.erase(found);
    return file;
  }

  /// Job `index` has been handed on: more may start.
  void Delivered(std::size_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    order_.Delivered(index + 1);
    room_.notify_all();
  }

  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    room_.notify_all();
  }

 private:
  static std::vector<std::uintmax_t> Sizes(const std::vector<ConversionJob>& jobs) {
    std::vector<std::uintmax_t> sizes(jobs.size(), 0);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      std::error_code status;
      const std::uintmax_t size = std::filesystem::file_size(jobs[i].path, status);
      if (!status) sizes[i] = size;
    }
    return sizes;
  }

  const std::vector<ConversionJob>& jobs_;
  StartOrder order_;
  std::mutex mutex_;
  std::condition_variable room_;   ///< a job may start, or the run stops
  std::condition_variable ready_;  ///< a result has been filed
  std::map<std::size_t, ConvertedFile> done_;
  bool stop_ = false;
};

}  // namespace

void ConvertInOrder(const std::vector<ConversionJob>& jobs, unsigned threads, std::size_t window,
                    const ConvertedFileSink& sink, ConvertedFileStream* stream) {
  const std::size_t workers = std::min<std::size_t>(std::max(1u, threads), jobs.size());
  if (workers <= 1) {
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      ConvertedFile file = ConvertOne(jobs[i], i, stream);
      sink(i, file);
    }
    return;
  }

  OrderedRun run(jobs, std::max(window, workers));
  std::vector<std::thread> pool;
  auto finish = [&run, &pool] {
    run.Stop();
    for (std::thread& worker : pool) worker.join();
  };
  try {
    for (std::size_t i = 0; i < workers; ++i) pool.emplace_back([&run] { run.Work(); });
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      ConvertedFile file = run.Take(i);
      sink(i, file);
      run.Delivered(i);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

}  // namespace VantorFrontend
