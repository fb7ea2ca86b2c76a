// ProgressMeter.cpp - the progress line of a long run, on a terminal.
#include "tools/ProgressMeter.hpp"

#include <cstdio>

namespace VantorDriver {
namespace {

/// The line's width, its terminating null included.
constexpr std::size_t kWidth = 160;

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
  solving = false;
  phase.Restart();
  // A large input shows its line from the first byte on.
  if (always || expected > kThreshold) Draw(phase.Started());
}

void ProgressMeter::BeginSolving() {
  End();
  label = "solving";
  expected = count = 0;
  constraints = nodes = largest = 0;
  active = solving = true;
  phase.Restart();
  Draw(phase.Started());
}

void ProgressMeter::Solving(std::size_t constraintsIn, std::size_t nodesDone,
                            std::size_t largestSet) {
  if (!active || !solving) return;
  constraints = constraintsIn;
  nodes = nodesDone;
  largest = largestSet;
  const ProgressLine::Clock::time_point now = ProgressLine::Clock::now();
  if (line.Due(now)) Draw(now);
}

void ProgressMeter::Add(std::uint64_t bytes) {
  if (!active) return;
  count += bytes;
  if (!always && expected <= kThreshold && count <= kThreshold) return;
  const ProgressLine::Clock::time_point now = ProgressLine::Clock::now();
  // An input of unknown size is drawn as soon as it turns out to be large.
  if (line.Due(now)) Draw(now);
}

void ProgressMeter::End() {
  line.Erase();
  active = false;
}

void ProgressMeter::Draw(ProgressLine::Clock::time_point now) {
  const double seconds = phase.SecondsAt(now);
  if (solving) {
    line.Draw(now, kWidth,
              "vantor: solving  %zu constraints  %zu nodes processed  largest set %zu  %s",
              constraints, nodes, largest, Duration(seconds).c_str());
    return;
  }
  const double megabytes = static_cast<double>(count) / 1e6;
  // The rate is shown once there is something to measure it on.
  const bool measured = seconds >= 0.2 && count > 0;
  const double rate = measured ? megabytes / seconds : 0;

  if (expected > 0) {
    const std::uint64_t shown = count < expected ? count : expected;
    const unsigned percent = static_cast<unsigned>(shown * 100 / expected);
    if (measured) {
      const double left = static_cast<double>(expected - shown) / 1e6 / rate;
      line.Draw(now, kWidth, "vantor: %s %3u%%  %.1f MB/s  %s left", label.c_str(), percent, rate,
                Duration(left).c_str());
    } else {
      line.Draw(now, kWidth, "vantor: %s %3u%%", label.c_str(), percent);
    }
  } else if (measured) {
    line.Draw(now, kWidth, "vantor: %s %.0f MB  %.1f MB/s", label.c_str(), megabytes, rate);
  } else {
    line.Draw(now, kWidth, "vantor: %s %.0f MB", label.c_str(), megabytes);
  }
}

}  // namespace VantorDriver
