// ParserState.cpp - name tables of the element kinds.
//
// Expands the catalogue of ParserStates.def into the name table behind
// ParserStateName; ParserStateElement reads the element column of
// ElementRows.hpp. Dispatch layer; nothing is owned.
#include "dispatch/ParserState.hpp"

#include "dispatch/ElementRows.hpp"

namespace VarselEventDispatch {

namespace {
constexpr std::string_view kStateNames[] = {
#define VARSEL_PARSER_STATE(number, name, element, defaults, rows) #name,
#include "dispatch/ParserStates.def"
};

static_assert(sizeof(kStateNames) / sizeof(kStateNames[0]) == kParserStateCount);
}  // namespace

std::string_view ParserStateName(ParserState state) {
  return Index(state) < kParserStateCount ? kStateNames[Index(state)] : std::string_view();
}

std::string_view ParserStateElement(ParserState state) {
  return Index(state) < kParserStateCount ? ElementOf(state) : std::string_view();
}

std::string_view ElementStateName(ElementState state) {
  switch (state) {
    case ElementState::Open:
      return "Open";
    case ElementState::Close:
      return "Close";
  }
  return "";
}

}  // namespace VarselEventDispatch
