// ReaderThreads.hpp - how many threads vantor's reader parses each input with.
//
// One `-j N` sets both the number of source files converted at a time and
// the threads the reader parses a Tessel input with; without it both take
// the number of cores (the front end's DefaultThreadCount, the one default of
// both programs). The count is handed to the reader as it is: the reader
// alone makes a count below 1 one thread. Tools layer; nothing here owns
// anything.
#ifndef VANTOR_TOOLS_READERTHREADS_HPP
#define VANTOR_TOOLS_READERTHREADS_HPP

#include <memory>

#include "frontend/ThreadCount.hpp"
#include "reader/VarselController.hpp"

namespace VantorDriver {

/// `requested` when it is given (not 0), else the number of cores (at least 1).
inline unsigned ReaderThreads(unsigned requested) {
  return requested != 0 ? requested : VantorFrontend::DefaultThreadCount();
}

/// `controller`, set to read with `threads` threads.
inline std::unique_ptr<VarselController> ReadingWith(std::unique_ptr<VarselController> controller,
                                                     unsigned threads) {
  controller->setThreads(static_cast<int>(threads));
  return controller;
}

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_READERTHREADS_HPP
