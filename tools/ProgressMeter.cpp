// ProgressMeter.cpp - the progress line of a long run, on a terminal.
#include "tools/ProgressMeter.hpp"

#include <cstdio>
#include <ostream>

namespace VantorDriver {
namespace {

/// Redraws are at least this far apart.
constexpr std::chrono::milliseconds kRedrawInterval(250);

/// Returns to the start of the line and erases it.
const char kEraseLine[] = "\r\033[K";

/// "m:ss" or "h:mm:ss".
std::string Duration(double seconds) {
  const unsigned long total = static_cast<unsigned long>(seconds + 0.5);
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%lu:%02lu:%02lu", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%lu:%02lu", total / 60, total % 60);
  return text;
}

}  // namespace

void ProgressMeter::Begin(const std::string& name, std::uint64_t bytes) {
  End();
  label = name;
  expected = bytes;
  count = 0;
  active = true;
  start = lastDraw = Clock::now();
  // A large input shows its line from the first byte on.
  if (expected > kThreshold) Draw(start);
}

void ProgressMeter::Add(std::uint64_t bytes) {
  if (!active) return;
  const bool wasBelow = count <= kThreshold;
  count += bytes;
  if (expected <= kThreshold && count <= kThreshold) return;
  const Clock::time_point now = Clock::now();
  // An input of unknown size is drawn as soon as it turns out to be large.
  if ((!drawn && wasBelow) || now - lastDraw >= kRedrawInterval) Draw(now);
}

void ProgressMeter::End() {
  if (drawn) err << kEraseLine << std::flush;
  drawn = false;
  active = false;
}

void ProgressMeter::Draw(Clock::time_point now) {
  lastDraw = now;
  drawn = true;
  const double seconds = std::chrono::duration<double>(now - start).count();
  const double megabytes = static_cast<double>(count) / 1e6;
  // The rate is shown once there is something to measure it on.
  const bool measured = seconds >= 0.2 && count > 0;
  const double rate = measured ? megabytes / seconds : 0;

  char line[160];
  int length;
  if (expected > 0) {
    const std::uint64_t shown = count < expected ? count : expected;
    const unsigned percent = static_cast<unsigned>(shown * 100 / expected);
    if (measured) {
      const double left = static_cast<double>(expected - shown) / 1e6 / rate;
      length = std::snprintf(line, sizeof line, "vantor: %s %3u%%  %.1f MB/s  %s left",
                             label.c_str(), percent, rate, Duration(left).c_str());
    } else {
      length = std::snprintf(line, sizeof line, "vantor: %s %3u%%", label.c_str(), percent);
    }
  } else if (measured) {
    length = std::snprintf(line, sizeof line, "vantor: %s %.0f MB  %.1f MB/s", label.c_str(),
                           megabytes, rate);
  } else {
    length = std::snprintf(line, sizeof line, "vantor: %s %.0f MB", label.c_str(), megabytes);
  }
  if (length < 0) return;
  err << kEraseLine;
  err.write(line, length < static_cast<int>(sizeof line) ? length : sizeof line - 1);
  err.flush();
}

}  // namespace VantorDriver
