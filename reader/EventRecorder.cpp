// EventRecorder.cpp - writes the callbacks of a recording parse as records of an EventArena.
//
// Every callback of the table becomes one record with the parser's line and
// column; the element stack's changes and the collection of meta tags become
// records of their own, in the order the SAX2 layer makes them. Reader
// layer, internal.
#include "reader/EventRecorder.hpp"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

namespace {

// The depth libxml2 reports while a unit directly inside the root ends: the
// root and the unit are both still on its name stack.
constexpr int unit_end_depth = 2;

}  // namespace

// A recorder that resumes begins with started false, so its callbacks and stack changes are
// dropped until resumed() is called; one that does not resume records from the first callback.
EventRecorder::EventRecorder(bool resumes, long expected_end, const std::atomic<bool>* abort)
    : callbacks(table()),
      resumes(resumes),
      expected_end(expected_end),
      abort(abort),
      started(!resumes) {}

// The context keeps plain pointers to this recorder and to its callbacks member, so the recorder
// must stay at the same address until the parse is over. The data pointer has to be the recorder
// itself, because of() casts it back in every callback.
void EventRecorder::attach(varsel_context* context) {
  this->context = context;
  context->data = this;
  context->callbacks = &callbacks;
  varsel_set_parse_observer(context, this);
}

// Stack records hold no line or column, and they bypass after(): they do not count towards
// stop_after() and do not set off a flush. They leave with the arena at the next flush that a
// callback causes, or with whatever takes the arena at the end.
void EventRecorder::pushed(const char* name) {
  if (!started || complete) return;
  arena.op(event_op::push);
  arena.shared_string(name);
}

void EventRecorder::popped() {
  if (!started || complete) return;
  arena.op(event_op::pop);
}

void EventRecorder::cleared() {
  if (!started || complete) return;
  arena.op(event_op::clear);
}

// Only the moment of collection is noted here. The tag's content comes in a later meta_tag record,
// which the replayer pairs with this one by order.
void EventRecorder::meta_collected() {
  if (!started || complete) return;
  arena.op(event_op::meta_collected);
}

// Recording begins here. The step over '>' adds one to the column, so a placement is set one
// short: for column 8 the parser gets 7 and reaches 8 after the '>'. For the same reason
// resume_position takes the column plus one, which for a placed recorder gives the placement back.
void EventRecorder::resumed(xmlParserCtxtPtr parser) {
  // The parser stands on the '>' that the next step passes.
  if (placed && parser->input != nullptr) {
    parser->input->line = placement.line;
    parser->input->col = placement.column - 1;
  }
  if (parser->input != nullptr) {
    resume_position.line = parser->input->line;
    resume_position.column = parser->input->col + 1;
  }
  started = true;
}

// The abort flag is tested before started, so a resumed piece can be stopped even while its
// callbacks are still being dropped. A relaxed load is enough, as no other data is read on the
// strength of the flag.
bool EventRecorder::live(varsel_context* context) {
  if (abort != nullptr && abort->load(std::memory_order_relaxed)) {
    varsel_stop_parser(context);
    return false;
  }
  return started && !complete;
}

// The replayer reads back the op, the line and the column in this order before it looks at the
// rest of the record. Without an input both numbers are 0.
void EventRecorder::header(varsel_context* context, event_op op) {
  arena.op(op);
  const xmlParserInput* input = context->parser_context->input;
  arena.u32(std::uint32_t(input != nullptr ? input->line : 0));
  arena.u32(std::uint32_t(input != nullptr ? input->col : 0));
}

// Must run only after the last field of a record, since the sink may take the arena and would
// split an unfinished record. With stop_after(3) the third record is still written in full before
// the parse is told to stop. The default of -1 is not reached by counting up from 1, and a flush
// size of 0 hands over the arena after each callback.
void EventRecorder::after(varsel_context* context) {
  if (++recorded == stop_at) varsel_stop_parser(context);
  if (sink != nullptr && arena.size() >= flush_bytes) sink->flush(*this);
}

// EventReplayer::start reads these fields in the same order, including the extra flag that only
// root and unit records carry, so both methods must change together.
void EventRecorder::start(varsel_context* context, event_op op, const char* localname,
                          const char* prefix, const char* URI, int nb_namespaces,
                          const varsel_namespace* namespaces, int nb_attributes,
                          const varsel_attribute* attributes) {
  if (!live(context)) return;
  header(context, op);
  if (op == event_op::start_root) arena.op(event_op(context->is_archive != 0 ? 1 : 0));
  if (op == event_op::start_unit) {
    // A piece's own context counts units from its own start, so its number means nothing in the
    // whole document. The record says only whether the count changed since the last unit's start,
    // and the replayer adds that 0 or 1 to the caller's running count.
    arena.op(event_op(context->unit_count != last_units ? 1 : 0));
    last_units = context->unit_count;
  }
  arena.shared_string(localname);
  arena.shared_string(prefix);
  arena.shared_string(URI);
  arena.u32(std::uint32_t(nb_namespaces));
  for (int i = 0; i < nb_namespaces; ++i) {
    arena.shared_string(namespaces[i].prefix);
    arena.shared_string(namespaces[i].uri);
  }
  arena.u32(std::uint32_t(nb_attributes));
  for (int i = 0; i < nb_attributes; ++i) {
    arena.shared_string(attributes[i].localname);
    arena.shared_string(attributes[i].prefix);
    arena.shared_string(attributes[i].uri);
    arena.string(attributes[i].value);
  }
  after(context);
}

