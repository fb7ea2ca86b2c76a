// EventReplayer.hpp - delivers recorded callbacks to the caller's context and table.
//
// The replayer is the one place where a parallel parse meets the caller: it
// walks the records of each arena in document order and calls the members of
// the context's callback table as the SAX2 layer would have, keeping the
// context's element stack, unit count, archive flag and encoding as they
// would have been. It stops at once when a callback asks for a stop, and
// turns an exception from a callback into the failure the SAX2 layer records.
// Reader layer, internal. The context is borrowed; the replayer owns its
// copy of the element stack.
#ifndef VANTOR_READER_EVENTREPLAYER_HPP
#define VANTOR_READER_EVENTREPLAYER_HPP

#include <deque>
#include <string>
#include <vector>

#include "reader/EventArena.hpp"
#include "reader/EventRecorder.hpp"
#include "reader/varsel_controller.h"

class EventReplayer {
 public:
  /// How the positions of an arena map to the document's: a recording that
  /// resumed after a unit counted from `resume` where the document stood at `base`.
  struct Placement {
    bool resumed = false;
    EventRecorder::Position resume;
    EventRecorder::Position base;

    EventRecorder::Position map(EventRecorder::Position raw) const {
      if (!resumed) return raw;
      if (raw.line == resume.line) return {base.line, base.column + raw.column - resume.column};
      return {base.line + raw.line - resume.line, raw.column};
    }
  };

  explicit EventReplayer(varsel_context* context) : context(context) {}
  ~EventReplayer();
  EventReplayer(const EventReplayer&) = delete;
  EventReplayer& operator=(const EventReplayer&) = delete;

  /// Delivers every record of `arena`; false once delivery has ended: a stop
  /// was requested or a callback threw (see threw()), or memory ran out.
  bool deliver(const EventArena& arena, const Placement& placement);

  /// Whether delivery ended because a callback threw.
  bool threw() const { return exception; }
  /// Whether delivery ended because the replayer's own memory ran out.
  bool exhausted() const { return out_of_memory; }
  /// How many callback records the last call of deliver went through,
  /// the one that ended delivery included.
  int records() const { return walked; }
  /// Whether delivery has ended.
  bool ended() const { return exception || out_of_memory || context->stop_requested != 0; }

 private:
  template <typename Member, typename... Args>
  void call(Member varsel_callbacks::*member, Args... args) {
    const varsel_callbacks* table = context->callbacks;
    if (table == nullptr || table->*member == nullptr) return;
    in_callback = true;
    (table->*member)(context, args...);
    in_callback = false;
  }
  void start(EventReader& in, event_op op);
  void publish();

  varsel_context* context;
  std::deque<std::string> names;  // a deque keeps each name where it is
  std::vector<const char*> entries;
  std::deque<bool> meta_kept;  // per collected meta tag: whether it was kept
  std::vector<varsel_namespace> namespaces;
  std::vector<varsel_attribute> attributes;
  EventRecorder::Position position;
  int walked = 0;
  bool in_callback = false;
  bool exception = false;
  bool out_of_memory = false;
};

#endif  // VANTOR_READER_EVENTREPLAYER_HPP
