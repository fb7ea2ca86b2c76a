// fuzz_varsel_parallel.cpp - fuzz target: the parallel parse against the one-thread parse.
//
// Parses the input from memory twice, with one thread and with three (pieces cut at every
// unit's end, so that even small inputs are split), and checks that both runs deliver the
// same callbacks with the same arguments and element stacks (runs of text joined), end
// with the same status, call the error callback alike and leave the same failure record:
// message, code, line and column.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzChecks.hpp"
#include "reader/varsel_controller.h"
#include "reader/varsel_parse_observer.hpp"

namespace {

// One Trace lives for the length of one Parse call. Most callbacks reach it through context->data,
// the error callback through `current`.
struct Trace {
  std::string text;
  // Zero equals none of the kinds in use, so the first event of a parse writes a header of its
  // own.
  char last = 0;  // the kind of the last event, to join runs of text
  int errors = 0;
  std::string error;
};

Trace& Of(varsel_context* context) { return *static_cast<Trace*>(context->data); }

// Appends one event: a newline, the kind, the open elements each followed by '/', the unit count
// with 'a' for an archive or 's' otherwise, then the text. Kind 'E' with the stack unit, name and
// a count of 2 in an archive gives "\nEunit/name/2a " before the text.
void Add(varsel_context* context, char kind, const char* text, std::size_t length) {
  Trace& trace = Of(context);
  // A repeated kind continues the open entry without a new header, so unit text delivered as "ab"
  // and "c" reads the same as "abc" in one call. Kinds such as 'C' get a header per call, so for
  // them the number of calls counts too.
  if (!((kind == 'r' || kind == 'u') && trace.last == kind)) {
    trace.text += '\n';
    trace.text += kind;
    for (std::size_t i = 0; i < context->stack_size; ++i) {
      trace.text += context->element_stack[i];
      trace.text += '/';
    }
    trace.text += std::to_string(context->unit_count) + (context->is_archive ? "a " : "s ");
  }
  // The length decides how much is copied, because the parser's text need not end in a NUL. A null
  // text leaves an entry with its header alone.
  if (text != nullptr) trace.text.append(text, length);
  trace.last = kind;
}

void AddString(varsel_context* context, char kind, const char* text) {
  Add(context, kind, text, text != nullptr ? std::strlen(text) : 0);
}

// Flattens a start event into one string, with "-" for a null prefix or URI: unit without prefix
// or URI, with attribute filename="a.c", becomes "-:unit=- at -:filename=a.c". Local names,
// namespace URIs and attribute values are appended unchecked and must not be null.
void Start(varsel_context* context, char kind, const char* localname, const char* prefix,
           const char* URI, int nb_namespaces, const varsel_namespace* namespaces,
           int nb_attributes, const varsel_attribute* attributes) {
  std::string text = std::string(prefix != nullptr ? prefix : "-") + ":" + localname + "=" +
                     (URI != nullptr ? URI : "-");
  for (int i = 0; i < nb_namespaces; ++i)
    text += std::string(" ns ") + (namespaces[i].prefix != nullptr ? namespaces[i].prefix : "-") +
            "=" + namespaces[i].uri;
  for (int i = 0; i < nb_attributes; ++i)
    text += std::string(" at ") + (attributes[i].prefix != nullptr ? attributes[i].prefix : "-") +
            ":" + attributes[i].localname + "=" + attributes[i].value;
  Add(context, kind, text.data(), text.size());
}

void End(varsel_context* context, char kind, const char* localname, const char* prefix,
         const char*) {
  std::string text = std::string(prefix != nullptr ? prefix : "-") + ":" + localname;
  Add(context, kind, text.data(), text.size());
}

// OnError gets no context, so it finds its trace here. The pointer is per thread: OnError must run
// on the thread that called Parse, as any other thread would see null.
thread_local Trace* current = nullptr;

varsel_callbacks Table() {
  varsel_callbacks t;
  t.start_document = [](varsel_context* c) { AddString(c, 'd', c->encoding); };
  t.end_document = [](varsel_context* c) { AddString(c, 'D', nullptr); };
  t.start_root = [](varsel_context* c, const char* l, const char* p, const char* u, int nn,
                    const varsel_namespace* ns, int na,
                    const varsel_attribute* a) { Start(c, 'R', l, p, u, nn, ns, na, a); };
  t.start_unit = [](varsel_context* c, const char* l, const char* p, const char* u, int nn,
                    const varsel_namespace* ns, int na,
                    const varsel_attribute* a) { Start(c, 'U', l, p, u, nn, ns, na, a); };
  t.start_element = [](varsel_context* c, const char* l, const char* p, const char* u, int nn,
                       const varsel_namespace* ns, int na,
                       const varsel_attribute* a) { Start(c, 'E', l, p, u, nn, ns, na, a); };
  t.meta_tag = [](varsel_context* c, const char* l, const char* p, const char* u, int nn,
                  const varsel_namespace* ns, int na,
                  const varsel_attribute* a) { Start(c, 'M', l, p, u, nn, ns, na, a); };
  t.end_root = [](varsel_context* c, const char* l, const char* p, const char* u) {
    End(c, 'r', l, p, u);
  };
  t.end_unit = [](varsel_context* c, const char* l, const char* p, const char* u) {
    End(c, 'x', l, p, u);
  };
  t.end_element = [](varsel_context* c, const char* l, const char* p, const char* u) {
    End(c, 'e', l, p, u);
  };
  t.characters_root = [](varsel_context* c, const char* ch, int len) {
    Add(c, 'r', ch, std::size_t(len));
  };
  t.characters_unit = [](varsel_context* c, const char* ch, int len) {
    Add(c, 'u', ch, std::size_t(len));
  };
  t.comment = [](varsel_context* c, const char* value) { AddString(c, 'c', value); };
  t.cdata_block = [](varsel_context* c, const char* value, int len) {
    Add(c, 'C', value, std::size_t(len));
  };
  t.processing_instruction = [](varsel_context* c, const char* target, const char* data) {
    // The joined string is a temporary that lives until the full expression ends, so the pointer
    // stays valid while AddString copies from it.
    AddString(c, 'p', (std::string(target) + " " + (data != nullptr ? data : "")).c_str());
  };
  return t;
}

// Keeps only the latest message but counts every call, so an extra earlier error still changes the
// outcome.
void OnError(const char* message, int code) {
  ++current->errors;
  current->error = std::string(message) + " " + std::to_string(code);
}

// The whole outcome of one parse, as text.
std::string Parse(const uint8_t* data, std::size_t size, int threads) {
  static varsel_callbacks table = Table();
  Trace trace;
  current = &trace;
  varsel_context* context =
      varsel_create_context_memory(reinterpret_cast<const char*>(data), size, nullptr);
  // If creation fails in both runs, the two strings are equal and the input passes.
  if (context == nullptr) return "no context";
  // The thread count is the one setting that differs between the two runs.
  varsel_set_threads(context, threads);
  varsel_set_parallel_tuning(context, 1, 4);
  context->data = &trace;
  context->error_callback = OnError;
  const int status = varsel_parse_handler(context, &table);
  // The record is copied into the outcome string before the context is freed, so nothing returned
  // refers to it.
  const varsel_failure_record* failure = varsel_last_failure(context);
  std::string outcome = trace.text + "\nstatus " + std::to_string(status) + " errors " +
                        std::to_string(trace.errors) + " " + trace.error + " failure " +
                        failure->message + " " + std::to_string(failure->code) + " " +
                        std::to_string(failure->line) + ":" + std::to_string(failure->column);
  // Holds after failed parses too: whatever the status, no element may remain on the stack.
  FUZZ_CHECK(context->stack_size == 0 && context->element_stack == nullptr);
  varsel_free_context(context);
  // The trace dies on return, so the pointer to it must not outlive this call.
  current = nullptr;
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Empty input is not filtered out; both runs receive it, possibly with null data.
  const std::string one = Parse(data, size, 1);
  const std::string many = Parse(data, size, 3);
  FUZZ_CHECK(one == many);
  return 0;
}
