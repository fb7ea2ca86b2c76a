/* varsel_controller.h - plain-function C API of the Varsel streaming reader.
 *
 * Varsel reads a Tessel document with libxml2's SAX2 parser and reports the
 * root, the units, the meta tags, ordinary elements, text, comments, CDATA
 * blocks and processing instructions through a table of C callbacks. This is
 * the lowest layer of the project; it depends on libxml2 only, and this header
 * is valid C (C99) so that C programs can use the reader directly.
 *
 * Ownership: a context owns its libxml2 parser context and, unless it was made
 * from a caller's input buffer, its input buffer. The callback table, the
 * error callback and `data` belong to the caller. Every string and array
 * handed to a callback belongs to the reader and is valid only during that
 * call; copy what you want to keep.
 *
 * Typical use:
 *
 *   varsel_callbacks callbacks = {0};
 *   callbacks.start_element = on_start;
 *   varsel_context* context = varsel_create_context_filename("a.xml", NULL);
 *   if (!context) { ... cannot open ... }
 *   context->error_callback = on_error;
 *   int status = varsel_parse_handler(context, &callbacks);
 *   varsel_free_context(context);
 */
#ifndef VANTOR_READER_VARSEL_CONTROLLER_H
#define VANTOR_READER_VARSEL_CONTROLLER_H

#include <stddef.h> /* size_t */
#include <stdio.h>  /* FILE */

