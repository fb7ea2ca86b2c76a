// LibrarySummaries.hpp - what C library functions do to pointers.
//
// Functions without a body in the program are looked up here by name. An
// allocator returns a new heap object per call site; realloc returns one and
// also its argument's objects; memcpy-like functions copy what the source's
// objects point to into the destination's; string functions return (a
// pointer into) their first argument; functions such as free do nothing to
// pointers. Analysis layer; the table is constant.
#ifndef VANTOR_WHOLEPROGRAM_LIBRARYSUMMARIES_HPP
#define VANTOR_WHOLEPROGRAM_LIBRARYSUMMARIES_HPP

#include <string_view>

namespace VantorAnalysis {

enum class LibraryEffect {
  Unknown,          ///< not a library function the table knows
  Allocates,        ///< returns a new heap object
  Reallocates,      ///< a new heap object, or the first argument's
  CopiesMemory,     ///< *first ⊇ *second, and returns the first
  ReturnsFirst,     ///< returns (a pointer into) the first argument
  NoPointerEffect,  ///< free, printf, strlen: nothing to pointers
};

LibraryEffect LibraryEffectOf(std::string_view name);

/// The effect named on a command line: "alloc", "realloc", "copy", "first"
/// or "none"; Unknown for anything else.
LibraryEffect LibraryEffectNamed(std::string_view name);

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_LIBRARYSUMMARIES_HPP
