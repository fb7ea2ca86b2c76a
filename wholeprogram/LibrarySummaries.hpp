// LibrarySummaries.hpp - what functions without a body do to pointers, as data.
//
// A summary is a list of effects written in a small language, one function
// per line, the same for the built-in table of the C library and POSIX
// (LibraryTable.cpp) and for the files of `--summaries`:
//
//   NAME ARITY EFFECT; EFFECT; ...        # a comment runs to the end of the line
//
// ARITY is the number of named parameters, `N+` when more may follow, or
// `macro`. An EFFECT is `none`, `copy $D $S` (memcpy: what the objects $S
// points to hold goes to those $D points to, records field by field),
// `TARGET = VALUE`, `call VALUE(VALUE, ...)` (the functions VALUE holds
// are called with those arguments; `TARGET = call ...` keeps their result),
// `print $F $A` (printf: the arguments from $A on are formatted by the
// format $F, and those written with %p escape, all of them when the format
// is not a string literal; `print $F *$A`: the arguments are what the
// va_list $A holds) or `scan $F $A` (scanf: the objects the arguments from
// $A on point to, those read with %p, point to the world; `scan $F *$A`
// for a va_list).
// Values: `$N` (argument N), `*$N` (what argument N's objects hold), `$N.*`
// (every cell of argument N's objects: the objects and all their fields),
// `*$N.*`, `new` (a heap object of the call site), `world` (whatever
// escaped the program), `&NAME` (the address of the library's own object
// NAME, `static@NAME`), `NAME` (what that object holds) and `_` (no
// pointer). Targets: `ret`, `*$N`, `*$N.*`, `NAME` and `world` (the value
// escapes). Analysis layer; plain data and its parser.
#ifndef VANTOR_WHOLEPROGRAM_LIBRARYSUMMARIES_HPP
#define VANTOR_WHOLEPROGRAM_LIBRARYSUMMARIES_HPP

#include <cstddef>
#include <istream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace VantorAnalysis {

/// Where a value of a summary comes from, or where it goes.
struct SummaryValue {
  enum class Kind {
    None,           ///< `_`: no pointer
    Argument,       ///< `$N`
    Pointee,        ///< `*$N`
    Cells,          ///< `$N.*`
    CellContents,   ///< `*$N.*`
    New,            ///< `new`
    World,          ///< `world`
    StaticAddress,  ///< `&NAME`
    Static,         ///< `NAME`
    Result,         ///< `ret` (targets only)
  };
  Kind kind = Kind::None;
  std::size_t argument = 0;
  std::string name;  ///< of a static object
};

struct SummaryEffect {
  enum class Kind { Assign, Copy, Call, Print, Scan };
  Kind kind = Kind::Assign;
  /// Assign: where; Copy: the destination argument; Call: the result's;
  /// Print and Scan: the format argument
  SummaryValue target;
  /// Assign: what; Copy: the source argument; Call: the callee; Print and
  /// Scan: the first argument formatted (Argument), or the va_list (Pointee)
  SummaryValue source;
  std::vector<SummaryValue> arguments;  ///< Call
};

struct LibrarySummary {
  std::string name;
  /// Named parameters; -1 for a macro.
  int parameters = 0;
  bool variadic = false;
  std::vector<SummaryEffect> effects;
};

/// Parses one line; false with `error` set when it does not parse. An empty
/// or comment line parses to a summary without a name.
bool ParseSummaryLine(std::string_view line, LibrarySummary& summary, std::string& error);

/// Reads every line of `in` into `summaries` (a later line replaces an
/// earlier one of the same name); on an error, false with `error` naming
/// the line ("LINE: reason").
bool ReadSummaries(std::istream& in, std::map<std::string, LibrarySummary>& summaries,
                   std::string& error);

/// The built-in summary of `name`, or nullptr when the table has none.
const LibrarySummary* LibrarySummaryOf(std::string_view name);

/// Every row of the built-in table, parsed, by name.
const std::map<std::string, LibrarySummary>& LibraryTable();

/// The effects `--summary NAME=EFFECT` names.
enum class LibraryEffect {
  Unknown,          ///< not one of the names below
  Allocates,        ///< "alloc": returns a new heap object
  Reallocates,      ///< "realloc": a new heap object, or the first argument's
  CopiesMemory,     ///< "copy": *first ⊇ *second, and returns the first
  ReturnsFirst,     ///< "first": returns (a pointer into) the first argument
  NoPointerEffect,  ///< "none": nothing to pointers
};

/// The effect named on a command line: "alloc", "realloc", "copy", "first"
/// or "none"; Unknown for anything else.
LibraryEffect LibraryEffectNamed(std::string_view name);

/// The summary of `name` doing `effect` (not Unknown).
LibrarySummary SummaryOfEffect(const std::string& name, LibraryEffect effect);

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_LIBRARYSUMMARIES_HPP
