// VarselController.cpp - the controller, its callback adapter and the failure it raises.
//
// The controller wraps one parsing context of the C API; `parse` fills a
// callback table with the adapter's forwarders, which keep the handler's stack
// of open element names and call the handler's operations. Reader layer. The
// controller owns its context (and the copy of a document given as text); the
// handler, the adapter and the table are borrowed for the duration of a parse.
#include "reader/VarselController.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "reader/varsel_failure.h"

namespace {

// Events travel from the C parser to a C++ handler: parse puts a local adapter and a fresh
// callback table into the context, and varsel_parse calls the static forwarders, which find the
// adapter again through the context's data pointer. Both start and end forwarders change the name
// stack before they call the handler, so a start operation sees its own element on top and an end
// operation sees what lies beneath it. A failed parse is thrown as SAXError after the borrowed
// pointers are cleared, while a failed construction throws a std::string.
const char* const no_context_message = "File does not exist";

// The data pointer is the address of a local in parse, so this holds only while varsel_parse is
// running.
inline cppCallbackAdapter& adapter_of(varsel_context* context) {
  return *static_cast<cppCallbackAdapter*>(context->data);
}

// Every constructor passes its new context through here, so the same message is thrown whatever
// the source was, text and descriptors included. What is thrown is a std::string, which a handler
// for std::exception does not catch.
varsel_context* checked(varsel_context* context) {
  if (context == nullptr) throw std::string(no_context_message);
  return context;
}

// The stack operations, inlined into the forwarders that run for every
// element. A name is built in one piece, at its final length: the local
// name alone is copied straight in, "prefix:localname" is laid out over a
// string made at the full length.
inline void push_name(std::vector<std::string>& stack, const char* prefix, const char* localname) {
  const size_t local_length = std::strlen(localname);
  // Only a null prefix means "no prefix"; an empty string would take the path below and give
  // ":unit".
  if (prefix == nullptr) {
    stack.emplace_back(localname, local_length);
    return;
  }
  const size_t prefix_length = std::strlen(prefix);
  // For "src" and "unit" this makes eight colons; the copies fill offsets 0 to 2 and 4 to 7, and
  // the colon left at 3 is the separator.
  std::string& name = stack.emplace_back(prefix_length + 1 + local_length, ':');
  std::memcpy(&name[0], prefix, prefix_length);
  std::memcpy(&name[prefix_length + 1], localname, local_length);
}

inline void pop_name(std::vector<std::string>& stack) {
  // The stack can be empty here: end_root pops even when start_root pushed nothing, and pop_back
  // on an empty vector is undefined.
  if (!stack.empty()) stack.pop_back();
}

}  // namespace

// ---------------------------------------------------------------------------
// cppCallbackAdapter

varsel_callbacks cppCallbackAdapter::factory() {
  // parse builds its table here each time, so an event switched off during one parse is on again
  // in the next.
  varsel_callbacks callbacks;
  callbacks.start_document = start_document;
  callbacks.end_document = end_document;
  callbacks.start_root = start_root;
  callbacks.start_unit = start_unit;
  callbacks.start_element = start_element;
  callbacks.end_root = end_root;
  callbacks.end_unit = end_unit;
  callbacks.end_element = end_element;
  callbacks.characters_root = characters_root;
  callbacks.characters_unit = characters_unit;
  callbacks.meta_tag = meta_tag;
  callbacks.comment = comment;
  callbacks.cdata_block = cdata_block;
  callbacks.processing_instruction = processing_instruction;
  return callbacks;
}

// Gives code that holds an adapter the same push as the forwarders, on the same handler stack.
void cppCallbackAdapter::tessel_element_stack_push(const char* prefix, const char* localname) {
  push_name(handler->get_stack(), prefix, localname);
}

// Does nothing when the stack is empty.
void cppCallbackAdapter::tessel_element_stack_pop() { pop_name(handler->get_stack()); }

void cppCallbackAdapter::start_document(varsel_context* context) {
  cppCallbackAdapter& adapter = adapter_of(context);
  // Set before startDocument is called, so the handler can already read the encoding there.
  adapter.handler->set_encoding(context->encoding);
  adapter.handler->startDocument();
}

