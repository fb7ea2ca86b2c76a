// bench/OutputSink.hpp - buffered byte output for the benchmark generators.
//
// The generators write hundreds of megabytes in small pieces; this sink gathers them in a
// fixed buffer and hands full buffers to a FILE stream (or appends them to a string, for
// tests), so memory stays constant whatever the document size. It borrows the stream and
// the string; it owns only its buffer.
#ifndef VANTOR_BENCH_OUTPUTSINK_HPP
#define VANTOR_BENCH_OUTPUTSINK_HPP

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::bench {

class OutputSink {
 public:
  /// Writes to `stream`, which must stay open while the sink lives.
  explicit OutputSink(std::FILE* stream);
  /// Appends to `target`, which must outlive the sink.
  explicit OutputSink(std::string* target);
  /// Flushes what is still buffered; errors at that point are only visible through Failed()
  /// when Flush() was not called before.
  ~OutputSink();

  OutputSink(const OutputSink&) = delete;
  OutputSink& operator=(const OutputSink&) = delete;

  void Write(std::string_view text) {
    if (text.size() > buffer_.size() - used_) {
      Spill(text);
      return;
    }
    text.copy(buffer_.data() + used_, text.size());
    used_ += text.size();
  }

  void Put(char c) {
    if (used_ == buffer_.size()) Flush();
    buffer_[used_++] = c;
  }

  /// Writes `value` in plain decimal.
  void Decimal(std::uint64_t value);

  /// Bytes accepted so far, buffered or not.
  std::uint64_t BytesWritten() const { return flushed_ + used_; }

  /// Hands the buffer to the stream or string. Returns false once any write has failed.
  bool Flush();
  bool Failed() const { return failed_; }

 private:
  void Spill(std::string_view text);

  std::FILE* stream_ = nullptr;
  std::string* target_ = nullptr;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::uint64_t flushed_ = 0;
  bool failed_ = false;
};

}  // namespace vantor::bench

#endif  // VANTOR_BENCH_OUTPUTSINK_HPP
