// AllocationWrappers.hpp - functions that hand out memory they got from an allocator.
//
// A wrapper such as `void *xmalloc(size_t n) { void *p = malloc(n); if (!p)
// abort(); return p; }` returns a block an allocator made (a library row or
// summary that returns `new`, a `new` expression, or another wrapper, to any
// depth) without keeping it: within the body the block's address moves only
// through the body's own nodes (locals and temporaries) into the result, is
// stored only into the block itself, and is passed only to library functions
// whose summaries keep no argument (free, memset, memcpy's destination, whose
// result then carries the address on). A store into a global, a copy into
// another function's node, a call of a function with a body or of an unknown
// one, each keeps it. The search reads the constraints of each body before
// the solver runs; it looks at addresses the body holds in its own nodes, not
// at what it stores in memory and reads back, which is why the copies made
// per call site (CallContexts) never rely on it for soundness. Analysis layer.
#ifndef VANTOR_WHOLEPROGRAM_ALLOCATIONWRAPPERS_HPP
#define VANTOR_WHOLEPROGRAM_ALLOCATIONWRAPPERS_HPP

#include <cstddef>
#include <functional>
#include <vector>

#include "solver/ConstraintGraph.hpp"
#include "wholeprogram/FunctionBodies.hpp"
#include "wholeprogram/LibrarySummaries.hpp"
#include "wholeprogram/ProgramFacts.hpp"

namespace VantorAnalysis {

/// What a call site's callee is, as the caller of the search knows it.
struct SiteCallee {
  /// The summary calls of the site follow (the user's or the library's),
  /// or nullptr.
  const LibrarySummary* summary = nullptr;
  /// The index of the callee's body in the bodies searched, when the call
  /// goes to a function with a body and no summary; -1 otherwise.
  std::ptrdiff_t body = -1;
  /// The callee is a constructor: the object it builds may be its `this`.
  bool constructor = false;
};

/// True when calls following `summary` return a new heap object.
bool SummaryAllocates(const LibrarySummary& summary);

/// Marks every body of `bodies` that is an allocation wrapper. `callee`
/// tells what each direct call site of the facts calls.
std::vector<bool> FindAllocationWrappers(const std::vector<OwnedBody>& bodies,
                                         const ProgramFacts& facts, const ConstraintGraph& graph,
                                         const std::function<SiteCallee(std::size_t)>& callee);

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_ALLOCATIONWRAPPERS_HPP
