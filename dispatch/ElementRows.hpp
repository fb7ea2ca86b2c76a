// ElementRows.hpp - what the element table does with each element of the catalogue.
//
// Compile-time views of ParserStates.def for the dispatcher that builds its
// element table from it: the element local name of every state and the kind
// of table row it gets (ordinary, lower-first, actions of its own, or none),
// with the checks that keep the catalogue's columns consistent. Dispatch
// layer; static data only, nothing is owned.
#ifndef VANTOR_DISPATCH_ELEMENTROWS_HPP
#define VANTOR_DISPATCH_ELEMENTROWS_HPP

#include <cstddef>      // std::size_t
#include <cstdint>      // std::uint8_t
#include <string_view>  // element names

#include "dispatch/ParserState.hpp"

namespace VarselEventDispatch {

/// How the element table treats the element that raises a state under its
/// own name; the Rows column of ParserStates.def.
enum class ElementRows : std::uint8_t {
  NoRow,       ///< no entry: the state is raised by a rule, by AddEvent or by nothing
  Ordinary,    ///< start: raise, then emit open; end: emit close, then lower
  LowerFirst,  ///< start as Ordinary; end: lower, then emit close
  Own,         ///< actions of its own, written out by the dispatcher
};

namespace detail {
inline constexpr std::string_view kCatalogueElements[] = {
#define VARSEL_PARSER_STATE(number, name, element, defaults, rows) element,
#include "dispatch/ParserStates.def"
};

inline constexpr ElementRows kCatalogueRows[] = {
#define VARSEL_PARSER_STATE(number, name, element, defaults, rows) ElementRows::rows,
#include "dispatch/ParserStates.def"
};

/// True when exactly the rows that name an element have an entry.
constexpr bool RowsFollowElements() {
  for (std::size_t i = 0; i < kParserStateCount; ++i)
    if (kCatalogueElements[i].empty() != (kCatalogueRows[i] == ElementRows::NoRow)) return false;
  return true;
}

/// How many states have a row of the given kind.
constexpr std::size_t CountRows(ElementRows rows) {
  std::size_t count = 0;
  for (ElementRows each : kCatalogueRows) count += each == rows ? 1 : 0;
  return count;
}
}  // namespace detail

/// The element local name of `state` in the catalogue ("" when none), usable
/// in constant expressions; ParserStateElement gives the same at run time.
constexpr std::string_view ElementOf(ParserState state) {
  return detail::kCatalogueElements[Index(state)];
}

/// The kind of table row the element of `state` gets.
constexpr ElementRows RowsOf(ParserState state) { return detail::kCatalogueRows[Index(state)]; }

/// Entries of the close table built from the catalogue: every named element,
/// the two pseudo-elements included.
inline constexpr std::size_t kElementRowCount =
    kParserStateCount - detail::CountRows(ElementRows::NoRow);

static_assert(sizeof(detail::kCatalogueElements) / sizeof(detail::kCatalogueElements[0]) ==
                  kParserStateCount,
              "one element column per catalogue row");
static_assert(sizeof(detail::kCatalogueRows) / sizeof(detail::kCatalogueRows[0]) ==
                  kParserStateCount,
              "one Rows column per catalogue row");
static_assert(detail::RowsFollowElements(),
              "a catalogue row has table rows exactly when it names an element");
static_assert(kElementRowCount == 47, "45 elements and 2 pseudo-elements have actions");

}  // namespace VarselEventDispatch

#endif  // VANTOR_DISPATCH_ELEMENTROWS_HPP
