// InputSource.cpp - one input of the program, ready to be walked twice.
#include "tools/InputSource.hpp"

#include <fcntl.h>
#include <libxml/xmlIO.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "tools/ProgressMeter.hpp"

namespace VantorDriver {
namespace {

const char kMissing[] = "File does not exist";
const char kStandardInputPath[] = "/proc/self/fd/0";

std::string OpenFailure(int error) {
  return error == ENOENT || error == ENOTDIR ? std::string(kMissing) : std::strerror(error);
}

/// Reads the copy of a stream from its start.
struct CopyReader {
  const StreamCopy* copy;
  std::uint64_t offset;
  ProgressMeter* meter;

  static int Read(void* self, char* buffer, int length) {
    auto* reader = static_cast<CopyReader*>(self);
    const long count = reader->copy->Read(reader->offset, buffer, static_cast<std::size_t>(length));
    if (count > 0) {
      reader->offset += static_cast<std::uint64_t>(count);
      if (reader->meter != nullptr) reader->meter->Add(static_cast<std::uint64_t>(count));
    }
    return static_cast<int>(count);
  }

  static int Close(void* self) {
    delete static_cast<CopyReader*>(self);
    return 0;
  }
};

/// Reads through a buffer libxml2 opened by name (decompressing what needs
/// it) and counts what the parser receives.
struct CountingReader {
  xmlParserInputBufferPtr inner;
  ProgressMeter* meter;

  static int Read(void* self, char* buffer, int length) {
    auto* reader = static_cast<CountingReader*>(self);
    xmlParserInputBufferPtr inner = reader->inner;
    if (inner->readcallback == nullptr) return 0;
    const int count = inner->readcallback(inner->context, buffer, length);
    if (count > 0) reader->meter->Add(static_cast<std::uint64_t>(count));
    return count;
  }

  static int Close(void* self) {
    auto* reader = static_cast<CountingReader*>(self);
    xmlFreeParserInputBuffer(reader->inner);
    delete reader;
    return 0;
  }
};

/// A controller reading through `reader`, which it closes when it is done or
/// when it cannot be made; the reader is closed here when even the
/// controller's storage cannot be had.
template <typename Reader>
std::unique_ptr<VarselController> ControllerOver(Reader* reader) {
  void* storage;
  try {
    storage = ::operator new(sizeof(VarselController));
  } catch (...) {
    Reader::Close(reader);
    throw;
  }
  try {
    return std::unique_ptr<VarselController>(
        new (storage) VarselController(reader, &Reader::Read, &Reader::Close));
  } catch (...) {
    ::operator delete(storage);
    throw;
  }
}

/// Whether `fd` is a terminal: a device that gives its bytes only once.
bool IsTerminal(int fd) { return isatty(fd) == 1; }

}  // namespace

InputSource::InputSource(const std::string& inputName, ProgressMeter* meter) : name(inputName) {
  struct stat status;
  int streamFd = -1;
  bool ownsStream = false;
  if (name == "-") {
    if (fstat(STDIN_FILENO, &status) != 0) throw std::string(std::strerror(errno));
    // Standard input redirected from a file or a device is opened again by
    // name, from its start, like any file; a stream is copied.
    const bool reopens = S_ISREG(status.st_mode) || S_ISBLK(status.st_mode) ||
                         (S_ISCHR(status.st_mode) && !IsTerminal(STDIN_FILENO));
    if (reopens && access(kStandardInputPath, R_OK) == 0)
      path = kStandardInputPath;
    else
      streamFd = STDIN_FILENO;
  } else {
    if (stat(name.c_str(), &status) != 0) throw OpenFailure(errno);
    // libxml2 would read a directory as an empty document.
    if (S_ISDIR(status.st_mode)) throw std::string("Is a directory");
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || S_ISCHR(status.st_mode)) {
      streamFd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
      if (streamFd < 0) throw OpenFailure(errno);
      ownsStream = true;
      // Other devices (/dev/null, /dev/zero) read alike each time.
      if (S_ISCHR(status.st_mode) && !IsTerminal(streamFd)) {
        close(streamFd);
        streamFd = -1;
        ownsStream = false;
        path = name;
      }
    } else {
      path = name;
    }
  }

  if (streamFd >= 0) {
    try {
      if (meter != nullptr) meter->Begin("reading " + name, 0);
      copy.reset(new StreamCopy(streamFd, meter));
      if (meter != nullptr) meter->End();
    } catch (...) {
      if (ownsStream) close(streamFd);
      throw;
    }
    if (ownsStream) close(streamFd);
    expected = copy->Compressed() ? 0 : copy->Size();
    return;
  }

  // A file read by name: it must open, and its first bytes tell whether the
  // parser will read more than its size (a compressed file).
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw OpenFailure(errno);
  unsigned char signature[6];
  ssize_t count;
  do count = ::read(fd, signature, sizeof signature);
  while (count < 0 && errno == EINTR);
  close(fd);
  const bool compressed = count > 0 && LooksCompressed(signature, static_cast<std::size_t>(count));
  if (S_ISREG(status.st_mode) && !compressed) expected = static_cast<std::uint64_t>(status.st_size);
}

InputSource::InputSource(const std::string& inputName, std::unique_ptr<StreamCopy> made)
    : name(inputName), copy(std::move(made)) {
  expected = copy->Compressed() ? 0 : copy->Size();
}

std::unique_ptr<VarselController> InputSource::Open(ProgressMeter* meter) const {
  if (copy && !copy->Compressed()) return ControllerOver(new CopyReader{copy.get(), 0, meter});
  const std::string& file = copy ? copy->SpoolPath() : path;
  if (meter == nullptr)
    return std::unique_ptr<VarselController>(new VarselController(file.c_str(), nullptr));

  varsel_controller_init();
  xmlParserInputBufferPtr inner =
      xmlParserInputBufferCreateFilename(file.c_str(), XML_CHAR_ENCODING_NONE);
  if (inner == nullptr) throw std::string(kMissing);
  CountingReader* reader;
  try {
    reader = new CountingReader{inner, meter};
  } catch (...) {
    xmlFreeParserInputBuffer(inner);
    throw;
  }
  return ControllerOver(reader);
}

}  // namespace VantorDriver
