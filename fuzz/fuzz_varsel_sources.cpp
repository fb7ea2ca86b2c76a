// fuzz_varsel_sources.cpp - fuzz target: one document, several input sources, one story.
//
// Parses the input bytes through the reader's C API three times: from memory, through
// I/O callbacks that hand out the bytes in short reads whose sizes come from the input
// (down to one byte), and from a file descriptor over a temporary file. Each parse
// records a trace of every callback with its arguments; adjacent text runs of one kind are
// joined, since libxml2 may split text wherever its buffer ends. The three traces and the
// success or failure of the three parses must agree: how the bytes arrive must not change
// what the reader reports.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "fuzz/FuzzChecks.hpp"
#include "reader/varsel_controller.h"

namespace {

struct Trace {
  std::string events;
  char lastText = 0;  // kind of the text run the trace ends with, 0 when none

  void Event(char kind, const char* a = nullptr, const char* b = nullptr, const char* c = nullptr) {
    lastText = 0;
    events += kind;
    for (const char* s : {a, b, c}) {
      events += '|';
      if (s) events += s;
    }
    events += '\n';
  }

  void Text(char kind, const char* ch, int len) {
    if (lastText != kind) {
      events += kind;
      lastText = kind;
    }
    events.append(ch, static_cast<std::size_t>(len));
  }
};

Trace& Of(varsel_context* context) { return *static_cast<Trace*>(context->data); }

void StartLike(char kind, varsel_context* context, const char* localname, const char* prefix,
               const char* uri, int nsCount, const varsel_namespace* ns, int attrCount,
               const varsel_attribute* attrs) {
  Trace& trace = Of(context);
  trace.Event(kind, localname, prefix, uri);
  for (int i = 0; i < nsCount; ++i) trace.Event('n', ns[i].prefix, ns[i].uri);
  for (int i = 0; i < attrCount; ++i)
    trace.Event('a', attrs[i].localname, attrs[i].prefix, attrs[i].value);
  std::string stack;
  for (std::size_t i = 0; i < context->stack_size; ++i)
    stack += std::string(context->element_stack[i]) + "/";
  trace.Event('s', stack.c_str());
}

#define START_CALLBACK(name, kind)                                                  \
  void name(varsel_context* c, const char* l, const char* p, const char* u, int nn, \
            const varsel_namespace* ns, int na, const varsel_attribute* as) {       \
    StartLike(kind, c, l, p, u, nn, ns, na, as);                                    \
  }
START_CALLBACK(OnStartRoot, 'R')
START_CALLBACK(OnStartUnit, 'U')
START_CALLBACK(OnStartElement, 'E')
START_CALLBACK(OnMetaTag, 'M')

void OnEndRoot(varsel_context* c, const char* l, const char* p, const char* u) {
  Of(c).Event('r', l, p, u);
}
void OnEndUnit(varsel_context* c, const char* l, const char* p, const char* u) {
  Of(c).Event('u', l, p, u);
}
void OnEndElement(varsel_context* c, const char* l, const char* p, const char* u) {
  Of(c).Event('e', l, p, u);
}
void OnStartDocument(varsel_context* c) { Of(c).Event('D', c->encoding); }
void OnEndDocument(varsel_context* c) { Of(c).Event('d'); }
void OnCharactersRoot(varsel_context* c, const char* ch, int len) { Of(c).Text('t', ch, len); }
void OnCharactersUnit(varsel_context* c, const char* ch, int len) { Of(c).Text('T', ch, len); }
void OnCdata(varsel_context* c, const char* ch, int len) { Of(c).Text('X', ch, len); }
void OnComment(varsel_context* c, const char* text) { Of(c).Event('C', text); }
void OnInstruction(varsel_context* c, const char* target, const char* data) {
  Of(c).Event('P', target, data);
}

varsel_callbacks Table() {
  varsel_callbacks table;
  std::memset(&table, 0, sizeof table);
  table.start_document = OnStartDocument;
  table.end_document = OnEndDocument;
  table.start_root = OnStartRoot;
  table.start_unit = OnStartUnit;
  table.start_element = OnStartElement;
  table.end_root = OnEndRoot;
  table.end_unit = OnEndUnit;
  table.end_element = OnEndElement;
  table.characters_root = OnCharactersRoot;
  table.characters_unit = OnCharactersUnit;
  table.meta_tag = OnMetaTag;
  table.comment = OnComment;
  table.cdata_block = OnCdata;
  table.processing_instruction = OnInstruction;
  return table;
}

// Short reads over the input: each read hands out 1 to 16 bytes, sizes cycling through a
// pattern taken from the input itself.
struct Trickle {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool closed = false;
};

int TrickleRead(void* self, char* buffer, int length) {
  auto* source = static_cast<Trickle*>(self);
  FUZZ_CHECK(!source->closed);
  if (source->at >= source->size) return 0;
  std::size_t step = 1 + source->data[source->at % source->size] % 16;
  std::size_t n = std::min({step, source->size - source->at, static_cast<std::size_t>(length)});
  std::memcpy(buffer, source->data + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

int TrickleClose(void* self) {
  static_cast<Trickle*>(self)->closed = true;
  return 0;
}

// Parses one context and returns whether it succeeded; the trace goes to `trace`.
bool Parse(varsel_context* context, Trace& trace) {
  FUZZ_CHECK(context != nullptr);
  varsel_callbacks table = Table();
  context->data = &trace;
  int status = varsel_parse_handler(context, &table);
  varsel_free_context(context);
  return status == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size == 0) return 0;

  Trace fromMemory;
  bool memoryOk = Parse(
      varsel_create_context_memory(reinterpret_cast<const char*>(data), size, nullptr), fromMemory);

  Trace trickled;
  Trickle source{data, size};
  bool trickleOk =
      Parse(varsel_create_context_io(&source, TrickleRead, TrickleClose, nullptr), trickled);
  FUZZ_CHECK(source.closed);

  Trace fromDescriptor;
  bool descriptorOk = false;
  if (std::FILE* file = std::tmpfile()) {
    FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
    std::fflush(file);
    std::rewind(file);
    descriptorOk = Parse(varsel_create_context_fd(fileno(file), nullptr), fromDescriptor);
    std::fclose(file);
  } else {
    return 0;
  }

  FUZZ_CHECK(memoryOk == trickleOk);
  FUZZ_CHECK(memoryOk == descriptorOk);
  if (memoryOk) {
    FUZZ_CHECK(fromMemory.events == trickled.events);
    FUZZ_CHECK(fromMemory.events == fromDescriptor.events);
  }
  return 0;
}
