// FileProgress.cpp - the progress line of a conversion of many files, on a terminal.
#include "tools/FileProgress.hpp"

#include <cstdio>
#include <ostream>
#include <utility>

namespace VantorDriver {
namespace {

/// Redraws are at least this far apart.
constexpr std::chrono::milliseconds kRedrawInterval(250);

/// Returns to the start of the line and erases it.
const char kEraseLine[] = "\r\033[K";

}  // namespace

FileProgress::FileProgress(std::ostream& err, std::string program, std::size_t total, bool enabled)
    : err_(err),
      program_(std::move(program)),
      total_(total),
      enabled_(enabled && total >= kManyFiles) {
  start_ = Clock::now();
  lastDraw_ = start_ - kRedrawInterval;
}

void FileProgress::FileDone(std::uint64_t bytes) {
  ++done_;
  bytes_ += bytes;
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  // A line taken away for a message comes back at once; the last count is always shown.
  if (drawn_ && now - lastDraw_ < kRedrawInterval && done_ < total_) return;
  lastDraw_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(bytes_) / 1e6 / seconds : 0;
  char line[128];
  const int length = std::snprintf(line, sizeof line, "%s: %zu/%zu files  %.1f MB/s",
                                   program_.c_str(), done_, total_, rate);
  if (length <= 0) return;
  err_ << kEraseLine;
  err_.write(line, length < static_cast<int>(sizeof line) ? length : sizeof line - 1);
  err_.flush();
  drawn_ = true;
}

void FileProgress::Erase() {
  if (drawn_) err_ << kEraseLine << std::flush;
  drawn_ = false;
}

}  // namespace VantorDriver
