// ParallelParse.cpp - varsel_parse spread over threads: split, parse pieces, deliver in order.
//
// Three kinds of thread share one parse. The splitter reads the input as
// plain bytes, finds the ends of an archive's units with UnitSplitter and cuts
// the document into pieces of about a megabyte, each ending with a unit.
// Workers parse each piece on a context of their own (the root's start tag
// in front of it, the root's end tag behind it) and record its callbacks;
// a piece counts only when its parse ended the expected unit at exactly the
// expected byte, with libxml2 back at the root. The calling thread delivers
// the recordings in document order through EventReplayer.
//
// Whatever the splitter cannot vouch for is read as one parse from the point
// it reached: a document that is not an archive, or an odd prolog, is parsed
// whole by the splitter thread itself (a pipeline: it records, the caller
// delivers); the rest of an archive after the root's last unit, after
// anything odd, or from a piece whose parse failed, is parsed on the calling
// thread from that piece on, each callback delivered as it comes. That parse
// sees exactly the bytes, state and positions the one-thread parse would,
// so errors come out as they do there. At most a fixed number of pieces is
// in flight, so memory stays flat however long the document. Reader layer;
// everything here lives for one call of varsel_parse_parallel.
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>

#include "reader/EventArena.hpp"
#include "reader/EventRecorder.hpp"
#include "reader/EventReplayer.hpp"
#include "reader/UnitSplitter.hpp"
#include "reader/varsel_controller.h"
#include "reader/varsel_failure.h"
#include "reader/varsel_parse_observer.hpp"

namespace {

constexpr std::size_t default_piece_bytes = std::size_t(256) << 10;
constexpr std::size_t read_bytes = std::size_t(1) << 20;
constexpr std::size_t segment_bytes = std::size_t(1) << 20;
// A piece that grows past this without a unit's end is not split further.
constexpr std::size_t largest_piece = std::size_t(32) << 20;

using Position = EventRecorder::Position;

// How a parse run on another context ended.
struct Outcome {
  int status = 0;
  std::string message;
  int code = 0;
  int line = 0;
  int column = 0;

  void take(varsel_context* context, int parse_status) {
    status = parse_status;
    if (status == 0) return;
    const varsel_failure_record* failure = varsel_last_failure(context);
    message = failure->message;
    code = failure->code;
    line = failure->line;
    column = failure->column;
  }
};

struct Piece {
  enum class Kind { chunk, segment, raw };
  enum class State { queued, taken, parsed };

  explicit Piece(Kind kind) : kind(kind) {}

  const Kind kind;
  State state = State::queued;
  std::string bytes;     // a chunk's or raw piece's document bytes
  bool resumes = false;  // the bytes start after a unit of the archive
  bool verified = false;
  EventArena events;
  Position resume_position;
  Position end_position;
  bool last = false;  // a pipeline's final segment, carrying its outcome
  Outcome outcome;
};

class ParallelParse {
 public:
  ParallelParse(varsel_context* context, int threads)
      : context(context),
        workers(threads),
        piece_bytes(varsel_parallel_piece_bytes(context) != 0 ? varsel_parallel_piece_bytes(context)
                                                              : default_piece_bytes),
        window_limit(varsel_parallel_pieces(context) != 0 ? varsel_parallel_pieces(context)
                                                          : std::size_t(threads + 4)) {}

  // False when the threads could not be started (nothing was read then).
  bool run(int& status);

 private:
  class SegmentSink;
  class ReplaySink;
  struct DirectSource;

  // Source, read by one thread at a time: the splitter, then whoever it hands over to.
  long read_source(char* buffer, std::size_t length);
  bool fill(std::string& bytes);

  bool push(std::unique_ptr<Piece> piece);
  void splitter_main();
  void split();
  void emit_raw(std::string bytes, bool resumes);
  void run_pipeline(std::string bytes);
  void worker_main();
  void parse_chunk(Piece& piece, std::string& text);
  Outcome stopped_in(const Piece& chunk, Position base, int records);
  bool ready(const Piece& piece) const;
  Outcome run_direct(EventReplayer& replayer, Position base, bool& exhausted);
  void shut_down();
  // For the rare changes every thread must see (call with the mutex held).
  void wake_all() {
    room.notify_all();
    work.notify_all();
    progress.notify_all();
  }

