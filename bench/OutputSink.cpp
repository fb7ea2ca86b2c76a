// bench/OutputSink.cpp - buffered byte output for the benchmark generators.
//
// Implementation of OutputSink: a 1 MiB buffer drained into a FILE stream or a string.
#include "bench/OutputSink.hpp"

#include <algorithm>

namespace vantor::bench {

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
}

OutputSink::OutputSink(std::FILE* stream) : stream_(stream), buffer_(kBufferSize) {}

OutputSink::OutputSink(std::string* target) : target_(target), buffer_(kBufferSize) {}

OutputSink::~OutputSink() { Flush(); }

void OutputSink::Decimal(std::uint64_t value) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (static_cast<std::size_t>(n) > buffer_.size() - used_) Flush();
  while (n > 0) buffer_[used_++] = digits[--n];
}

bool OutputSink::Flush() {
  if (used_ == 0) return !failed_;
  if (target_ != nullptr) {
    target_->append(buffer_.data(), used_);
  } else if (!failed_ && std::fwrite(buffer_.data(), 1, used_, stream_) != used_) {
    failed_ = true;
  }
  flushed_ += used_;
  used_ = 0;
  return !failed_;
}

void OutputSink::Spill(std::string_view text) {
  // Pieces larger than the free space: fill the buffer up, drain it, repeat.
  while (!text.empty()) {
    if (used_ == buffer_.size()) Flush();
    std::size_t n = std::min(text.size(), buffer_.size() - used_);
    text.copy(buffer_.data() + used_, n);
    used_ += n;
    text.remove_prefix(n);
  }
}

}  // namespace vantor::bench
