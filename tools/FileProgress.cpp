// FileProgress.cpp - the progress line of a conversion of many files, on a terminal.
#include "tools/FileProgress.hpp"

#include <utility>

namespace VantorDriver {
namespace {

/// The line's width, its terminating null included.
constexpr std::size_t kWidth = 128;

}  // namespace

FileProgress::FileProgress(std::ostream& err, std::string program, std::size_t total, bool enabled)
    : line_(err),
      program_(std::move(program)),
      total_(total),
      enabled_(enabled && total >= kManyFiles) {}

void FileProgress::Force(bool plain) {
  enabled_ = true;
  label_ = "converting ";
  if (plain) line_.SetPlain();
  const ProgressLine::Clock::time_point now = ProgressLine::Clock::now();
  line_.Draw(now, kWidth, "%s: %s%zu/%zu files", program_.c_str(), label_, done_, total_);
}

void FileProgress::FileDone(std::uint64_t bytes) {
  ++done_;
  bytes_ += bytes;
  if (!enabled_) return;
  const ProgressLine::Clock::time_point now = ProgressLine::Clock::now();
  // A line taken away for a message comes back at once; the last count is always shown.
  if (!line_.Due(now) && done_ < total_) return;
  const double seconds = run_.SecondsAt(now);
  const double rate = seconds > 0 ? static_cast<double>(bytes_) / 1e6 / seconds : 0;
  line_.Draw(now, kWidth, "%s: %s%zu/%zu files  %.1f MB/s", program_.c_str(), label_, done_, total_,
             rate);
}

}  // namespace VantorDriver