  // Buffers of delivered pieces, handed to the next pieces instead of freed:
  // freeing and faulting in a piece's worth of pages each time cost the
  // calling thread more than the copying.
  EventArena spare_arena();
  std::string spare_bytes();
  void recycle(Piece& piece);

  varsel_context* const context;
  const int workers;
  const std::size_t piece_bytes;
  const std::size_t window_limit;

  // One mutex guards the window; each kind of thread waits on its own
  // condition, so that a change wakes only the threads it concerns.
  std::mutex mutex;
  std::condition_variable room;               // the splitter: the window has room
  std::condition_variable work;               // workers: a chunk is queued
  std::condition_variable progress;           // the caller: the front piece or the end is ready
  std::deque<std::unique_ptr<Piece>> window;  // in document order
  bool source_done = false;
  bool source_failed = false;
  bool splitter_failed = false;
  std::atomic<bool> abort{false};
  std::atomic<bool> chunks_dropped{false};
  std::atomic<bool> pipeline_stopped{false};  // the caller stopped: the pipeline halts
  bool pipeline_done = false;
  Outcome pipeline_outcome;
  std::vector<EventArena> spare_arenas;
  std::vector<std::string> spare_strings;
  std::string prefix;  // the document up to the root's start tag, inclusive
  std::string suffix;  // the root's end tag
  std::size_t buffered_offset = 0;
  bool source_at_end = false;
  std::vector<std::thread> threads;
};

long ParallelParse::read_source(char* buffer, std::size_t length) {
  xmlParserInputBufferPtr input = context->input;
  // What the buffer holds already comes first (all of an in-memory document).
  const std::size_t buffered = input->buffer != nullptr ? xmlBufUse(input->buffer) : 0;
  if (buffered_offset < buffered) {
    std::size_t count = buffered - buffered_offset;
    if (count > length) count = length;
    std::memcpy(buffer, xmlBufContent(input->buffer) + buffered_offset, count);
    buffered_offset += count;
    return long(count);
  }
  if (source_at_end) return 0;
  const int count =
      input->readcallback(input->context, buffer, int(length > (1u << 30) ? (1u << 30) : length));
  if (count <= 0) source_at_end = true;
  if (count < 0) {
    std::lock_guard<std::mutex> lock(mutex);
    source_failed = true;
  }
  return count;
}

bool ParallelParse::fill(std::string& bytes) {
  const std::size_t old = bytes.size();
  bytes.resize(old + read_bytes);
  long count = read_source(&bytes[old], read_bytes);
  bytes.resize(old + std::size_t(count > 0 ? count : 0));
  return count > 0;
}

EventArena ParallelParse::spare_arena() {
  EventArena arena;
  std::lock_guard<std::mutex> lock(mutex);
  if (!spare_arenas.empty()) {
    arena = std::move(spare_arenas.back());
    spare_arenas.pop_back();
  }
  return arena;
}

std::string ParallelParse::spare_bytes() {
  std::string bytes;
  std::lock_guard<std::mutex> lock(mutex);
  if (!spare_strings.empty()) {
    bytes = std::move(spare_strings.back());
    spare_strings.pop_back();
  }
  return bytes;
}

// Keeps at most a window's worth of each, so the spares never hold more than
// the pieces in flight did.
void ParallelParse::recycle(Piece& piece) {
  piece.events.clear();
  piece.bytes.clear();
  std::lock_guard<std::mutex> lock(mutex);
  if (spare_arenas.size() < window_limit) spare_arenas.push_back(std::move(piece.events));
  if (spare_strings.size() < window_limit && piece.bytes.capacity() != 0)
    spare_strings.push_back(std::move(piece.bytes));
}

bool ParallelParse::push(std::unique_ptr<Piece> piece) {
  std::unique_lock<std::mutex> lock(mutex);
  const bool segment = piece->kind == Piece::Kind::segment;
  room.wait(lock,
            [&] { return abort || (segment && pipeline_stopped) || window.size() < window_limit; });
  if (abort || (segment && pipeline_stopped)) return false;
  const bool chunk = piece->kind == Piece::Kind::chunk;
  window.push_back(std::move(piece));
  if (chunk) work.notify_one();
  progress.notify_all();
  return true;
}

void ParallelParse::splitter_main() {
  try {
    split();
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex);
    splitter_failed = true;
  }
  std::lock_guard<std::mutex> lock(mutex);
  source_done = true;
  progress.notify_all();
}

