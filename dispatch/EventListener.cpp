// EventListener.cpp - default handlers and the exactly-once delivery rule.
//
// Dispatch layer; the listener owns its handler maps.
#include "dispatch/EventListener.hpp"

#include <stdexcept>

namespace VarselEventDispatch {

namespace {
// The one failure of the framework: an element state that is neither open
// nor close.
// Out of line, so that HandleEvent's fast path saves no registers for it.
[[noreturn]] [[gnu::noinline]] void ThrowBadElementState() {
  throw std::runtime_error("Something went terribly, terribly wrong");
}
}  // namespace

EventListener::EventListener() { DefaultEventHandlers(); }

EventListener::~EventListener() = default;

const EventMap& EventListener::GetOpenEventMap() const { return openEventMap; }

const EventMap& EventListener::GetCloseEventMap() const { return closeEventMap; }

void EventListener::HandleEvent() { dispatched = true; }

void EventListener::HandleEvent(ParserState state, ElementState elementState,
                                VarselEventContext& ctx) {
  if (dispatched) return;
  dispatched = true;

  // Runnable skips the do-nothing defaults: calling one has no effect.
  const EventHandler* handler;
  if (elementState == ElementState::Open)
    handler = openEventMap.Runnable(state);
  else if (elementState == ElementState::Close)
    handler = closeEventMap.Runnable(state);
  else
    ThrowBadElementState();
  if (handler != nullptr) (*handler)(ctx);
}

void EventListener::NopOpenEvents(std::initializer_list<ParserState> states) {
  for (ParserState state : states) openEventMap.InsertDoNothing(state);
}

void EventListener::NopCloseEvents(std::initializer_list<ParserState> states) {
  for (ParserState state : states) closeEventMap.InsertDoNothing(state);
}

// The sets come from the Defaults column of the catalogue.
#define VARSEL_OPEN_Both(state) ParserState::state,
#define VARSEL_OPEN_CloseOnly(state)
#define VARSEL_OPEN_None(state)
#define VARSEL_CLOSE_Both(state) ParserState::state,
#define VARSEL_CLOSE_CloseOnly(state) ParserState::state,
#define VARSEL_CLOSE_None(state)

void EventListener::DefaultEventHandlers() {
  NopOpenEvents({
#define VARSEL_PARSER_STATE(number, name, element, defaults, rows) VARSEL_OPEN_##defaults(name)
#include "dispatch/ParserStates.def"
  });
  NopCloseEvents({
#define VARSEL_PARSER_STATE(number, name, element, defaults, rows) VARSEL_CLOSE_##defaults(name)
#include "dispatch/ParserStates.def"
  });
}

#undef VARSEL_OPEN_Both
#undef VARSEL_OPEN_CloseOnly
#undef VARSEL_OPEN_None
#undef VARSEL_CLOSE_Both
#undef VARSEL_CLOSE_CloseOnly
#undef VARSEL_CLOSE_None

}  // namespace VarselEventDispatch