void cppCallbackAdapter::end_document(varsel_context* context) {
  cppCallbackAdapter& adapter = adapter_of(context);
  // start_document leaves the stack alone, so names still on it are dropped here, before the
  // handler's last operation runs.
  adapter.handler->get_stack().clear();
  adapter.handler->endDocument();
}

void cppCallbackAdapter::start_root(varsel_context* context, const char* localname,
                                    const char* prefix, const char* URI, int num_namespaces,
                                    const varsel_namespace* namespaces, int num_attributes,
                                    const varsel_attribute* attributes) {
  cppCallbackAdapter& adapter = adapter_of(context);
  // The handler knows the kind of document before startRoot runs. For a single unit, startRoot is
  // called while the stack does not yet hold the root's name.
  adapter.handler->set_is_archive(context->is_archive != 0);
  // A single-unit document's root is pushed as its unit, by start_unit.
  if (context->is_archive) push_name(adapter.handler->get_stack(), prefix, localname);
  adapter.handler->startRoot(localname, prefix, URI, num_namespaces, namespaces, num_attributes,
                             attributes);
}

void cppCallbackAdapter::start_unit(varsel_context* context, const char* localname,
                                    const char* prefix, const char* URI, int num_namespaces,
                                    const varsel_namespace* namespaces, int num_attributes,
                                    const varsel_attribute* attributes) {
  cppCallbackAdapter& adapter = adapter_of(context);
  // In an archive this name goes above the root's; in a single-unit document it is the root
  // element's own name and the bottom entry.
  push_name(adapter.handler->get_stack(), prefix, localname);
  adapter.handler->startUnit(localname, prefix, URI, num_namespaces, namespaces, num_attributes,
                             attributes);
}

void cppCallbackAdapter::start_element(varsel_context* context, const char* localname,
                                       const char* prefix, const char* URI, int num_namespaces,
                                       const varsel_namespace* namespaces, int num_attributes,
                                       const varsel_attribute* attributes) {
  cppCallbackAdapter& adapter = adapter_of(context);
  push_name(adapter.handler->get_stack(), prefix, localname);
  adapter.handler->startElement(localname, prefix, URI, num_namespaces, namespaces, num_attributes,
                                attributes);
}

void cppCallbackAdapter::end_root(varsel_context* context, const char* localname,
                                  const char* prefix, const char* URI) {
  cppCallbackAdapter& adapter = adapter_of(context);
  // Pops without asking is_archive; for a single unit pop_name's check on an empty stack makes
  // this harmless once end_unit has taken the name off.
  pop_name(adapter.handler->get_stack());
  adapter.handler->endRoot(localname, prefix, URI);
}

void cppCallbackAdapter::end_unit(varsel_context* context, const char* localname,
                                  const char* prefix, const char* URI) {
  cppCallbackAdapter& adapter = adapter_of(context);
  // In a single-unit document this removes the name that start_unit pushed for the root element.
  pop_name(adapter.handler->get_stack());
  adapter.handler->endUnit(localname, prefix, URI);
}

void cppCallbackAdapter::end_element(varsel_context* context, const char* localname,
                                     const char* prefix, const char* URI) {
  cppCallbackAdapter& adapter = adapter_of(context);
  pop_name(adapter.handler->get_stack());
  adapter.handler->endElement(localname, prefix, URI);
}

void cppCallbackAdapter::characters_root(varsel_context* context, const char* ch, int len) {
  // Text leaves the stack as it is, so the handler can still read the enclosing element's name
  // from the top. The characters are handed on as pointer and length, without a copy here.
  adapter_of(context).handler->charactersRoot(ch, len);
}

void cppCallbackAdapter::characters_unit(varsel_context* context, const char* ch, int len) {
  adapter_of(context).handler->charactersUnit(ch, len);
}

void cppCallbackAdapter::meta_tag(varsel_context* context, const char* localname,
                                  const char* prefix, const char* URI, int num_namespaces,
                                  const varsel_namespace* namespaces, int num_attributes,
                                  const varsel_attribute* attributes) {
  cppCallbackAdapter& adapter = adapter_of(context);
  // A meta tag is reported by one event with no matching end, so its name is on the stack just for
  // the length of the handler's call.
  push_name(adapter.handler->get_stack(), prefix, localname);
  adapter.handler->metaTag(localname, prefix, URI, num_namespaces, namespaces, num_attributes,
                           attributes);
  pop_name(adapter.handler->get_stack());
}