void ParallelParse::split() {
  UnitSplitter splitter;
  std::string pending;  // the bytes since the last cut
  std::size_t position = 0;
  bool cut_once = false;
  bool at_end = false;
  for (;;) {
    if (abort) return;
    switch (splitter.next(pending.data(), pending.size(), position, at_end)) {
      case UnitSplitter::Step::more:
        if (pending.size() > largest_piece) return emit_raw(std::move(pending), cut_once);
        if (!fill(pending)) at_end = true;
        break;
      case UnitSplitter::Step::root_started: {
        std::lock_guard<std::mutex> lock(mutex);
        prefix.assign(pending, 0, position);
        suffix = "</" + splitter.root_name() + ">";
        break;
      }
      case UnitSplitter::Step::unit_ended:
        if (chunks_dropped) return emit_raw(std::move(pending), cut_once);
        if (position >= piece_bytes) {
          std::unique_ptr<Piece> piece(new Piece(Piece::Kind::chunk));
          piece->bytes = spare_bytes();
          piece->bytes.assign(pending, 0, position);
          piece->resumes = cut_once;
          pending.erase(0, position);
          position = 0;
          cut_once = true;
          if (!push(std::move(piece))) return;
        }
        break;
      case UnitSplitter::Step::single:
        return run_pipeline(std::move(pending));
      case UnitSplitter::Step::give_up:
        return emit_raw(std::move(pending), cut_once);
    }
  }
}

void ParallelParse::emit_raw(std::string bytes, bool resumes) {
  std::unique_ptr<Piece> piece(new Piece(Piece::Kind::raw));
  piece->bytes = std::move(bytes);
  piece->resumes = resumes;
  if (!push(std::move(piece))) return;
  for (;;) {
    piece.reset(new Piece(Piece::Kind::raw));
    if (!fill(piece->bytes)) return;
    if (!push(std::move(piece))) return;
  }
}

// The pipeline's recording leaves as a segment whenever it has grown enough.
class ParallelParse::SegmentSink : public EventSink {
 public:
  explicit SegmentSink(ParallelParse& parse) : parse(parse) {}
  void flush(EventRecorder& recorder) override {
    std::unique_ptr<Piece> piece(new Piece(Piece::Kind::segment));
    piece->events = std::move(recorder.arena);
    recorder.arena = parse.spare_arena();
    parse.push(std::move(piece));
  }

 private:
  ParallelParse& parse;
};

// Reads what the splitter kept, then the source itself.
struct ParallelParse::DirectSource {
  ParallelParse* parse;
  std::string kept;
  std::size_t offset = 0;
  bool from_pieces = false;  // the caller's reading: the window's pieces, in order

  static int read(void* self, char* buffer, int length) {
    auto* source = static_cast<DirectSource*>(self);
    for (;;) {
      if (source->offset < source->kept.size()) {
        std::size_t count = source->kept.size() - source->offset;
        if (count > std::size_t(length)) count = std::size_t(length);
        std::memcpy(buffer, source->kept.data() + source->offset, count);
        source->offset += count;
        return int(count);
      }
      if (!source->from_pieces) return int(source->parse->read_source(buffer, std::size_t(length)));
      const int taken = source->next_piece();
      if (taken <= 0) return taken;
    }
  }

  // Takes the next piece of the window once no worker holds it: 1, or 0 at
  // the end, -1 when the source failed there.
  int next_piece() {
    std::unique_lock<std::mutex> lock(parse->mutex);
    parse->progress.wait(lock, [&] {
      return parse->window.empty() ? parse->source_done
                                   : parse->window.front()->state != Piece::State::taken;
    });
    if (parse->window.empty()) return parse->source_failed ? -1 : 0;
    std::unique_ptr<Piece> piece = std::move(parse->window.front());
    parse->window.pop_front();
    parse->room.notify_all();
    lock.unlock();
    kept = std::move(piece->bytes);
    offset = 0;
    return 1;
  }
};

