// varsel_controller.cpp - parsing contexts and the plain-function entry of the Varsel reader.
//
// Binds a libxml2 parser context to one input buffer (file name, memory,
// FILE stream, descriptor, I/O callbacks or a caller's buffer), runs libxml2's
// SAX2 parser over it with the handler set of sax2_varsel_handler, and turns
// the outcome into a status, the context's failure record (varsel_failure.h)
// and an optional error callback. Reader layer, compiled as C++ with C
// linkage. A context owns its parser context, its failure record and,
// unless the caller supplied it, its input buffer.
#include "reader/varsel_controller.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include <unistd.h>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

#include "reader/sax2_varsel_handler.h"
#include "reader/varsel_failure.h"
#include "reader/varsel_parse_observer.hpp"

namespace {

// XML_PARSE_HUGE | XML_PARSE_COMPACT | XML_PARSE_NODICT: no size limits for
// very large documents and compact text nodes. XML_PARSE_NODICT only keeps
// libxml2's own tree builder from pointing the nodes it makes into the
// dictionary; this reader builds no tree, and the parser still interns every
// element name, prefix and namespace URI it reads in the parser context's
// dictionary and hands those strings to the SAX2 handlers, which is what the
// caches of sax2_varsel_handler rely on. Entity substitution, DTD loading and
// network access stay off.
constexpr int parse_options = XML_PARSE_HUGE | XML_PARSE_COMPACT | XML_PARSE_NODICT;
static_assert(parse_options == 0x91000, "parser options");

// The failure handed on when a parse failed without anyone recording why.
constexpr varsel_failure_record stopped_failure = {"parse stopped", XML_ERR_USER_STOP, 0, 0};

// What the creation functions allocate: the public record, then what the
// reader keeps for itself. The varsel_context* handed out designates the
// first member, and so the whole record.
struct context_record {
  varsel_context context;
  varsel_failure_record failure;  // stopped_failure until a parse records its reason
  bool failed;                    // the running or last parse recorded its reason
  char* message_copy;             // libxml2's message without its line feed, when in use
  char* encoding_copy;            // the encoding a parallel parse found, when in use
  bool named_encoding;            // an encoding was named at creation
  int threads;                    // threads of the next parse, at least 1
  size_t piece_bytes;             // tuning of the parallel parse; 0 for the default
  size_t pieces;
  varsel_parse_observer* observer;  // the recording parse's hooks, or null
};
static_assert(std::is_standard_layout<context_record>::value &&
                  offsetof(context_record, context) == 0,
              "a varsel_context* designates its context_record");

context_record& record_of(varsel_context* context) {
  return *reinterpret_cast<context_record*>(context);
}

const context_record& record_of(const varsel_context* context) {
  return *reinterpret_cast<const context_record*>(context);
}

void clear_failure(context_record& record) {
  std::free(record.message_copy);
  record.message_copy = nullptr;
  record.failure = stopped_failure;
  record.failed = false;
}

// Completes the record of a failed parse from libxml2's last error, unless
// the SAX2 layer recorded a reason of its own. libxml2 ends its messages
// with a line feed, which the record leaves out; libxml2's record is read,
// never changed.
void settle_failure(varsel_context* context) {
  context_record& record = record_of(context);
  if (record.failed) return;
  record.failed = true;
  const xmlError* error = xmlCtxtGetLastError(context->parser_context);
  if (error == nullptr) return;
  if (error->code != 0) record.failure.code = error->code;
  record.failure.line = error->line > 0 ? error->line : 0;
  record.failure.column = error->int2 > 0 ? error->int2 : 0;
  if (error->message == nullptr) return;
  size_t length = std::strlen(error->message);
  if (length != 0 && error->message[length - 1] == '\n') --length;
  if (length == 0) return;
  // Out of memory here, the record keeps saying that the parse stopped.
  record.message_copy = static_cast<char*>(std::malloc(length + 1));
  if (record.message_copy == nullptr) return;
  std::memcpy(record.message_copy, error->message, length);
  record.message_copy[length] = '\0';
  record.failure.message = record.message_copy;
}

// Puts `stream` on the parser's input stack: libxml2 2.14 renamed inputPush
// to xmlCtxtPushInput and deprecated the old name.
int push_input(xmlParserCtxtPtr ctxt, xmlParserInputPtr stream) {
#if LIBXML_VERSION >= 21400
  return xmlCtxtPushInput(ctxt, stream);
#else
  return inputPush(ctxt, stream);
#endif
}

bool library_initialised = false;

// libxml2's generic error output, silenced: errors stay available through
// xmlCtxtGetLastError.
void libxml_error(void*, const char*, ...) {}

xmlCharEncoding encoding_of(const char* encoding) {
  return encoding != nullptr ? xmlParseCharEncoding(encoding) : XML_CHAR_ENCODING_NONE;
}

// A read function and its context, wrapped so that every read libxml2 asks
// for is filled as far as the source allows. libxml2's parser takes a short
// read for the end of what it can see and misparses the document; a pipe, a
// socket or a caller's function may legitimately return less than asked.
struct filling_source {
  void* io_context;
  varsel_read_callback read;
  varsel_close_callback close;
  bool at_end;
  bool failed;
};

int filling_read(void* self, char* buffer, int length) {
  auto* source = static_cast<filling_source*>(self);
  if (source->failed) return -1;
  int total = 0;
  while (total < length && !source->at_end) {
    int count = source->read(source->io_context, buffer + total, length - total);
    if (count < 0) {
      // Deliver what arrived; the failure is reported by the next read.
      source->failed = true;
      return total > 0 ? total : -1;
    }
    if (count == 0) source->at_end = true;
    total += count;
  }
  return total;
}

int filling_close(void* self) {
  auto* source = static_cast<filling_source*>(self);
  int result = source->close != nullptr ? source->close(source->io_context) : 0;
  std::free(source);
  return result;
}

// A buffer reading through `read`; null on exhausted memory, when nothing
// (in particular not `close`) has been called.
xmlParserInputBufferPtr filling_buffer(void* io_context, varsel_read_callback read,
                                       varsel_close_callback close, xmlCharEncoding encoding) {
  auto* source = static_cast<filling_source*>(std::malloc(sizeof(filling_source)));
  if (source == nullptr) return nullptr;
  *source = filling_source{io_context, read, close, false, false};
  xmlParserInputBufferPtr buffer =
      xmlParserInputBufferCreateIO(filling_read, filling_close, source, encoding);
  if (buffer == nullptr) std::free(source);
  return buffer;
}

// Descriptor reads and close, as libxml2's own descriptor buffers do them:
// the descriptor is closed when the buffer is released.
int descriptor_read(void* fd, char* buffer, int length) {
  ssize_t count;
  do count = ::read(int(reinterpret_cast<intptr_t>(fd)), buffer, size_t(length));
  while (count < 0 && errno == EINTR);
  return int(count);
}

int descriptor_close(void* fd) { return ::close(int(reinterpret_cast<intptr_t>(fd))); }

// The context over `buffer`, or null; on failure the buffer is released.
// `stream_encoding` is applied to the stream, for buffers that cannot take
// the encoding themselves.
varsel_context* make_context(xmlParserInputBufferPtr buffer, int owns_input,
                             xmlCharEncoding stream_encoding = XML_CHAR_ENCODING_NONE,
                             bool named_encoding = false) {
  if (buffer == nullptr) return nullptr;
  auto* record = static_cast<context_record*>(std::calloc(1, sizeof(context_record)));
  if (record == nullptr) {
    xmlFreeParserInputBuffer(buffer);
    return nullptr;
  }
  record->failure = stopped_failure;
  record->named_encoding = named_encoding;
  record->threads = 1;
  varsel_context* context = &record->context;
  context->input = buffer;
  context->owns_input = owns_input;

  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  xmlParserInputPtr stream = nullptr;
  if (ctxt != nullptr) {
    xmlCtxtUseOptions(ctxt, parse_options);
    // A stream without file name reading the buffer from its first byte.
    stream = xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE);
  }
  // The first push onto a new parser never needs to grow its stack.
  const bool pushed = stream != nullptr && push_input(ctxt, stream) >= 0;
  bool ready = pushed;
  if (ready && stream_encoding > XML_CHAR_ENCODING_NONE)
    ready = xmlSwitchEncoding(ctxt, stream_encoding) == 0;  // converts what is buffered
  if (!ready) {
    if (stream != nullptr) {
      stream->buf = nullptr;                    // the buffer is released below, exactly once
      if (!pushed) xmlFreeInputStream(stream);  // a pushed one goes with the parser context
    }
    if (ctxt != nullptr) xmlFreeParserCtxt(ctxt);
    xmlFreeParserInputBuffer(buffer);
    std::free(record);
    return nullptr;
  }
  ctxt->_private = context;
  context->parser_context = ctxt;
  context->stop_requested = 0;
  return context;
}

