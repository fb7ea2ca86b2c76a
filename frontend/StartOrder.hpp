// StartOrder.hpp - which file a parallel conversion starts next.
//
// Files are converted by several threads and handed on in the order given.
// StartOrder decides the order they are started in: the largest first, so
// that a long parse does not start last and leave the other threads idle at
// the end, within two bounds on the results that wait to be handed on. A
// file is started by size only while fewer than `window` files are started
// and not yet handed on; beyond that, only the first file not yet started,
// and only when it lies within `window` places of the next file to be handed
// on. At most 2 * window results thus wait, and the file to be handed on next
// can always be started, so a run never stalls. Part of the frontend layer;
// plain bookkeeping with no locking of its own (ConvertInOrder holds its lock
// around every call).
#ifndef VANTOR_FRONTEND_STARTORDER_HPP
#define VANTOR_FRONTEND_STARTORDER_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace VantorFrontend {

class StartOrder {
 public:
  /// sizes[i] is the size of job i; window is at least 1.
  StartOrder(const std::vector<std::uintmax_t>& sizes, std::size_t window)
      : window_(std::max<std::size_t>(window, 1)), started_(sizes.size(), false) {
    bySize_.resize(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) bySize_[i] = i;
    std::stable_sort(bySize_.begin(), bySize_.end(),
                     [&sizes](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
  }

  /// The job to start now, counted as started, or nothing while the bounds hold
  /// every job back (or every job is started).
  std::optional<std::size_t> Next() {
    while (nextBySize_ < bySize_.size() && started_[bySize_[nextBySize_]]) ++nextBySize_;
    while (firstUnstarted_ < started_.size() && started_[firstUnstarted_]) ++firstUnstarted_;
    std::optional<std::size_t> job;
    if (nextBySize_ == bySize_.size()) return job;
    if (startedCount_ - delivered_ < window_)
      job = bySize_[nextBySize_];
    else if (firstUnstarted_ < delivered_ + window_)
      job = firstUnstarted_;
    if (job) {
      started_[*job] = true;
      ++startedCount_;
    }
    return job;
  }

  /// The first `count` jobs have been handed on.
  void Delivered(std::size_t count) { delivered_ = std::max(delivered_, count); }

  bool AllStarted() const { return startedCount_ == started_.size(); }

 private:
  std::size_t window_;
  std::vector<std::size_t> bySize_;  ///< job numbers, largest file first
  std::vector<bool> started_;
  std::size_t nextBySize_ = 0;      ///< the jobs of bySize_ before this place are started
  std::size_t firstUnstarted_ = 0;  ///< the jobs before this number are started
  std::size_t startedCount_ = 0;
  std::size_t delivered_ = 0;
};

}  // namespace VantorFrontend

#endif  // VANTOR_FRONTEND_STARTORDER_HPP
