// ReaderThreads.hpp - how many threads vantor's reader parses each input with.
//
// One `-j N` sets both the number of source files converted at a time and
// the threads the reader parses a Tessel input with; without it both take
// the number of cores. Tools layer; nothing here owns anything.
#ifndef VANTOR_TOOLS_READERTHREADS_HPP
#define VANTOR_TOOLS_READERTHREADS_HPP

#include <memory>
#include <thread>

#include "reader/VarselController.hpp"

namespace VantorDriver {

/// `requested` when it is given (not 0), else the number of cores (at least 1).
inline unsigned ReaderThreads(unsigned requested) {
  if (requested != 0) return requested;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores != 0 ? cores : 1;
}

/// `controller`, set to read with `threads` threads.
inline std::unique_ptr<VarselController> ReadingWith(std::unique_ptr<VarselController> controller,
                                                     unsigned threads) {
  controller->setThreads(static_cast<int>(threads));
  return controller;
}

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_READERTHREADS_HPP
