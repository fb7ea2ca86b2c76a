// ParallelConverter.hpp - converting many files side by side, handed on in order.
//
// ConvertInOrder runs the front end on a list of jobs with a number of
// worker threads and hands each converted file to a callback on the calling
// thread, strictly in the order of the list, as soon as it and all before it
// are done. The largest files are started first, so that a long parse does
// not start last and leave the other threads idle at the end. At most
// 2 * `window` converted files wait for their turn at any time (a file is
// started by size only while fewer than `window` are started and not handed
// on, otherwise only the first file not started, within `window` places of
// the next one to be handed on), so memory is bounded by the largest files,
// not by their number. clang's messages for each file are collected with it
// and handed on together, so they come out in order too. With one thread
// (or one file) the content can instead be streamed: it goes to the caller
// as it is written, so that a large unit's text is never held whole. Part of
// the frontend layer; the callback borrows each result for the call only.
#ifndef VANTOR_FRONTEND_PARALLELCONVERTER_HPP
#define VANTOR_FRONTEND_PARALLELCONVERTER_HPP

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/CompilationDatabase.hpp"
#include "frontend/SourceMarker.hpp"
#include "frontend/ThreadCount.hpp"

namespace VantorFrontend {

/// One converted file as it is handed on.
struct ConvertedFile {
  MarkedUnit unit;
  std::string diagnostics;  ///< clang's warnings and errors, and the front end's own
  std::uint64_t bytes = 0;  ///< the size of the source file
};

/// Called once per job, in order, on the calling thread.
using ConvertedFileSink = std::function<void(std::size_t index, ConvertedFile& file)>;

/// Takes the content of files converted on the calling thread as it is written.
class ConvertedFileStream {
 public:
  virtual ~ConvertedFileStream() = default;
  /// File `index` is parsed and its content follows through Write: file has
  /// its unit (content empty), size and the messages so far, which the sink
  /// is then not given again.
  virtual void Start(std::size_t index, ConvertedFile& file) = 0;
  virtual void Write(std::string_view text) = 0;
};

/// Converts every job with `threads` threads (1: on the calling thread only)
/// and hands the results to `sink` in order; `window` (at least `threads`)
/// bounds how many wait. A job's options.diagnostics is ignored: the
/// messages arrive with the result. An exception thrown by `sink` stops the
/// workers and passes through once they have ended. When a stream is given
/// and one thread converts (threads is 1 or there is one job), each file's
/// content goes to the stream, between its Start and the sink's call for it,
/// which has the unit with its content empty and the messages since Start; a
/// file that fails before it is parsed has no Start.
void ConvertInOrder(const std::vector<ConversionJob>& jobs, unsigned threads, std::size_t window,
                    const ConvertedFileSink& sink, ConvertedFileStream* stream = nullptr);

}  // namespace VantorFrontend

#endif  // VANTOR_FRONTEND_PARALLELCONVERTER_HPP
