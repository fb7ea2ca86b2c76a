// ParserState.cpp - name tables of the element kinds.
//
// Expands the catalogue of ParserStates.def into the static tables behind
// ParserStateName and ParserStateElement. Dispatch layer; nothing is owned.
#include "dispatch/ParserState.hpp"

namespace VarselEventDispatch {

namespace {
constexpr std::string_view StateNames[] = {
#define VARSEL_PARSER_STATE(number, name, element, defaults, rows) #name,
#include "dispatch/ParserStates.def"
};

constexpr std::string_view StateElements[] = {
#define VARSEL_PARSER_STATE(number, name, element, defaults, rows) element,
#include "dispatch/ParserStates.def"
};

static_assert(sizeof(StateNames) / sizeof(StateNames[0]) == ParserStateCount);
static_assert(sizeof(StateElements) / sizeof(StateElements[0]) == ParserStateCount);
} // namespace

std::string_view ParserStateName(ParserState state) {
  return Index(state) < ParserStateCount ? StateNames[Index(state)] : std::string_view();
}

std::string_view ParserStateElement(ParserState state) {
  return Index(state) < ParserStateCount ? StateElements[Index(state)] : std::string_view();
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

} // namespace VarselEventDispatch