// The stream that reads the context's buffer.
xmlParserInputPtr main_stream(const varsel_context* context) {
  xmlParserCtxtPtr ctxt = context->parser_context;
  return ctxt->inputNr > 0 ? ctxt->inputTab[0] : nullptr;
}

}  // namespace

extern "C" {

void varsel_controller_init(void) {
  if (library_initialised) return;
  xmlSetGenericErrorFunc(nullptr, libxml_error);
  library_initialised = true;
}

varsel_context* varsel_create_context_filename(const char* filename, const char* encoding) {
  if (filename == nullptr) return nullptr;
  varsel_controller_init();
  return make_context(xmlParserInputBufferCreateFilename(filename, encoding_of(encoding)), 1,
                      XML_CHAR_ENCODING_NONE, encoding != nullptr);
}

varsel_context* varsel_create_context_memory(const char* buffer, size_t size,
                                             const char* encoding) {
  // libxml2 takes the length as int: a longer block would be cut short and a
  // different document parsed.
  if (buffer == nullptr || size == 0 || size > size_t(INT_MAX)) return nullptr;
  varsel_controller_init();
  // libxml2 copies the block into its buffer undecoded, whatever encoding
  // the buffer is told: the stream converts it instead.
  return make_context(xmlParserInputBufferCreateMem(buffer, int(size), XML_CHAR_ENCODING_NONE), 1,
                      encoding_of(encoding), encoding != nullptr);
}

varsel_context* varsel_create_context_FILE(FILE* file, const char* encoding) {
  if (file == nullptr) return nullptr;
  varsel_controller_init();
  return make_context(xmlParserInputBufferCreateFile(file, encoding_of(encoding)), 1,
                      XML_CHAR_ENCODING_NONE, encoding != nullptr);
}

varsel_context* varsel_create_context_fd(int fd, const char* encoding) {
  if (fd < 0) return nullptr;
  varsel_controller_init();
  return make_context(filling_buffer(reinterpret_cast<void*>(intptr_t(fd)), descriptor_read,
                                     descriptor_close, encoding_of(encoding)),
                      1, XML_CHAR_ENCODING_NONE, encoding != nullptr);
}

varsel_context* varsel_create_context_io(void* io_context, varsel_read_callback read_callback,
                                         varsel_close_callback close_callback,
                                         const char* encoding) {
  if (io_context == nullptr || read_callback == nullptr) return nullptr;
  varsel_controller_init();
  return make_context(
      filling_buffer(io_context, read_callback, close_callback, encoding_of(encoding)), 1,
      XML_CHAR_ENCODING_NONE, encoding != nullptr);
}

varsel_context* varsel_create_context_parser_input_buffer(xmlParserInputBufferPtr buffer) {
  if (buffer == nullptr) return nullptr;
  varsel_controller_init();
  return make_context(buffer, 0);
}

void varsel_free_context(varsel_context* context) {
  if (context == nullptr) return;
  if (xmlParserCtxtPtr ctxt = context->parser_context) {
    // Releasing the parser context releases the streams on its input stack,
    // and a stream its buffer: the context's own buffer is detached first
    // and released (or left to the caller) below.
    for (int i = 0; i < ctxt->inputNr; ++i)
      if (ctxt->inputTab[i] != nullptr && ctxt->inputTab[i]->buf == context->input)
        ctxt->inputTab[i]->buf = nullptr;
    xmlFreeParserCtxt(ctxt);
  }
  if (context->owns_input && context->input != nullptr) xmlFreeParserInputBuffer(context->input);
  clear_failure(record_of(context));
  std::free(record_of(context).encoding_copy);
  std::free(&record_of(context));
}

int varsel_parse(varsel_context* context) {
  if (context == nullptr || context->callbacks == nullptr) return -1;
  xmlParserCtxtPtr ctxt = context->parser_context;
  context_record& record = record_of(context);
  clear_failure(record);
  if (record.threads > 1 && record.observer == nullptr && varsel_input_is_plain(context))
    return varsel_parse_parallel(context);

  sax2_varsel_handler* state = sax2_varsel_handler_create(context);
  if (state == nullptr) {
    varsel_record_failure(context, "out of memory", XML_ERR_NO_MEMORY, 0, 0);
    if (context->error_callback != nullptr)
      context->error_callback(record.failure.message, record.failure.code);
    return -1;
  }
  xmlSAXHandlerPtr saved_sax = ctxt->sax;
  xmlSAXHandler sax = varsel_sax2_factory();
  ctxt->sax = &sax;
  ctxt->_private = state;

  int status = 0;
  bool caught = false;
  try {
    status = xmlParseDocument(ctxt);
  } catch (...) {
    // The layer keeps exceptions inside its handlers; this is the last line.
    status = -1;
    caught = true;
  }
  ctxt->sax = saved_sax;
  ctxt->_private = context;

  // libxml2 builds a scratch document of its own for entity declarations in
  // some error paths; nothing else ever frees it.
  if (ctxt->myDoc != nullptr) {
    xmlFreeDoc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
  }
  // When libxml2 halts a parse on its own it releases the stream's buffer.
  // After a stop request varsel_stop_parser has settled this already.
  xmlParserInputPtr stream = main_stream(context);
  if (!context->stop_requested && (stream == nullptr || stream->buf != context->input))
    context->input = nullptr;

  sax2_varsel_failure failure = sax2_varsel_handler_failure(state);
  sax2_varsel_handler_free(state);
  if (caught || failure == SAX2_VARSEL_CALLBACK_EXCEPTION) {
    settle_failure(context);
    return -1;
  }
  // A refused or exhausted parse may come back from libxml2 with status 0.
  if (failure != SAX2_VARSEL_NO_FAILURE && status == 0) status = -1;
  if (status != 0) {
    settle_failure(context);
    if (context->error_callback != nullptr)
      context->error_callback(record.failure.message, record.failure.code);
  }
  return status;
}

int varsel_parse_handler(varsel_context* context, varsel_callbacks* callbacks) {
  if (context == nullptr) return -1;
  context->callbacks = callbacks;
  return varsel_parse(context);
}

const varsel_failure_record* varsel_last_failure(const varsel_context* context) {
  return &record_of(context).failure;
}

void varsel_record_failure(varsel_context* context, const char* message, int code, int line,
                           int column) {
  context_record& record = record_of(context);
  if (record.failed) return;
  record.failed = true;
  record.failure =
      varsel_failure_record{message, code, line > 0 ? line : 0, column > 0 ? column : 0};
}

// The one place a thread count is brought to at least 1: the record holds
// no other count.
void varsel_set_threads(varsel_context* context, int threads) {
  if (context != nullptr) record_of(context).threads = threads > 1 ? threads : 1;
}

int varsel_threads(const varsel_context* context) { return record_of(context).threads; }

void varsel_stop_parser(varsel_context* context) {
  if (context == nullptr) return;
  const bool first_request = context->stop_requested == 0;
  context->stop_requested = 1;
  xmlParserCtxtPtr ctxt = context->parser_context;
  if (ctxt == nullptr) return;
  if (xmlSAXHandlerPtr sax = ctxt->sax) {
    sax->startDocument = nullptr;
    sax->endDocument = nullptr;
    sax->startElementNs = nullptr;
    sax->endElementNs = nullptr;
    sax->characters = nullptr;
    sax->ignorableWhitespace = nullptr;
    sax->comment = nullptr;
    sax->cdataBlock = nullptr;
  }
  // Halting releases the current stream's buffer, which is the context's (or
  // the caller's): detach it so that it stays alive and is released once.
  // If it is gone already, libxml2 halted the parse on its own before (and
  // still called a handler, as it does with endDocument).
  xmlParserInputPtr stream = main_stream(context);
  if (first_request && stream != nullptr) {
    if (stream->buf == context->input)
      stream->buf = nullptr;
    else
      context->input = nullptr;
  }
  xmlStopParser(ctxt);
}

}  // extern "C"

