// InputSource.hpp - one document made available through each context creation function.
//
// InputSource builds a varsel context over the same text from memory, a file
// name, a stream, a descriptor, I/O callbacks that hand out 1, 7 or 4096
// bytes at a time (ChunkedReader), or a caller's libxml2 input buffer, so a
// table of documents can be run through every kind of source. Test support
// of the reader layer: C API and libxml2 only, no dispatch header. An
// InputSource owns its context and whatever the source needs.
#ifndef VANTOR_TESTS_SUPPORT_INPUTSOURCE_HPP
#define VANTOR_TESTS_SUPPORT_INPUTSOURCE_HPP

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <libxml/xmlIO.h>

#include "reader/varsel_controller.h"
#include "tests/support/TempFile.hpp"

namespace reader_test {

/// Reads from a string in chunks of at most `chunk` bytes.
struct ChunkedReader {
  std::string text;
  size_t position = 0;
  int chunk = 4096;
  bool closed = false;

  static int read(void* self, char* buffer, int length) {
    auto* reader = static_cast<ChunkedReader*>(self);
    size_t left = reader->text.size() - reader->position;
    size_t count = std::min({left, size_t(length), size_t(reader->chunk)});
    std::memcpy(buffer, reader->text.data() + reader->position, count);
    reader->position += count;
    return int(count);
  }
  static int close(void* self) {
    static_cast<ChunkedReader*>(self)->closed = true;
    return 0;
  }
};

enum class SourceKind { Memory, FileName, Stream, Descriptor, Io1, Io7, Io4096, InputBuffer };

inline const char* source_name(SourceKind kind) {
  switch (kind) {
    case SourceKind::Memory:
      return "Memory";
    case SourceKind::FileName:
      return "FileName";
    case SourceKind::Stream:
      return "Stream";
    case SourceKind::Descriptor:
      return "Descriptor";
    case SourceKind::Io1:
      return "Io1";
    case SourceKind::Io7:
      return "Io7";
    case SourceKind::Io4096:
      return "Io4096";
    case SourceKind::InputBuffer:
      return "InputBuffer";
  }
  return "?";
}

/// One document made available through one creation function; owns
/// whatever the source needs (file, stream, reader, caller's buffer).
class InputSource {
 public:
  InputSource(SourceKind kind, const std::string& document) : text(document) {
    switch (kind) {
      case SourceKind::Memory:
        context = varsel_create_context_memory(text.data(), text.size(), nullptr);
        break;
      case SourceKind::FileName:
        file.reset(new test_support::TempFile(document));
        context = varsel_create_context_filename(file->path().c_str(), nullptr);
        break;
      case SourceKind::Stream:
        file.reset(new test_support::TempFile(document));
        stream = std::fopen(file->path().c_str(), "rb");
        context = varsel_create_context_FILE(stream, nullptr);
        break;
      case SourceKind::Descriptor:
        file.reset(new test_support::TempFile(document));
        // libxml2 closes the descriptor with its buffer.
        context = varsel_create_context_fd(::open(file->path().c_str(), O_RDONLY), nullptr);
        break;
      case SourceKind::Io1:
      case SourceKind::Io7:
      case SourceKind::Io4096:
        reader.text = document;
        reader.chunk = kind == SourceKind::Io1 ? 1 : kind == SourceKind::Io7 ? 7 : 4096;
        context =
            varsel_create_context_io(&reader, ChunkedReader::read, ChunkedReader::close, nullptr);
        break;
      case SourceKind::InputBuffer:
        buffer =
            xmlParserInputBufferCreateMem(text.data(), int(text.size()), XML_CHAR_ENCODING_NONE);
        context = varsel_create_context_parser_input_buffer(buffer);
        break;
    }
  }

  ~InputSource() {
    varsel_free_context(context);
    // The caller's buffer outlives the context and is released by its owner.
    if (buffer != nullptr) xmlFreeParserInputBuffer(buffer);
    if (stream != nullptr) std::fclose(stream);
  }

  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

  varsel_context* context = nullptr;
  xmlParserInputBufferPtr buffer = nullptr;

 private:
  std::string text;
  std::unique_ptr<test_support::TempFile> file;
  FILE* stream = nullptr;
  ChunkedReader reader;
};

}  // namespace reader_test

#endif  // VANTOR_TESTS_SUPPORT_INPUTSOURCE_HPP
