// EventRecorder.hpp - records the callbacks and stack changes of one parse into an EventArena.
//
// A recording parse runs the ordinary SAX2 layer over its own context whose
// callback table and parse observer are an EventRecorder. The recorder can
// start late (a piece that resumes after a unit records nothing before the
// root's start tag), stop at a known byte offset (the end of the piece's
// last unit, after which only the piece's closing tag follows), and hand its
// arena to a sink whenever it has grown past a size. Reader layer, internal.
// The recorder owns its arena; context, sink and abort flag are borrowed.
#ifndef VANTOR_READER_EVENTRECORDER_HPP
#define VANTOR_READER_EVENTRECORDER_HPP

#include <atomic>
#include <cstddef>

#include "reader/EventArena.hpp"
#include "reader/varsel_controller.h"
#include "reader/varsel_parse_observer.hpp"

class EventRecorder;

/// Takes over what a recorder has recorded so far.
class EventSink {
 public:
  virtual ~EventSink() = default;
  /// Called with the recorder whose arena reached the flush size; the sink
  /// empties (or takes) the arena.
  virtual void flush(EventRecorder& recorder) = 0;
};

class EventRecorder : public varsel_parse_observer {
 public:
  /// A position in the parser's own counting.
  struct Position {
    int line = 1;
    int column = 1;
  };

  /// `resumes`: the parse starts after a unit (see varsel_parse_observer).
  /// `expected_end`: byte offset at which a unit's end completes the piece,
  /// or -1. `abort`: when it turns true the parse is stopped at the next callback.
  EventRecorder(bool resumes, long expected_end, const std::atomic<bool>* abort);

  /// Makes `context` record into this recorder: its data, callback table and observer.
  void attach(varsel_context* context);

  /// Hands the arena to `sink` whenever a callback left it at least `bytes` long.
  void flush_to(EventSink* sink, std::size_t bytes) {
    this->sink = sink;
    flush_bytes = bytes;
  }

  /// Moves the parser's count of lines and columns to `position` at the
  /// resume point, so that libxml2's own messages name the document's lines.
  void place_at(Position position) {
    placed = true;
    placement = position;
  }

  /// Stops the parse once `records` callbacks have been recorded.
  void stop_after(int records) { stop_at = records; }

  EventArena arena;
  /// Whether the unit ending at `expected_end` was recorded (nothing after it is).
  bool complete = false;
  /// The parser's position at the resume point, just after the root's start tag.
  Position resume_position;
  /// The parser's position just after the unit that completed the piece.
  Position end_position;

  // varsel_parse_observer
  void pushed(const char* name) override;
  void popped() override;
  void cleared() override;
  void meta_collected() override;
  bool resumes_after_unit() const override { return resumes; }
  void resumed(xmlParserCtxtPtr parser) override;

 private:
  static EventRecorder& of(varsel_context* context) {
    return *static_cast<EventRecorder*>(context->data);
  }
  // Whether a record is to be written now; stops the parse on an abort.
  bool live(varsel_context* context);
  void header(varsel_context* context, event_op op);
  void after(varsel_context* context);
  void start(varsel_context* context, event_op op, const char* localname, const char* prefix,
             const char* URI, int nb_namespaces, const varsel_namespace* namespaces,
             int nb_attributes, const varsel_attribute* attributes);
  void end(varsel_context* context, event_op op, const char* localname, const char* prefix,
           const char* URI);
  static varsel_callbacks table();

  varsel_callbacks callbacks;
  varsel_context* context = nullptr;
  const bool resumes;
  const long expected_end;
  const std::atomic<bool>* abort;
  bool started;
  bool placed = false;
  Position placement;
  EventSink* sink = nullptr;
  std::size_t flush_bytes = 0;
  int last_units = 0;
  int recorded = 0;
  int stop_at = -1;
};

#endif  // VANTOR_READER_EVENTRECORDER_HPP
