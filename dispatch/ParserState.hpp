// ParserState.hpp - the element kinds of the event-dispatch framework.
//
// ParserState names the 61 kinds of element the dispatcher reports, numbered
// exactly as the catalogue in ParserStates.def; ElementState tells an open
// event from a close event. Both are plain values; the names and element
// names behind them are static text. Dispatch layer.
#ifndef VANTOR_DISPATCH_PARSERSTATE_HPP
#define VANTOR_DISPATCH_PARSERSTATE_HPP

#include <cstddef>      // std::size_t
#include <cstdint>      // std::uint8_t
#include <string_view>  // names of states and elements

namespace VarselEventDispatch {

/// Whether an event announces that an element opened or that it closed.
enum class ElementState : std::uint8_t { Open = 0, Close = 1 };

/// The kind of an event. Its value indexes VarselEventContext::stateCounts and
/// keys every listener's handler maps; write the values qualified
/// (ParserState::Block).
enum class ParserState : std::uint8_t {
#define VARSEL_PARSER_STATE(number, name, element, defaults, rows) name = number,
#include "dispatch/ParserStates.def"
};

/// Number of ParserState values, and so of counters in the context.
inline constexpr std::size_t kParserStateCount = 0
#define VARSEL_PARSER_STATE(number, name, element, defaults, rows) +1
#include "dispatch/ParserStates.def"
    ;

namespace detail {
inline constexpr int kParserStateNumbers[] = {
#define VARSEL_PARSER_STATE(number, name, element, defaults, rows) number,
#include "dispatch/ParserStates.def"
};

/// True when every row of the catalogue carries its own position as number,
/// so the values are exactly 0 .. kParserStateCount - 1 without gaps.
constexpr bool CatalogueIsDense() {
  for (std::size_t i = 0; i < kParserStateCount; ++i)
    if (kParserStateNumbers[i] != static_cast<int>(i)) return false;
  return true;
}
}  // namespace detail

static_assert(kParserStateCount == 61, "the catalogue holds 61 element kinds");
static_assert(detail::CatalogueIsDense(),
              "ParserStates.def rows must be numbered 0, 1, 2, ... in order");

/// The state's integer value, for indexing counters.
constexpr std::size_t Index(ParserState state) { return static_cast<std::size_t>(state); }

/// The enumerator's name without qualification ("DeclStmt"); "" for a value
/// outside the catalogue.
std::string_view ParserStateName(ParserState state);

/// The Tessel local name that raises the state under its own name
/// ("decl_stmt" for ParserState::DeclStmt); "" for the states raised by a
/// rule (GenericArgumentList, TypePrev, the block states, RootUnit), by
/// AddEvent (UserDefined) or by nothing (the reserved values). The two
/// pseudo-elements "xmlattribute" and "tokenstring" are listed too.
std::string_view ParserStateElement(ParserState state);

/// The name of an element state: "Open" or "Close".
std::string_view ElementStateName(ElementState state);

}  // namespace VarselEventDispatch

#endif  // VANTOR_DISPATCH_PARSERSTATE_HPP
