// Stopwatch.hpp - the one clock of vantor's timing lines and progress lines.
//
// Every elapsed time the programs show is read off a Stopwatch: the two
// timing lines of -t (for -a and -w alike), the seconds of -w --stats and
// the rates of the progress lines. Its clock never jumps with the wall
// clock. Tools layer; header only, nothing here owns anything.
#ifndef VANTOR_TOOLS_STOPWATCH_HPP
#define VANTOR_TOOLS_STOPWATCH_HPP

#include <chrono>
#include <ostream>

namespace VantorDriver {

class Stopwatch {
 public:
  using Clock = std::chrono::steady_clock;

  /// Starts now.
  Stopwatch() : start(Clock::now()) {}

  /// Starts again now.
  void Restart() { start = Clock::now(); }

  /// When it started.
  Clock::time_point Started() const { return start; }

  /// The time since the start, in milliseconds and in seconds.
  double Milliseconds() const { return Since<std::milli>(Clock::now()); }
  double Seconds() const { return SecondsAt(Clock::now()); }
  /// The seconds from the start to `now`.
  double SecondsAt(Clock::time_point now) const { return Since<std::ratio<1>>(now); }

 private:
  template <typename Unit>
  double Since(Clock::time_point now) const {
    return std::chrono::duration<double, Unit>(now - start).count();
  }

  Clock::time_point start;
};

/// The timing line of -t for the `policy` ("first", "second") that ran since
/// `watch` started: "\n\n<ms>ms passed from the first policy's execution.\n".
inline void WriteTimingLine(std::ostream& err, const char* policy, const Stopwatch& watch) {
  err << "\n\n"
      << watch.Milliseconds() << "ms passed from the " << policy << " policy's execution."
      << std::endl;
}

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_STOPWATCH_HPP
