// VarselController.hpp - object-oriented entry of the Varsel reader.
//
// A VarselController owns one parsing context over one input source and runs
// one parse, delivering every event to a VarselHandler through a
// cppCallbackAdapter; a failed parse raises SAXError. Reader layer, built on
// the C API of varsel_controller.h. The controller owns its context and, when
// made from a string, a copy of the document text; the handler is borrowed.
#ifndef VANTOR_READER_VARSELCONTROLLER_HPP
#define VANTOR_READER_VARSELCONTROLLER_HPP

#include <cstdio>
#include <string>
#include <utility>

#include "reader/VarselHandler.hpp"
#include "reader/varsel_controller.h"

/// A failed parse: libxml2's message (without trailing line feed, never
/// empty) and its error code (never 0).
class SAXError {
 public:
  SAXError(std::string message, int error_code)
      : message(std::move(message)), error_code(error_code) {}

  const char* what() const noexcept { return message.c_str(); }

  std::string message;
  int error_code;
};

/// Routes the callbacks of varsel_callbacks to a VarselHandler, keeping the
/// handler's stack of open element names. Each forwarder finds the adapter
/// through the context's `data` field.
class cppCallbackAdapter {
 public:
  explicit cppCallbackAdapter(VarselHandler* handler) : handler(handler) {}

  /// A table whose 14 members are the forwarders below.
  static varsel_callbacks factory();

  /// @name Forwarders, one per member of varsel_callbacks
  /// @{
  static void start_document(varsel_context* context);
  static void end_document(varsel_context* context);
  static void start_root(varsel_context* context, const char* localname, const char* prefix,
                         const char* URI, int num_namespaces, const varsel_namespace* namespaces,
                         int num_attributes, const varsel_attribute* attributes);
  static void start_unit(varsel_context* context, const char* localname, const char* prefix,
                         const char* URI, int num_namespaces, const varsel_namespace* namespaces,
                         int num_attributes, const varsel_attribute* attributes);
  static void start_element(varsel_context* context, const char* localname, const char* prefix,
                            const char* URI, int num_namespaces, const varsel_namespace* namespaces,
                            int num_attributes, const varsel_attribute* attributes);
  static void end_root(varsel_context* context, const char* localname, const char* prefix,
                       const char* URI);
  static void end_unit(varsel_context* context, const char* localname, const char* prefix,
                       const char* URI);
  static void end_element(varsel_context* context, const char* localname, const char* prefix,
                          const char* URI);
  static void characters_root(varsel_context* context, const char* ch, int len);
  static void characters_unit(varsel_context* context, const char* ch, int len);
  static void meta_tag(varsel_context* context, const char* localname, const char* prefix,
                       const char* URI, int num_namespaces, const varsel_namespace* namespaces,
                       int num_attributes, const varsel_attribute* attributes);
  static void comment(varsel_context* context, const char* value);
  static void cdata_block(varsel_context* context, const char* value, int len);
  static void processing_instruction(varsel_context* context, const char* target, const char* data);
  /// @}

  /// Pushes "prefix:localname" (or "localname") on the handler's stack.
  void tessel_element_stack_push(const char* prefix, const char* localname);
  /// Removes the last entry of the handler's stack; nothing when it is empty.
  void tessel_element_stack_pop();

  VarselHandler* handler;
};

/// Owns one parsing context over one input; parsed once.
///
/// Every constructor throws the std::string "File does not exist" when the
/// context cannot be made (null or invalid argument, a file that cannot be
/// opened, empty text, exhausted memory). The encoding may be null: libxml2
/// then detects it.
class VarselController {
 public:
  /// Reads the named file.
  explicit VarselController(const char* filename, const char* encoding = nullptr);
  /// Reads a private copy of `source` (the document text, not a file name).
  explicit VarselController(const std::string& source, const char* encoding = nullptr);
  /// Reads an open stream; the stream stays open.
  explicit VarselController(FILE* file, const char* encoding = nullptr);
  /// Reads an open descriptor.
  explicit VarselController(int fd, const char* encoding = nullptr);
  /// Reads through caller-supplied I/O functions; `close` may be null.
  VarselController(void* io_context, varsel_read_callback read, varsel_close_callback close,
                   const char* encoding = nullptr);
  /// Reads a caller's libxml2 input buffer, which stays the caller's, unless
  /// libxml2 released it while halting a broken document by itself: then
  /// `getContext()->input` is null after `parse`.
  explicit VarselController(struct _xmlParserInputBuffer* buffer);

  ~VarselController();

  VarselController(const VarselController&) = delete;
  VarselController& operator=(const VarselController&) = delete;

  varsel_context* getContext() const { return context; }

  /// How many threads `parse` reads with (see varsel_set_threads): 1, the
  /// default, parses on the calling thread alone; the handler is always
  /// called on the thread that calls `parse`.
  void setThreads(int threads) { varsel_set_threads(context, threads); }
  int getThreads() const { return varsel_threads(context); }

  /// Runs the whole parse, delivering every event to `handler` (not null). Throws
  /// SAXError when the document is not well-formed, contains a document type
  /// declaration, or a handler operation threw (its exception does not
  /// propagate as itself).
  void parse(VarselHandler* handler);

  /// @name Switches for the running parse
  /// Each turns one kind of report on or off from then on. Meant for handlers
  /// (through their controller pointer) during `parse`; ignored otherwise.
  /// @{
  void enable_startDocument(bool enable);
  void enable_endDocument(bool enable);
  void enable_startRoot(bool enable);
  void enable_startUnit(bool enable);
  void enable_startElement(bool enable);
  void enable_endRoot(bool enable);
  void enable_endUnit(bool enable);
  void enable_endElement(bool enable);
  void enable_charactersRoot(bool enable);
  void enable_charactersUnit(bool enable);
  void enable_metaTag(bool enable);
  void enable_comment(bool enable);
  void enable_cdataBlock(bool enable);
  void enable_processingInstruction(bool enable);
  /// @}

 private:
  varsel_context* context = nullptr;
  std::string source;
};

#endif  // VANTOR_READER_VARSELCONTROLLER_HPP
