// StreamCopy.cpp - one complete copy of an input that can be read only once.
#include "tools/StreamCopy.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/ProgressMeter.hpp"

namespace VantorDriver {
namespace {

/// The copy in memory grows by blocks of this size, never by reallocation,
/// so holding n bytes never takes more than n plus one block.
constexpr std::size_t kBlockSize = std::size_t(1) << 20;

/// Enough leading bytes to tell a compressed stream.
constexpr std::size_t kSignatureSize = 6;

std::string Reason(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

/// Reads what is there, up to length bytes; retries an interrupted read.
ssize_t ReadSome(int fd, char* out, std::size_t length) {
  ssize_t count;
  do count = ::read(fd, out, length);
  while (count < 0 && errno == EINTR);
  return count;
}

/// A new unnamed file in the temporary directory, or -1.
int CreateUnnamedFile() {
  const char* dir = std::getenv("TMPDIR");
  if (dir == nullptr || *dir == '\0') dir = "/tmp";
#ifdef O_TMPFILE
  const int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  // A file system without unnamed files: a named one, removed at once.
  std::string pattern = std::string(dir) + "/vantor-input-XXXXXX";
  const int named = mkostemp(&pattern[0], O_CLOEXEC);
  if (named >= 0) unlink(pattern.c_str());
  return named;
}

}  // namespace

bool LooksCompressed(const unsigned char* bytes, std::size_t size) {
  static const unsigned char gzip[] = {0x1f, 0x8b};
  static const unsigned char xz[] = {0xfd, '7', 'z', 'X', 'Z', 0x00};
  // The lzma format has no signature; its usual header starts so, and no
  // XML document does.
  static const unsigned char lzma[] = {0x5d, 0x00, 0x00};
  auto startsWith = [bytes, size](const unsigned char* magic, std::size_t length) {
    return size >= length && std::memcmp(bytes, magic, length) == 0;
  };
  return startsWith(gzip, sizeof gzip) || startsWith(xz, sizeof xz) ||
         startsWith(lzma, sizeof lzma);
}

StreamCopy::StreamCopy(int fd, ProgressMeter* meter) {
  try {
    std::unique_ptr<char[]> staging;  // the reading buffer once spooling
    bool signatureSeen = false;
    for (;;) {
      char* target;
      std::size_t room;
      if (spool < 0) {
        const std::size_t used = static_cast<std::size_t>(size % kBlockSize);
        if (used == 0 && blocks.size() * kBlockSize == size)
          blocks.emplace_back(new char[kBlockSize]);
        target = blocks.back().get() + used;
        room = kBlockSize - used;
      } else {
        if (!staging) staging.reset(new char[kBlockSize]);
        target = staging.get();
        room = kBlockSize;
      }
      const ssize_t count = ReadSome(fd, target, room);
      if (count < 0) throw Reason("cannot read", errno);
      if (count == 0) break;
      if (spool >= 0) WriteToSpool(target, static_cast<std::size_t>(count));
      size += static_cast<std::uint64_t>(count);
      if (meter != nullptr) meter->Add(static_cast<std::uint64_t>(count));

      // The signature is read from memory: spooling starts only after it.
      if (!signatureSeen && size >= kSignatureSize) {
        signatureSeen = true;
        compressed = LooksCompressed(reinterpret_cast<const unsigned char*>(blocks[0].get()),
                                     static_cast<std::size_t>(size));
      }
      if (spool < 0 && ((signatureSeen && compressed) || size > kMemoryLimit)) StartSpool();
    }
  } catch (...) {
    if (spool >= 0) close(spool);
    throw;
  }
}

StreamCopy::~StreamCopy() {
  if (spool >= 0) close(spool);
}

void StreamCopy::StartSpool() {
  spool = CreateUnnamedFile();
  if (spool < 0) throw Reason("cannot create a temporary file", errno);
  // What is in memory moves to the file, and the memory is given back.
  std::uint64_t left = size;
  for (const std::unique_ptr<char[]>& block : blocks) {
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlockSize));
    WriteToSpool(block.get(), length);
    left -= length;
  }
  blocks.clear();
  blocks.shrink_to_fit();
}

void StreamCopy::WriteToSpool(const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(spool, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw Reason("cannot keep a copy in a temporary file", errno);
    }
    data += written;
    length -= static_cast<std::size_t>(written);
  }
}

long StreamCopy::Read(std::uint64_t offset, char* out, std::size_t length) const {
  if (offset >= size) return 0;
  length = static_cast<std::size_t>(std::min<std::uint64_t>(length, size - offset));
  if (spool >= 0) {
    ssize_t count;
    do count = pread(spool, out, length, static_cast<off_t>(offset));
    while (count < 0 && errno == EINTR);
    return static_cast<long>(count);
  }
  const char* block = blocks[static_cast<std::size_t>(offset / kBlockSize)].get();
  const std::size_t within = static_cast<std::size_t>(offset % kBlockSize);
  length = std::min(length, kBlockSize - within);
  std::memcpy(out, block + within, length);
  return static_cast<long>(length);
}

void StreamCopy::Append(const char* data, std::size_t length) {
  if (spool < 0 && size + length > kMemoryLimit) StartSpool();
  if (spool >= 0) {
    WriteToSpool(data, length);
    size += length;
    return;
  }
  while (length > 0) {
    const std::size_t used = static_cast<std::size_t>(size % kBlockSize);
    if (used == 0 && blocks.size() * kBlockSize == size) blocks.emplace_back(new char[kBlockSize]);
    const std::size_t count = std::min(length, kBlockSize - used);
    std::memcpy(blocks.back().get() + used, data, count);
    data += count;
    length -= count;
    size += count;
  }
}

std::string StreamCopy::SpoolPath() const { return "/proc/self/fd/" + std::to_string(spool); }

}  // namespace VantorDriver