void varsel_set_parse_observer(varsel_context* context, varsel_parse_observer* observer) {
  record_of(context).observer = observer;
}

varsel_parse_observer* varsel_parse_observer_of(const varsel_context* context) {
  return record_of(context).observer;
}

bool varsel_input_is_plain(const varsel_context* context) {
  const context_record& record = record_of(context);
  xmlParserInputBufferPtr buffer = context->input;
  if (record.named_encoding || !context->owns_input || buffer == nullptr) return false;
  if (buffer->encoder != nullptr || buffer->readcallback == nullptr) return false;
  // The stream must still stand at the buffer's first byte.
  xmlParserInputPtr stream = main_stream(context);
  return stream != nullptr && stream->buf == buffer && context->parser_context->inputNr == 1 &&
         stream->cur == stream->base && buffer->raw == nullptr;
}

void varsel_adopt_failure(varsel_context* context, const varsel_failure_record& failure) {
  context_record& record = record_of(context);
  clear_failure(record);
  record.failed = true;
  record.failure = failure;
  const size_t length = std::strlen(failure.message);
  record.message_copy = static_cast<char*>(std::malloc(length + 1));
  if (record.message_copy == nullptr) {
    record.failure.message = stopped_failure.message;
    return;
  }
  std::memcpy(record.message_copy, failure.message, length + 1);
  record.failure.message = record.message_copy;
}

void varsel_keep_encoding(varsel_context* context, const char* encoding) {
  context_record& record = record_of(context);
  const size_t length = std::strlen(encoding);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) {
    context->encoding = "UTF-8";
    return;
  }
  std::memcpy(copy, encoding, length + 1);
  std::free(record.encoding_copy);
  record.encoding_copy = copy;
  context->encoding = copy;
}

void varsel_set_parallel_tuning(varsel_context* context, size_t piece_bytes, size_t pieces) {
  record_of(context).piece_bytes = piece_bytes;
  record_of(context).pieces = pieces;
}

size_t varsel_parallel_piece_bytes(const varsel_context* context) {
  return record_of(context).piece_bytes;
}

size_t varsel_parallel_pieces(const varsel_context* context) { return record_of(context).pieces; }
