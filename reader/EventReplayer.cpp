// EventReplayer.cpp - calls the caller's table for each recorded callback, in order.
#include "reader/EventReplayer.hpp"

#include <cstdio>
#include <new>

#include <libxml/xmlerror.h>

#include "reader/varsel_failure.h"

namespace {

// Recorded as the failure text when a caller's callback throws. The exception itself is swallowed
// in deliver, so this message and the last position are what remain of it.
const char* const callback_exception_message = "parse stopped by an exception from a callback";

}  // namespace

// The context outlives the replayer, and its element_stack points into entries, so both fields are
// reset before that storage goes.
EventReplayer::~EventReplayer() {
  context->stack_size = 0;
  context->element_stack = nullptr;
}

// Must follow each change to entries: push_back may move the array, leaving the context's old
// pointer dangling. An empty stack is shown as null.
void EventReplayer::publish() {
  context->stack_size = entries.size();
  context->element_stack = entries.empty() ? nullptr : entries.data();
}

// Reads one start record and calls the matching member. Fields must be read in the order they were
// written, since nothing in the arena marks where one begins. The archive flag and unit count are
// updated first, so the callback already sees them.
void EventReplayer::start(EventReader& in, event_op op) {
  bool meta_reported = true;
  if (op == event_op::start_root) context->is_archive = int(in.op());
  if (op == event_op::start_unit) context->unit_count += int(in.op());
  // Flags are used up in the order the tags were collected. With [false, true] queued, the first
  // meta tag is read but not reported and the second is; with nothing queued, a tag is reported.
  if (op == event_op::meta_tag && !meta_kept.empty()) {
    meta_reported = meta_kept.front();
    meta_kept.pop_front();
  }
  const char* localname = in.string();
  const char* prefix = in.string();
  const char* URI = in.string();
  const int nb_namespaces = int(in.u32());
  namespaces.resize(std::size_t(nb_namespaces));
  for (varsel_namespace& entry : namespaces) {
    entry.prefix = in.string();
    entry.uri = in.string();
  }
  const int nb_attributes = int(in.u32());
  attributes.resize(std::size_t(nb_attributes));
  for (varsel_attribute& entry : attributes) {
    entry.localname = in.string();
    entry.prefix = in.string();
    entry.uri = in.string();
    entry.value = in.string();
  }
  const varsel_namespace* ns = nb_namespaces != 0 ? namespaces.data() : nullptr;
  const varsel_attribute* at = nb_attributes != 0 ? attributes.data() : nullptr;
  varsel_start_callback varsel_callbacks::*member = &varsel_callbacks::start_element;
  switch (op) {
    case event_op::start_root:
      member = &varsel_callbacks::start_root;
      break;
    case event_op::start_unit:
      member = &varsel_callbacks::start_unit;
      break;
    case event_op::meta_tag:
      // Returns only now, after the whole record has been read, so that the reader stands at the
      // next operation byte.
      if (!meta_reported) return;
      member = &varsel_callbacks::meta_tag;
      break;
    default:
      break;
  }
  call(member, localname, prefix, URI, nb_namespaces, ns, nb_attributes, at);
}

// One loop over a recording with a case per kind of event. It stays whole: it is the
// calling thread's inner loop of a parallel parse, and its cases share the reader, the
// stack of open names and the count of events walked, which helpers would pass around.
bool EventReplayer::deliver(const EventArena& arena, const Placement& placement) {
  if (ended()) return false;
  EventReader in(arena);
  // Counts callbacks of this arena only, not stack records; stopped_in uses the count to halt its
  // second parse at the same callback.
  walked = 0;
  try {
    while (!in.done()) {
      const event_op op = in.op();
      if (op == event_op::push) {
        // The name is copied because an element may stay open after its arena has been recycled.
        names.emplace_back(in.string());
        entries.push_back(names.back().c_str());
        publish();
        continue;
      }
      if (op == event_op::pop) {
        if (!names.empty()) {
          names.pop_back();
          entries.pop_back();
        }
        publish();
        continue;
      }
      if (op == event_op::clear) {
        names.clear();
        entries.clear();
        publish();
        continue;
      }
      if (op == event_op::meta_collected) {
        // The SAX2 layer keeps a meta tag only when the table then reports them.
        const varsel_callbacks* table = context->callbacks;
        meta_kept.push_back(table != nullptr && table->meta_tag != nullptr);
        continue;
      }
      ++walked;
      EventRecorder::Position raw;
      raw.line = int(in.u32());
      raw.column = int(in.u32());
      // For example, with resume 3:8 and base 120:5, raw 3:20 becomes 120:17 and raw 5:4 becomes
      // 122:4.
      position = placement.map(raw);
      switch (op) {
        case event_op::start_document:
          varsel_keep_encoding(context, in.string());
          call(&varsel_callbacks::start_document);
          break;
        case event_op::end_document:
          call(&varsel_callbacks::end_document);
          break;
        case event_op::start_root:
        case event_op::start_unit:
        case event_op::start_element:
        case event_op::meta_tag:
          start(in, op);
          break;
        case event_op::end_root:
        case event_op::end_unit:
        case event_op::end_element: {
          // Separate statements fix the reading order; C++ leaves the evaluation order of call
          // arguments open.
          const char* localname = in.string();
          const char* prefix = in.string();
          const char* URI = in.string();
          call(op == event_op::end_root   ? &varsel_callbacks::end_root
               : op == event_op::end_unit ? &varsel_callbacks::end_unit
                                          : &varsel_callbacks::end_element,
               localname, prefix, URI);
          break;
        }
        case event_op::characters_root:
        case event_op::characters_unit:
        case event_op::cdata_block: {
          int length = 0;
          const char* text = in.bytes(length);
          call(op == event_op::characters_root   ? &varsel_callbacks::characters_root
               : op == event_op::characters_unit ? &varsel_callbacks::characters_unit
                                                 : &varsel_callbacks::cdata_block,
               text, length);
          break;
        }
        case event_op::comment:
          // The argument is read even when the table has no comment member, so the reader still
          // moves past the text.
          call(&varsel_callbacks::comment, in.string());
          break;
        case event_op::processing_instruction: {
          const char* target = in.string();
          const char* data = in.string();
          call(&varsel_callbacks::processing_instruction, target, data);
          break;
        }
        default:
          break;
      }
      // Checked after each callback record; the rest of the arena then stays undelivered.
      if (context->stop_requested != 0) return false;
    }
  } catch (...) {
    // A throwing callback skips the reset in call, so the flag is still set here. Otherwise the
    // exception came from the replayer's own containers and is treated as exhausted memory.
    if (in_callback) {
      in_callback = false;
      exception = true;
      varsel_record_failure(context, callback_exception_message, XML_ERR_USER_STOP, position.line,
                            position.column);
    } else {
      out_of_memory = true;
      std::fputs("ERROR allocating memory", stderr);
      varsel_record_failure(context, "out of memory", XML_ERR_NO_MEMORY, position.line,
                            position.column);
    }
    varsel_stop_parser(context);
    return false;
  }
  return true;
}
