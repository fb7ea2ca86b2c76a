// varsel_parse_observer.hpp - internal hooks through which a recording parse follows the SAX2
// layer.
//
// The parallel reader (ParallelParse.cpp) parses pieces of a document on
// several threads and records what the SAX2 layer reports. Beyond the
// callbacks of the table, a recording must see the element stack change and
// the moment a meta tag is collected, and a piece that starts after a unit
// of an archive must put the layer into the state it has there. This header
// declares that observer and the accessors of the context's internal record
// the parallel reader needs. Reader layer, internal: not installed. The
// observer is the caller's; the context only points at it.
#ifndef VANTOR_READER_VARSEL_PARSE_OBSERVER_HPP
#define VANTOR_READER_VARSEL_PARSE_OBSERVER_HPP

#include <cstddef>

#include <libxml/parser.h>

#include "reader/varsel_controller.h"

/// Told what the SAX2 layer does beyond the callbacks of the table.
class varsel_parse_observer {
 public:
  virtual ~varsel_parse_observer() = default;
  /// `name` (qualified) was pushed on the context's element stack.
  virtual void pushed(const char* name) = 0;
  /// The last entry of the element stack was removed.
  virtual void popped() = 0;
  /// The context's element stack was emptied at the document's end.
  virtual void cleared() = 0;
  /// A meta tag was collected, to be reported after the root.
  virtual void meta_collected() = 0;
  /// Whether the root's start tag puts the parse into the state just after a
  /// unit of an archive ended: root copied and on the stack, archive known,
  /// the next element a unit, text the root's.
  virtual bool resumes_after_unit() const = 0;
  /// That state was taken; the parser stands on the '>' of the root's start tag.
  virtual void resumed(xmlParserCtxtPtr parser) = 0;
};

/// The observer of the next parse of `context`; null (the default) for none.
void varsel_set_parse_observer(varsel_context* context, varsel_parse_observer* observer);
varsel_parse_observer* varsel_parse_observer_of(const varsel_context* context);

/// Whether the parse may read the context's input as plain bytes through its
/// buffer: the context owns the buffer, no encoding was named at creation,
/// the buffer decodes nothing and nothing was parsed from it yet.
bool varsel_input_is_plain(const varsel_context* context);

/// Replaces the failure record of `context` by a copy of this one (the
/// message is copied). Used to hand on the failure of a parse run elsewhere.
void varsel_adopt_failure(varsel_context* context, const varsel_failure_record& failure);

/// Keeps a copy of `encoding` in the context and points `context->encoding` at it.
void varsel_keep_encoding(varsel_context* context, const char* encoding);

/// Tuning of the parallel reader for tests: the size a piece grows to before
/// it is cut at the next unit's end, and how many pieces may be in flight.
/// 0 restores the default.
void varsel_set_parallel_tuning(varsel_context* context, size_t piece_bytes, size_t pieces);
size_t varsel_parallel_piece_bytes(const varsel_context* context);
size_t varsel_parallel_pieces(const varsel_context* context);

/// The parse of varsel_parse, spread over `varsel_threads(context)` threads;
/// varsel_parse calls it for a plain input when more than one thread is asked for.
int varsel_parse_parallel(varsel_context* context);

#endif  // VANTOR_READER_VARSEL_PARSE_OBSERVER_HPP