void ParallelParse::run_pipeline(std::string bytes) {
  DirectSource source{this, std::move(bytes)};
  varsel_context* pipe = varsel_create_context_io(&source, &DirectSource::read, nullptr, nullptr);
  std::unique_ptr<Piece> last(new Piece(Piece::Kind::segment));
  last->last = true;
  if (pipe == nullptr) {
    last->outcome.status = -1;
    last->outcome.message = "out of memory";
    last->outcome.code = XML_ERR_NO_MEMORY;
    push(std::move(last));
    return;
  }
  EventRecorder recorder(false, -1, &pipeline_stopped);
  recorder.attach(pipe);
  SegmentSink sink(*this);
  recorder.flush_to(&sink, segment_bytes);
  const int status = varsel_parse(pipe);
  last->events = std::move(recorder.arena);
  last->outcome.take(pipe, status);
  varsel_free_context(pipe);
  {
    std::lock_guard<std::mutex> lock(mutex);
    pipeline_outcome = last->outcome;
    pipeline_done = true;
    progress.notify_all();
  }
  push(std::move(last));
}

void ParallelParse::worker_main() {
  std::string text;  // the piece as parsed, its storage kept from piece to piece
  for (;;) {
    Piece* piece = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex);
      work.wait(lock, [&] {
        if (abort) return true;
        for (const std::unique_ptr<Piece>& candidate : window)
          if (candidate->kind == Piece::Kind::chunk && candidate->state == Piece::State::queued) {
            piece = candidate.get();
            return true;
          }
        return false;
      });
      if (piece == nullptr) return;
      piece->state = Piece::State::taken;
    }
    if (!chunks_dropped) {
      try {
        parse_chunk(*piece, text);
      } catch (...) {
        piece->verified = false;
        piece->events.clear();
      }
    }
    std::lock_guard<std::mutex> lock(mutex);
    piece->state = Piece::State::parsed;
    progress.notify_all();
  }
}

void ParallelParse::parse_chunk(Piece& piece, std::string& text) {
  text.clear();
  if (piece.resumes) text = prefix;
  text += piece.bytes;
  const long expected_end = long(text.size());
  text += suffix;
  varsel_context* part = varsel_create_context_memory(text.data(), text.size(), nullptr);
  if (part == nullptr) return;
  EventRecorder recorder(piece.resumes, expected_end, &chunks_dropped);
  recorder.arena = spare_arena();
  recorder.attach(part);
  const int status = varsel_parse(part);
  varsel_free_context(part);
  piece.verified = status == 0 && recorder.complete;
  if (!piece.verified) return;
  piece.events = std::move(recorder.arena);
  piece.resume_position = recorder.resume_position;
  piece.end_position = recorder.end_position;
}

// What the parse reports when a callback stopped it after `records`
// callbacks of `chunk`: the chunk is parsed again, placed where it stands in
// the document, and stopped at the same callback, so that libxml2 itself says
// how the halted document ends.
Outcome ParallelParse::stopped_in(const Piece& chunk, Position base, int records) {
  Outcome outcome;
  std::string text;
  if (chunk.resumes) text = prefix;
  text += chunk.bytes;
  text += suffix;
  varsel_context* part = varsel_create_context_memory(text.data(), text.size(), nullptr);
  if (part == nullptr) return outcome;
  EventRecorder recorder(chunk.resumes, -1, nullptr);
  if (chunk.resumes) recorder.place_at(base);
  recorder.stop_after(records);
  recorder.attach(part);
  outcome.take(part, varsel_parse(part));
  varsel_free_context(part);
  return outcome;
}

bool ParallelParse::ready(const Piece& piece) const {
  return piece.kind != Piece::Kind::chunk || piece.state == Piece::State::parsed;
}

// Each callback of the direct parse is delivered as it comes; a delivery
// that ended stops that parse.
class ParallelParse::ReplaySink : public EventSink {
 public:
  ReplaySink(EventReplayer& replayer, varsel_context* parse) : replayer(replayer), parse(parse) {}
  void flush(EventRecorder& recorder) override {
    if (!replayer.ended()) replayer.deliver(recorder.arena, EventReplayer::Placement());
    recorder.arena.clear();
    if (replayer.ended()) varsel_stop_parser(parse);
  }

 private:
  EventReplayer& replayer;
  varsel_context* parse;
};

