// ProgressMeter.hpp - the progress line of a long run, on a terminal.
//
// A ProgressMeter counts the bytes the parser reads during one phase of the
// run (copying standard input, the first walk, the second walk) and keeps one
// line on the error stream up to date: the phase, the share of the expected
// bytes read, the rate in MB/s and the time left. The line (a ProgressLine)
// is rewritten in place at most a few times a second and erased when the
// phase ends, so nothing of it stays behind. It is drawn only for large
// inputs: an expected size above the threshold, or, when the size is not
// known beforehand (compressed input, a stream being copied), once that many
// bytes have been read; a meter told to show always (the phases of -w)
// draws from the start of each phase, whatever the size, and has one more
// phase, solving, which shows the solver's counts. Whether a meter is made at all (the error stream
// is a terminal, no --no-progress) is the driver's decision. Tools layer; borrows the stream it
// writes to.
#ifndef VANTOR_TOOLS_PROGRESSMETER_HPP
#define VANTOR_TOOLS_PROGRESSMETER_HPP

#include <cstdint>
#include <iosfwd>
#include <string>

#include "tools/ProgressLine.hpp"
#include "tools/Stopwatch.hpp"

namespace VantorDriver {

class ProgressMeter {
 public:
  /// Inputs above this size (in bytes) get a progress line: 50 MB.
  static constexpr std::uint64_t kThreshold = 50 * 1000 * 1000;

  explicit ProgressMeter(std::ostream& err) : line(err) {}

  ProgressMeter(const ProgressMeter&) = delete;
  ProgressMeter& operator=(const ProgressMeter&) = delete;

  /// Starts a phase named `label` ("first walk") expecting `expected` bytes,
  /// 0 when unknown. Ends the phase under way, if any.
  void Begin(const std::string& label, std::uint64_t expected);
  /// Counts bytes read in the phase; redraws the line when it is due.
  void Add(std::uint64_t bytes);
  /// Draws every phase from its start, whatever the size of the input.
  void ShowAlways() { always = true; }
  /// Each draw a line of its own, every 10 seconds (ProgressLine::SetPlain).
  void SetPlain() { line.SetPlain(); }
  /// Starts the solving phase (ending the one under way).
  void BeginSolving();
  /// The solver's counts so far: constraints taken in, nodes processed, the
  /// largest set; redraws the line when it is due.
  void Solving(std::size_t constraints, std::size_t nodes, std::size_t largest);
  /// Ends the phase: erases the line if it was drawn. Safe to repeat.
  void End();

  /// Bytes counted in the current (or last) phase.
  std::uint64_t Count() const { return count; }

 private:
  void Draw(ProgressLine::Clock::time_point now);

  ProgressLine line;
  std::string label;
  std::uint64_t expected = 0;
  std::uint64_t count = 0;
  bool active = false;
  bool always = false;
  bool solving = false;
  std::size_t constraints = 0, nodes = 0, largest = 0;  ///< of the solving phase
  Stopwatch phase;
};

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_PROGRESSMETER_HPP
