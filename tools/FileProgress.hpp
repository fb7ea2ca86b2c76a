// FileProgress.hpp - the progress line of a conversion of many files, on a terminal.
//
// vantor-mark shows, while it converts many files, one line on the error
// stream: the files done out of the total and the rate in MB of source per
// second. The line (a ProgressLine) is rewritten in place at most a few
// times a second, erased before any other message goes to the stream and at
// the end, so nothing of it stays behind. Whether a line is kept at all (the
// stream is a terminal, there are many files) is decided when the object is
// made. Tools layer; borrows the stream.
#ifndef VANTOR_TOOLS_FILEPROGRESS_HPP
#define VANTOR_TOOLS_FILEPROGRESS_HPP

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "tools/ProgressLine.hpp"
#include "tools/Stopwatch.hpp"

namespace VantorDriver {

class FileProgress {
 public:
  /// Runs over at least this many files get a progress line.
  static constexpr std::size_t kManyFiles = 20;

  /// A line, which begins with `program`, is drawn only when `enabled` and
  /// `total` is at least kManyFiles.
  FileProgress(std::ostream& err, std::string program, std::size_t total, bool enabled);

  FileProgress(const FileProgress&) = delete;
  FileProgress& operator=(const FileProgress&) = delete;

  /// Draws the line whatever the number of files (as "converting N/M files"),
  /// from now on; `plain`: as a line of its own every 10 seconds, for a log.
  void Force(bool plain);
  /// One more file is done, of `bytes` bytes; redraws the line when it is due.
  void FileDone(std::uint64_t bytes);
  /// Takes the line away (before another message); the next FileDone draws it again.
  void Erase() { line_.Erase(); }

 private:
  ProgressLine line_;
  const std::string program_;
  const std::size_t total_;
  bool enabled_;
  const char* label_ = "";  ///< before the count: "converting " when forced
  std::size_t done_ = 0;
  std::uint64_t bytes_ = 0;
  const Stopwatch run_;
};

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_FILEPROGRESS_HPP