void cppCallbackAdapter::comment(varsel_context* context, const char* value) {
  adapter_of(context).handler->comment(value);
}

void cppCallbackAdapter::cdata_block(varsel_context* context, const char* value, int len) {
  adapter_of(context).handler->cdataBlock(value, len);
}

void cppCallbackAdapter::processing_instruction(varsel_context* context, const char* target,
                                                const char* data) {
  adapter_of(context).handler->processingInstruction(target, data);
}

// ---------------------------------------------------------------------------
// VarselController

VarselController::VarselController(const char* filename, const char* encoding)
    : context(checked(varsel_create_context_filename(filename, encoding))) {}

// The context is made from the member copy, not from the parameter that hides it, so the bytes
// last as long as the controller. Creating it in the body means the copy exists by then, whatever
// the order in which the members are declared.
VarselController::VarselController(const std::string& source, const char* encoding)
    : source(source) {
  context =
      checked(varsel_create_context_memory(this->source.data(), this->source.size(), encoding));
}

VarselController::VarselController(FILE* file, const char* encoding)
    : context(checked(varsel_create_context_FILE(file, encoding))) {}

VarselController::VarselController(int fd, const char* encoding)
    : context(checked(varsel_create_context_fd(fd, encoding))) {}

VarselController::VarselController(void* io_context, varsel_read_callback read,
                                   varsel_close_callback close, const char* encoding)
    : context(checked(varsel_create_context_io(io_context, read, close, encoding))) {}

VarselController::VarselController(struct _xmlParserInputBuffer* buffer)
    : context(checked(varsel_create_context_parser_input_buffer(buffer))) {}

VarselController::~VarselController() {
  // The body runs before the members are destroyed, so the context is released while the copied
  // text still exists.
  if (context != nullptr) varsel_free_context(context);
}

void VarselController::parse(VarselHandler* handler) {
  // Done before any event arrives, so the handler can reach this controller, and with it the
  // enable switches, from inside its operations. The handler must not be null.
  handler->set_controller(this);
  cppCallbackAdapter adapter(handler);
  varsel_callbacks callbacks = cppCallbackAdapter::factory();
  context->data = &adapter;
  context->callbacks = &callbacks;
  int status = varsel_parse(context);
  // The adapter and the table die with this call; the switches check for
  // the table before they touch it.
  context->data = nullptr;
  context->callbacks = nullptr;
  if (status == 0) return;
  // The same reason the error callback of the C API is given.
  const varsel_failure_record* failure = varsel_last_failure(context);
  // The failure record is fetched from the context, which outlives the parse, so clearing the two
  // pointers first does not affect it.
  throw SAXError(failure->message, failure->code);
}

// VARSEL_SWITCH(startRoot, start_root) defines enable_startRoot, which sets the start_root entry
// to the forwarder of that name or to null. Outside a parse there is no table, so a call then does
// nothing and is not remembered. Switching an event off takes away its stack work as well: with
// start_element off and end_element on, names are popped that were never pushed, so the two belong
// together when the handler reads the stack.
#define VARSEL_SWITCH(operation, member)                                         \
  void VarselController::enable_##operation(bool enable) {                       \
    if (context == nullptr || context->callbacks == nullptr) return;             \
    context->callbacks->member = enable ? &cppCallbackAdapter::member : nullptr; \
  }

// The first name is the handler's spelling of the event; the second must be both the table's
// member and the adapter's forwarder.
VARSEL_SWITCH(startDocument, start_document)
VARSEL_SWITCH(endDocument, end_document)
VARSEL_SWITCH(startRoot, start_root)
VARSEL_SWITCH(startUnit, start_unit)
VARSEL_SWITCH(startElement, start_element)
VARSEL_SWITCH(endRoot, end_root)
VARSEL_SWITCH(endUnit, end_unit)
VARSEL_SWITCH(endElement, end_element)
VARSEL_SWITCH(charactersRoot, characters_root)
VARSEL_SWITCH(charactersUnit, characters_unit)
VARSEL_SWITCH(metaTag, meta_tag)
VARSEL_SWITCH(comment, comment)
VARSEL_SWITCH(cdataBlock, cdata_block)
VARSEL_SWITCH(processingInstruction, processing_instruction)

#undef VARSEL_SWITCH