// The names are written first, so the end tag that completes a piece is itself recorded; complete
// silences only what follows, such as the root's end tag added behind the piece.
void EventRecorder::end(varsel_context* context, event_op op, const char* localname,
                        const char* prefix, const char* URI) {
  if (!live(context)) return;
  header(context, op);
  arena.shared_string(localname);
  arena.shared_string(prefix);
  arena.shared_string(URI);
  // The sign test also keeps an unset expected_end of -1 from matching the -1 that xmlByteConsumed
  // returns on error.
  if (op == event_op::end_unit && expected_end >= 0) {
    xmlParserCtxtPtr parser = context->parser_context;
    // Both conditions are needed: the depth rules out a unit nested deeper, and the byte offset
    // rules out an earlier unit of the same piece. If a prefix of 40 bytes stands before 1000
    // bytes of piece, only a unit that ends at byte 1040 counts.
    if (parser->nameNr == unit_end_depth && xmlByteConsumed(parser) == expected_end) {
      complete = true;
      end_position.line = parser->input->line;
      end_position.column = parser->input->col;
    }
  }
  after(context);
}

// The lambdas capture nothing, so they convert to plain function pointers; each finds its recorder
// through the context's data.
varsel_callbacks EventRecorder::table() {
  varsel_callbacks t;
  t.start_document = [](varsel_context* c) {
    EventRecorder& r = of(c);
    if (!r.live(c)) return;
    r.header(c, event_op::start_document);
    // The replayer hands this string to the caller's context, so a parse that has no encoding set
    // is delivered as UTF-8.
    r.arena.string(c->encoding != nullptr ? c->encoding : "UTF-8");
    r.after(c);
  };
  t.end_document = [](varsel_context* c) {
    EventRecorder& r = of(c);
    if (!r.live(c)) return;
    r.header(c, event_op::end_document);
    r.after(c);
  };
  t.start_root = [](varsel_context* c, const char* l, const char* p, const char* u, int nn,
                    const varsel_namespace* ns, int na, const varsel_attribute* a) {
    of(c).start(c, event_op::start_root, l, p, u, nn, ns, na, a);
  };
  t.start_unit = [](varsel_context* c, const char* l, const char* p, const char* u, int nn,
                    const varsel_namespace* ns, int na, const varsel_attribute* a) {
    of(c).start(c, event_op::start_unit, l, p, u, nn, ns, na, a);
  };
  t.start_element = [](varsel_context* c, const char* l, const char* p, const char* u, int nn,
                       const varsel_namespace* ns, int na, const varsel_attribute* a) {
    of(c).start(c, event_op::start_element, l, p, u, nn, ns, na, a);
  };
  t.meta_tag = [](varsel_context* c, const char* l, const char* p, const char* u, int nn,
                  const varsel_namespace* ns, int na, const varsel_attribute* a) {
    of(c).start(c, event_op::meta_tag, l, p, u, nn, ns, na, a);
  };
  t.end_root = [](varsel_context* c, const char* l, const char* p, const char* u) {
    of(c).end(c, event_op::end_root, l, p, u);
  };
  t.end_unit = [](varsel_context* c, const char* l, const char* p, const char* u) {
    of(c).end(c, event_op::end_unit, l, p, u);
  };
  t.end_element = [](varsel_context* c, const char* l, const char* p, const char* u) {
    of(c).end(c, event_op::end_element, l, p, u);
  };
  t.characters_root = [](varsel_context* c, const char* ch, int len) {
    EventRecorder& r = of(c);
    if (!r.live(c)) return;
    r.header(c, event_op::characters_root);
    // The length goes along with the text because ch is bounded by len and not by a terminator.
    r.arena.bytes_with_nul(ch, std::size_t(len));
    r.after(c);
  };
  t.characters_unit = [](varsel_context* c, const char* ch, int len) {
    EventRecorder& r = of(c);
    if (!r.live(c)) return;
    r.header(c, event_op::characters_unit);
    r.arena.bytes_with_nul(ch, std::size_t(len));
    r.after(c);
  };
  t.comment = [](varsel_context* c, const char* value) {
    EventRecorder& r = of(c);
    if (!r.live(c)) return;
    r.header(c, event_op::comment);
    r.arena.string(value);
    r.after(c);
  };
  t.cdata_block = [](varsel_context* c, const char* value, int len) {
    EventRecorder& r = of(c);
    if (!r.live(c)) return;
    r.header(c, event_op::cdata_block);
    r.arena.bytes_with_nul(value, std::size_t(len));
    r.after(c);
  };
  t.processing_instruction = [](varsel_context* c, const char* target, const char* data) {
    EventRecorder& r = of(c);
    if (!r.live(c)) return;
    r.header(c, event_op::processing_instruction);
    r.arena.string(target);
    r.arena.string(data);
    r.after(c);
  };
  return t;
}
