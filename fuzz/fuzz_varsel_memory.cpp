// fuzz_varsel_memory.cpp - fuzz target: the reader's plain-function API over a memory block.
//
// Feeds the input bytes to `varsel_create_context_memory` and parses them with a callback
// table whose every member reads all of its arguments, the context's element stack and its
// encoding. Each input is parsed twice: once to the end, and once stopped with
// `varsel_stop_parser` from inside the k-th callback (k derived from the input), which must
// silence the parse at once. Checked as well: the stack fields agree with each other, and
// the error callback is called exactly when the parse fails, with a valid message.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzChecks.hpp"
#include "reader/varsel_controller.h"

namespace {

struct ParseRecord {
  std::size_t callbacks = 0;  // callbacks delivered so far
  std::size_t stopAt = 0;     // 0: never stop; otherwise stop inside this callback
  bool stopped = false;
  int errorCalls = 0;
};

ParseRecord& Record(varsel_context* context) { return *static_cast<ParseRecord*>(context->data); }

void TouchContext(varsel_context* context) {
  FUZZ_CHECK(context != nullptr);
  ParseRecord& record = Record(context);
  FUZZ_CHECK(!record.stopped);  // nothing may arrive after a stop request
  FUZZ_CHECK((context->stack_size == 0) == (context->element_stack == nullptr));
  for (std::size_t i = 0; i < context->stack_size; ++i) {
    FUZZ_CHECK(context->element_stack[i] != nullptr);
    fuzz::TouchString(context->element_stack[i]);
  }
  fuzz::TouchString(context->encoding);
  fuzz::touched =
      fuzz::touched + static_cast<unsigned long>(context->is_archive + context->unit_count);
  if (++record.callbacks == record.stopAt) {
    varsel_stop_parser(context);
    record.stopped = true;
  }
}

void TouchElement(varsel_context* context, const char* localname, const char* prefix,
                  const char* uri, int namespaceCount, const varsel_namespace* namespaces,
                  int attributeCount, const varsel_attribute* attributes) {
  fuzz::TouchName(localname, prefix, uri);
  FUZZ_CHECK(namespaceCount >= 0 && attributeCount >= 0);
  FUZZ_CHECK(namespaceCount == 0 || namespaces != nullptr);
  FUZZ_CHECK(attributeCount == 0 || attributes != nullptr);
  for (int i = 0; i < namespaceCount; ++i) {
    fuzz::TouchString(namespaces[i].prefix);
    FUZZ_CHECK(namespaces[i].uri != nullptr);
    fuzz::TouchString(namespaces[i].uri);
  }
  for (int i = 0; i < attributeCount; ++i) {
    FUZZ_CHECK(attributes[i].localname != nullptr && attributes[i].value != nullptr);
    fuzz::TouchString(attributes[i].localname);
    fuzz::TouchString(attributes[i].prefix);
    fuzz::TouchString(attributes[i].uri);
    fuzz::TouchString(attributes[i].value);
  }
  // Touch the context last: a stop request made there must not disturb this call's data.
  TouchContext(context);
}

void OnDocument(varsel_context* context) { TouchContext(context); }

void OnEnd(varsel_context* context, const char* localname, const char* prefix, const char* uri) {
  fuzz::TouchName(localname, prefix, uri);
  TouchContext(context);
}

void OnCharacters(varsel_context* context, const char* characters, int length) {
  fuzz::TouchText(characters, length);
  TouchContext(context);
}

void OnComment(varsel_context* context, const char* text) {
  fuzz::TouchString(text);
  TouchContext(context);
}

void OnInstruction(varsel_context* context, const char* target, const char* data) {
  fuzz::TouchString(target);
  fuzz::TouchString(data);
  TouchContext(context);
}

// The error callback of a context whose `data` is the record being filled.
varsel_context* errorContext = nullptr;

void OnError(const char* message, int code) {
  FUZZ_CHECK(message != nullptr);
  fuzz::TouchString(message);
  fuzz::touched = fuzz::touched + static_cast<unsigned long>(code);
  if (errorContext) ++Record(errorContext).errorCalls;
}

varsel_callbacks AllCallbacks() {
  varsel_callbacks table;
  std::memset(&table, 0, sizeof table);
  table.start_document = OnDocument;
  table.end_document = OnDocument;
  table.start_root = TouchElement;
  table.start_unit = TouchElement;
  table.start_element = TouchElement;
  table.end_root = OnEnd;
  table.end_unit = OnEnd;
  table.end_element = OnEnd;
  table.characters_root = OnCharacters;
  table.characters_unit = OnCharacters;
  table.meta_tag = TouchElement;
  table.comment = OnComment;
  table.cdata_block = OnCharacters;
  table.processing_instruction = OnInstruction;
  return table;
}

// One parse of the input; returns how many callbacks arrived.
std::size_t ParseOnce(const std::uint8_t* data, std::size_t size, std::size_t stopAt) {
  varsel_context* context =
      varsel_create_context_memory(reinterpret_cast<const char*>(data), size, nullptr);
  if (size == 0 || data == nullptr) {
    FUZZ_CHECK(context == nullptr);
    return 0;
  }
  if (!context) return 0;

  ParseRecord record;
  record.stopAt = stopAt;
  varsel_callbacks table = AllCallbacks();
  context->data = &record;
  context->error_callback = OnError;
  errorContext = context;
  int status = varsel_parse_handler(context, &table);
  errorContext = nullptr;

  // The error callback reports every failed parse once, and only failed ones.
  FUZZ_CHECK(record.errorCalls == (status != 0 ? 1 : 0));
  FUZZ_CHECK(!record.stopped || context->stop_requested == 1);
  FUZZ_CHECK(context->unit_count >= 0);
  varsel_free_context(context);
  return record.callbacks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t delivered = ParseOnce(data, size, 0);
  if (delivered > 0) {
    // Stop somewhere inside the parse, at a point that depends on the input.
    std::size_t hash = size;
    for (std::size_t i = 0; i < size; i += 1 + size / 64) hash = hash * 31 + data[i];
    ParseOnce(data, size, 1 + hash % delivered);
  }
  return 0;
}
