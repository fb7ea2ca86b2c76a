// ThreadCount.hpp - how many threads the machine runs at once.
//
// The one default of both programs' -j: the files vantor-mark converts at a
// time and the threads vantor's reader parses each input with. Header only,
// so that vantor, which never links the front end's library, shares it too.
// Part of the frontend layer; it uses the standard library only.
#ifndef VANTOR_FRONTEND_THREADCOUNT_HPP
#define VANTOR_FRONTEND_THREADCOUNT_HPP

#include <thread>

namespace VantorFrontend {

/// The number of threads the machine runs at once (at least 1).
inline unsigned DefaultThreadCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores != 0 ? cores : 1;
}

}  // namespace VantorFrontend

#endif  // VANTOR_FRONTEND_THREADCOUNT_HPP
