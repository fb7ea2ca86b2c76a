// ProgressLine.cpp - one line on a terminal, rewritten in place and erased.
#include "tools/ProgressLine.hpp"

#include <cstdarg>
#include <cstdio>
#include <ostream>

namespace VantorDriver {
namespace {

/// Returns to the start of the line and erases it.
const char kEraseLine[] = "\r\033[K";

/// The longest line drawn, with its terminating null.
constexpr std::size_t kMaxWidth = 256;

}  // namespace

void ProgressLine::Draw(Clock::time_point now, std::size_t width, const char* format, ...) {
  char line[kMaxWidth];
  const std::size_t size = width < kMaxWidth ? width : kMaxWidth;
  std::va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(line, size, format, arguments);
  va_end(arguments);
  if (length <= 0 || size == 0) return;
  const std::size_t shown =
      static_cast<std::size_t>(length) < size ? static_cast<std::size_t>(length) : size - 1;
  lastDraw = now;
  if (plain) {
    drawnOnce = true;
    err.write(line, static_cast<std::streamsize>(shown));
    err << std::endl;
    return;
  }
  drawn = true;
  err << kEraseLine;
  err.write(line, static_cast<std::streamsize>(shown));
  err.flush();
}

void ProgressLine::Erase() {
  if (drawn) err << kEraseLine << std::flush;
  drawn = false;
}

}  // namespace VantorDriver
