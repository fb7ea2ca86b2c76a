// ProgressLine.hpp - one line on a terminal, rewritten in place and erased.
//
// The mechanics of both programs' progress lines: a line on the error stream
// that is rewritten in place (carriage return, erase to the end of the line)
// at most a few times a second, and erased (before another message, at the
// end of a phase, at the latest when the object goes) so that nothing of it
// stays behind. In plain mode (for a log: standard error not a terminal)
// each draw is a line of its own, at most one every 10 seconds, and nothing
// is erased. What the line says and when it is wanted are its users'
// business: ProgressMeter (the bytes vantor's walks read) and FileProgress
// (the files vantor-mark converted). Tools layer; borrows the stream.
#ifndef VANTOR_TOOLS_PROGRESSLINE_HPP
#define VANTOR_TOOLS_PROGRESSLINE_HPP

#include <chrono>
#include <cstddef>
#include <iosfwd>

#include "tools/Stopwatch.hpp"

namespace VantorDriver {

class ProgressLine {
 public:
  using Clock = Stopwatch::Clock;

  /// Redraws are at least this far apart.
  static constexpr std::chrono::milliseconds kRedrawInterval{250};
  /// Plain lines are at least this far apart.
  static constexpr std::chrono::seconds kPlainInterval{10};

  explicit ProgressLine(std::ostream& err) : err(err) {}
  ~ProgressLine() { Erase(); }

  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  /// Whether a redraw at `now` is due: the line is not on the stream, or it
  /// was drawn at least kRedrawInterval before.
  bool Due(Clock::time_point now) const {
    if (plain) return !drawnOnce || now - lastDraw >= kPlainInterval;
    return !drawn || now - lastDraw >= kRedrawInterval;
  }

  /// From now on each draw is a line of its own (see above).
  void SetPlain() { plain = true; }

  /// Draws, at `now`, the text `format` makes of the arguments (as printf
  /// does), cut to `width` - 1 bytes (at most 255), in place of the line.
  /// Nothing happens when the text cannot be made.
  void Draw(Clock::time_point now, std::size_t width, const char* format, ...)
      __attribute__((format(printf, 4, 5)));

  /// Takes the line away if it is on the stream; the next Draw puts it back.
  /// Safe to repeat.
  void Erase();

 private:
  std::ostream& err;
  bool drawn = false;
  bool plain = false;
  bool drawnOnce = false;  ///< in plain mode: a line has been written
  Clock::time_point lastDraw;
};

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_PROGRESSLINE_HPP
