// StreamCopy.hpp - one complete copy of an input that can be read only once.
//
// A pipe, a terminal or a socket yields its bytes once, but the program walks
// its input twice. A StreamCopy reads such a stream to its end as soon as it
// is made and keeps what it read: in memory up to kMemoryLimit bytes, beyond
// that in an unnamed temporary file (in $TMPDIR, else /tmp) that disappears
// with the copy, so memory stays bounded whatever the input's size.
// Compressed input (gzip, xz or lzma, recognised by its first bytes) always
// goes to the file, which the parser can then open by a path and decompress
// as it does any compressed file. A copy can also be filled piece by piece
// (the markup of converted source files), under the same limit. Tools layer;
// owns its memory and its temporary file, borrows the descriptor it reads.
#ifndef VANTOR_TOOLS_STREAMCOPY_HPP
#define VANTOR_TOOLS_STREAMCOPY_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VantorDriver {

class ProgressMeter;

/// True when the bytes start like a gzip, xz or lzma stream.
bool LooksCompressed(const unsigned char* bytes, std::size_t size);

class StreamCopy {
 public:
  /// Copies up to this many bytes are kept in memory: 64 MiB.
  static constexpr std::uint64_t kMemoryLimit = std::uint64_t(64) << 20;

  /// Reads `fd` to its end (the descriptor stays open), counting the bytes
  /// on `meter` when given. Throws a std::string naming what failed.
  StreamCopy(int fd, ProgressMeter* meter);
  /// An empty copy, filled by Append.
  StreamCopy() = default;
  ~StreamCopy();

  StreamCopy(const StreamCopy&) = delete;
  StreamCopy& operator=(const StreamCopy&) = delete;

  std::uint64_t Size() const { return size; }
  bool Compressed() const { return compressed; }
  /// True when the copy is in the temporary file rather than in memory.
  bool Spooled() const { return spool >= 0; }

  /// Copies up to `length` bytes from `offset` on into `out`; returns how
  /// many (0 at the end), or -1 when the temporary file cannot be read.
  long Read(std::uint64_t offset, char* out, std::size_t length) const;

  /// A path that opens the temporary file afresh (only when Spooled()).
  std::string SpoolPath() const;

  /// Adds bytes at the end; the copy moves to the temporary file once it
  /// would grow beyond kMemoryLimit. Throws a std::string naming what failed.
  void Append(const char* data, std::size_t length);

 private:
  void StartSpool();
  void WriteToSpool(const char* data, std::size_t length);

  std::vector<std::unique_ptr<char[]>> blocks;  ///< the copy in memory, kBlockSize each
  std::uint64_t size = 0;
  bool compressed = false;
  int spool = -1;
};

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_STREAMCOPY_HPP
