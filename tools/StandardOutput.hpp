// StandardOutput.hpp - the program's standard output, with its failures kept.
//
// DescriptorOutput is an output stream over a file descriptor (standard
// output in the program) that remembers the first write that failed and why,
// so that a report lost to a full disk, a closed descriptor or an I/O error
// is never taken for success. Like the C library's stream it is line-buffered
// on a terminal and block-buffered otherwise, and it writes out its buffer
// whenever the stream is flushed. A reader that went away (EPIPE) ends the
// program at once and quietly, the way a program killed by SIGPIPE ends.
// ReserveStandardDescriptors keeps descriptors 0 to 2 from being handed out
// to files the run opens when the program was started with one of them
// closed. Tools layer; borrows the descriptor, owns its buffer.
#ifndef VANTOR_TOOLS_STANDARDOUTPUT_HPP
#define VANTOR_TOOLS_STANDARDOUTPUT_HPP

#include <ostream>
#include <streambuf>
#include <vector>

namespace VantorDriver {

/// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed:
/// read-only on 0 and 1 (so that a write to a closed standard output still
/// fails, as "Bad file descriptor"), write-only on 2.
void ReserveStandardDescriptors();

class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd);
  ~DescriptorOutput() override;

  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  /// The stream writing here.
  std::ostream& stream() { return out; }

  /// Writes out what is buffered and returns the errno of the first write
  /// that failed, 0 when all succeeded.
  int Finish();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  /// Writes the buffered bytes; false after any failure.
  bool Drain();
  /// Writes all of [data, data + size) to the descriptor; records a failure.
  bool WriteAll(const char* data, std::size_t size);

  int fd;
  bool lineBuffered;
  int error = 0;
  std::vector<char> buffer;
  std::ostream out;
};

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_STANDARDOUTPUT_HPP