Outcome ParallelParse::run_direct(EventReplayer& replayer, Position base, bool& exhausted) {
  chunks_dropped = true;
  DirectSource source{this, std::string()};
  source.from_pieces = true;
  bool resumes = false;
  {
    std::unique_lock<std::mutex> lock(mutex);
    wake_all();
    resumes = window.front()->resumes;
    if (resumes) source.kept = prefix;
  }
  Outcome outcome;
  varsel_context* tail = varsel_create_context_io(&source, &DirectSource::read, nullptr, nullptr);
  if (tail == nullptr) {
    exhausted = true;
    return outcome;
  }
  EventRecorder recorder(resumes, -1, nullptr);
  if (resumes) recorder.place_at(base);
  recorder.attach(tail);
  ReplaySink sink(replayer, tail);
  recorder.flush_to(&sink, 0);
  const int status = varsel_parse(tail);
  if (!recorder.arena.empty() && !replayer.ended())
    replayer.deliver(recorder.arena, EventReplayer::Placement());
  outcome.take(tail, status);
  varsel_free_context(tail);
  return outcome;
}

void ParallelParse::shut_down() {
  abort = true;
  pipeline_stopped = true;
  chunks_dropped = true;
  {
    std::lock_guard<std::mutex> lock(mutex);
    wake_all();
  }
  for (std::thread& thread : threads)
    if (thread.joinable()) thread.join();
  threads.clear();
}

bool ParallelParse::run(int& status) {
  // The splitter, the only thread that reads, starts last: when a thread
  // cannot be had, nothing has been read and the parse can run without them.
  try {
    for (int i = 0; i < workers; ++i) threads.emplace_back(&ParallelParse::worker_main, this);
    threads.emplace_back(&ParallelParse::splitter_main, this);
  } catch (...) {
    shut_down();
    return false;
  }

  Outcome outcome;
  bool exhausted = false;
  bool direct = false;
  {
    EventReplayer replayer(context);
    Position base;
    for (bool finished = false; !finished;) {
      std::unique_ptr<Piece> piece;
      {
        std::unique_lock<std::mutex> lock(mutex);
        progress.wait(lock, [&] { return window.empty() ? source_done : ready(*window.front()); });
        if (window.empty()) {
          exhausted = true;  // the splitter ran out of memory
          break;
        }
        Piece& front = *window.front();
        if (front.kind == Piece::Kind::raw ||
            (front.kind == Piece::Kind::chunk && !front.verified)) {
          direct = true;
        } else {
          piece = std::move(window.front());
          window.pop_front();
          room.notify_all();
        }
      }
      if (direct) {
        outcome = run_direct(replayer, base, exhausted);
        break;
      }
      EventReplayer::Placement placement;
      if (piece->kind == Piece::Kind::chunk) {
        placement.resumed = piece->resumes;
        placement.resume = piece->resume_position;
        placement.base = base;
      }
      if (!replayer.deliver(piece->events, placement)) {
        if (!replayer.threw() && !replayer.exhausted()) {
          if (piece->kind == Piece::Kind::chunk) {
            outcome = stopped_in(*piece, base, replayer.records());
          } else {
            // The pipeline's parse has gone on meanwhile: it is halted where
            // it stands, and reports as libxml2 ends the halted document there.
            pipeline_stopped = true;
            std::unique_lock<std::mutex> lock(mutex);
            wake_all();
            progress.wait(lock, [&] { return pipeline_done || source_done; });
            outcome = pipeline_outcome;
          }
        }
        break;
      }
      if (piece->kind == Piece::Kind::chunk) base = placement.map(piece->end_position);
      if (piece->last) {
        outcome = piece->outcome;
        finished = true;
      }
      recycle(*piece);
    }
    shut_down();
    if (replayer.threw()) {
      status = -1;
      return true;
    }
    exhausted = exhausted || replayer.exhausted() || splitter_failed;
  }
  if (exhausted) {
    outcome.status = -1;
    outcome.message = "out of memory";
    outcome.code = XML_ERR_NO_MEMORY;
    outcome.line = outcome.column = 0;
  }
  status = outcome.status;
  if (status != 0) {
    varsel_failure_record failure{outcome.message.c_str(), outcome.code, outcome.line,
                                  outcome.column};
    varsel_adopt_failure(context, failure);
    if (context->error_callback != nullptr)
      context->error_callback(varsel_last_failure(context)->message,
                              varsel_last_failure(context)->code);
  }
  return true;
}

}  // namespace

int varsel_parse_parallel(varsel_context* context) {
  ParallelParse parse(context, varsel_threads(context));
  int status = 0;
  if (parse.run(status)) return status;
  // No thread could be started: the parse runs on this thread alone.
  const int threads = varsel_threads(context);
  varsel_set_threads(context, 1);
  status = varsel_parse(context);
  varsel_set_threads(context, threads);
  return status;
}