#ifdef __cplusplus
extern "C" {
#endif

/* libxml2's records, used only through pointers here. */
struct _xmlParserInputBuffer;
struct _xmlParserCtxt;

/** One namespace declaration on an element. */
typedef struct varsel_namespace {
  const char* prefix; /**< Null for the default namespace. */
  const char* uri;
} varsel_namespace;

/** One attribute of an element; all strings are NUL-terminated. */
typedef struct varsel_attribute {
  const char* localname;
  const char* prefix; /**< Null when the attribute is unprefixed. */
  const char* uri;    /**< Null when the attribute is in no namespace. */
  const char* value;  /**< A NUL-terminated copy of the attribute's value. */
} varsel_attribute;

typedef struct varsel_context varsel_context;

/** Start of the root, a unit, an element or a meta tag. Prefix and URI are
 *  null when the element has none. The arrays hold exactly the announced
 *  number of records (they may be null when the count is 0). */
typedef void (*varsel_start_callback)(varsel_context* context, const char* localname,
                                      const char* prefix, const char* URI, int nb_namespaces,
                                      const varsel_namespace* namespaces, int nb_attributes,
                                      const varsel_attribute* attributes);
/** End of the root, a unit or an element. */
typedef void (*varsel_end_callback)(varsel_context* context, const char* localname,
                                    const char* prefix, const char* URI);
/** A run of characters; `ch` is NOT NUL-terminated, `len` bytes long. */
typedef void (*varsel_characters_callback)(varsel_context* context, const char* ch, int len);

/** The callback table. Any member may be null: that event is then not
 *  reported. Every member receives the context first. Members are read at the
 *  moment of each event, so a callback may change the table during a parse. */
typedef struct varsel_callbacks {
  void (*start_document)(varsel_context* context);
  void (*end_document)(varsel_context* context);
  /** The root, reported when its first child element (or its end) shows
   *  what kind of document this is. */
  varsel_start_callback start_root;
  varsel_start_callback start_unit;
  /** Any other element inside a unit. */
  varsel_start_callback start_element;
  varsel_end_callback end_root;
  varsel_end_callback end_unit;
  varsel_end_callback end_element;
  /** Text directly inside an archive's root, outside every unit. */
  varsel_characters_callback characters_root;
  /** Text inside a unit. */
  varsel_characters_callback characters_unit;
  /** A "macro-list" element ahead of the first unit; reported after the root.
   *  Its name is on the element stack during the call. */
  varsel_start_callback meta_tag;
  /** A comment; `value` is NUL-terminated. */
  void (*comment)(varsel_context* context, const char* value);
  /** A CDATA section; `value` is NOT NUL-terminated. */
  varsel_characters_callback cdata_block;
  /** A processing instruction; both strings NUL-terminated, data may be null. */
  void (*processing_instruction)(varsel_context* context, const char* target, const char* data);
} varsel_callbacks;

/** Called once when a parse fails: the message has no trailing line feed and
 *  is never null; the code is libxml2's error code and never 0. */
typedef void (*varsel_error_callback)(const char* message, int code);

/** Read function of an I/O source: fill up to `len` bytes of `buffer`, return
 *  the number of bytes read, 0 at the end, -1 on error. */
typedef int (*varsel_read_callback)(void* io_context, char* buffer, int len);
/** Close function of an I/O source: return 0 on success. */
typedef int (*varsel_close_callback)(void* io_context);

/** A parsing context: one input source, one libxml2 parser, one parse.
 *  Set `data`, `callbacks` and `error_callback` directly; treat every other
 *  field as read-only. */
struct varsel_context {
  /** The caller's own data; never read by the library. */
  void* data;
  /** The table used by the next parse; null after creation. */
  varsel_callbacks* callbacks;
  /** Called once when a parse fails; null after creation. */
  varsel_error_callback error_callback;
  /** 1 when the document is an archive of units; set before start_root. */
  int is_archive;
  /** Number of units started so far in this parse. */
  int unit_count;
  /** Number of entries in element_stack. */
  size_t stack_size;
  /** Qualified names ("prefix:localname" or "localname") of the open
   *  elements, outermost first; null when empty. Valid until the next
   *  callback returns. */
  const char** element_stack;
  /** The document's encoding, set when the document starts; stays readable
   *  until the context is freed. */
  const char* encoding;
  /** The buffer the parser reads from; null once libxml2 released it. */
  struct _xmlParserInputBuffer* input;
  /** 1 when varsel_free_context releases `input`. */
  int owns_input;
  /** The libxml2 parser, created and released with the context. */
  struct _xmlParserCtxt* parser_context;
  /** Set to 1 by varsel_stop_parser; nothing is reported once it is set. */
  int stop_requested;
};

/** @name Creation
 *  Each returns a new context, or null: on an invalid argument (checked
 *  before anything else happens), when libxml2 cannot create the input buffer
 *  (for a file name: the file cannot be opened), or when memory runs out.
 *  `encoding` may be null: libxml2 then detects the encoding.
 *  @{ */

/** Null when `filename` is null or the file cannot be opened. */
varsel_context* varsel_create_context_filename(const char* filename, const char* encoding);
/** Null when `buffer` is null, `size` is 0 or `size` exceeds INT_MAX. The
 *  memory must stay alive and unchanged until the context is freed. */
varsel_context* varsel_create_context_memory(const char* buffer, size_t size, const char* encoding);
/** Null when `file` is null. The stream is not closed by the library. */
varsel_context* varsel_create_context_FILE(FILE* file, const char* encoding);
/** Null when `fd` is negative. The descriptor is closed when the context is
 *  freed (and when creation fails after the argument check). */
varsel_context* varsel_create_context_fd(int fd, const char* encoding);
/** Null when `io_context` or `read_callback` is null; `close_callback` may be
 *  null. Each read the parser asks for is filled by calling `read_callback`
 *  until it is full or the callback reports the end, so short reads are
 *  fine. The close function is called when the context is freed (and when
 *  creation fails after the argument check). */
varsel_context* varsel_create_context_io(void* io_context, varsel_read_callback read_callback,
                                         varsel_close_callback close_callback,
                                         const char* encoding);
/** Null when `buffer` is null. The buffer stays the caller's: freeing the
 *  context leaves it usable, with one exception: on some malformed documents
 *  libxml2 halts the parse by itself and releases the buffer; the context's
 *  `input` is null after the parse then, and the buffer must not be used or
 *  released again. If creation fails after the argument check, the buffer is
 *  released. */
varsel_context* varsel_create_context_parser_input_buffer(struct _xmlParserInputBuffer* buffer);
/** @} */

/** Releases the context (and its input buffer when it owns it). Null is
 *  ignored. Never call it from inside a callback. */
void varsel_free_context(varsel_context* context);

/** Parses the whole input with `context->callbacks`.
 *  Returns 0 when the document was read to its end without error; -1 when the
 *  context or its callback table is null (nothing else happens) or when a
 *  callback threw a C++ exception (the error callback is not called then);
 *  otherwise a non-zero status, after the error callback (when set) received
 *  the reason. A document type declaration is refused: the parse stops and
 *  fails with "document type declarations are not allowed". A context is
 *  built for one parse: the input is consumed. */
int varsel_parse(varsel_context* context);

/** Why a parse failed: the message and code the error callback receives, and
 *  where in the document the failure was noticed. */
typedef struct varsel_failure_record {
  /** Never null, never empty, no trailing line feed. */
  const char* message;
  /** libxml2's error code (XML_ERR_*), never 0. */
  int code;
  /** Line and column in the document where the failure was noticed; 0 when
   *  unknown. */
  int line;
  int column;
} varsel_failure_record;

/** The failure of the last parse of `context`. When that parse did not
 *  fail, or no parse ran, a record saying "parse stopped" with code
 *  XML_ERR_USER_STOP and no position. Valid until the next parse of the
 *  context or its release. `context` must not be null. */
const varsel_failure_record* varsel_last_failure(const varsel_context* context);

/** Stores `callbacks` in the context and parses; -1 when `context` is null. */
int varsel_parse_handler(varsel_context* context, varsel_callbacks* callbacks);

/** Asks the running parse to stop: no callback arrives after the one that
 *  called this returns. Meant to be called from inside a callback. The parse
 *  then returns whatever status libxml2 reports for the halted document. */
void varsel_stop_parser(varsel_context* context);

/** How many threads the next parse of `context` reads with (1 after
 *  creation). With 1 the parse runs on the calling thread alone. With more,
 *  the units of an archive are parsed on that many threads and a single-unit
 *  document on one thread of its own, while the calling thread delivers the
 *  callbacks: the same callbacks with the same arguments, in the same order,
 *  and the same outcome as with 1, except that a run of text may be cut into
 *  pieces at other points. Callbacks always run on the calling thread. A
 *  caller's own input buffer, a named encoding and documents the reader cannot
 *  split safely are read as with 1. Values below 1 count as 1. */
void varsel_set_threads(varsel_context* context, int threads);
/** The thread count of `context`; `context` must not be null. */
int varsel_threads(const varsel_context* context);

/** One-time library setup: silences libxml2's generic error output. The
 *  creation functions call it; calling it again does nothing. Not guarded
 *  against two threads creating their first contexts at once. */
void varsel_controller_init(void);

#ifdef __cplusplus
}
#endif

#endif /* VANTOR_READER_VARSEL_CONTROLLER_H */
