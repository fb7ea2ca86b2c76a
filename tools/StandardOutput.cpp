// StandardOutput.cpp - the program's standard output, with its failures kept.
#include "tools/StandardOutput.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace VantorDriver {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

/// The reader of the pipe is gone: end as a program killed by SIGPIPE does,
/// even when the signal was ignored or blocked by whoever started us.
[[noreturn]] void EndForClosedPipe() {
  signal(SIGPIPE, SIG_DFL);
  sigset_t pipeOnly;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipeOnly, nullptr);
  raise(SIGPIPE);
  _exit(128 + SIGPIPE);
}

}  // namespace

void ReserveStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open returns the lowest free descriptor, which is fd: the ones below
    // it are open by now.
    const int opened = open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

DescriptorOutput::DescriptorOutput(int fd)
    : fd(fd), lineBuffered(isatty(fd) == 1), buffer(kBufferSize), out(this) {
  setp(buffer.data(), buffer.data() + buffer.size());
}

DescriptorOutput::~DescriptorOutput() { Drain(); }

int DescriptorOutput::Finish() {
  Drain();
  return error;
}

bool DescriptorOutput::WriteAll(const char* data, std::size_t size) {
  while (size > 0 && error == 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) EndForClosedPipe();
      error = errno;
      break;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return error == 0;
}

bool DescriptorOutput::Drain() {
  const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
  setp(buffer.data(), buffer.data() + buffer.size());
  // After a failure the rest of the output is dropped: the run reports it.
  return WriteAll(buffer.data(), pending);
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  if (lineBuffered && traits_type::to_char_type(c) == '\n' && !Drain()) return traits_type::eof();
  return c;
}

std::streamsize DescriptorOutput::xsputn(const char* data, std::streamsize size) {
  if (size <= 0) return 0;
  const std::size_t length = static_cast<std::size_t>(size);
  if (length > static_cast<std::size_t>(epptr() - pptr()) && !Drain()) return 0;
  if (length <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), data, length);
    pbump(static_cast<int>(length));
  } else if (!WriteAll(data, length)) {
    // A piece larger than the buffer goes out directly.
    return 0;
  }
  if (lineBuffered && std::memchr(data, '\n', length) != nullptr && !Drain()) return 0;
  return size;
}

int DescriptorOutput::sync() { return Drain() ? 0 : -1; }

}  // namespace VantorDriver
