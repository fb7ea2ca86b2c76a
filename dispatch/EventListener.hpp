// EventListener.hpp - the base of everything that reacts to dispatched events.
//
// An EventListener holds two handler tables keyed by ParserState, one for
// open and one for close events, filled once in the constructor (do-nothing
// defaults first, then whatever the subclass installs), and the `dispatched`
// flag that makes delivery exactly-once per event. Dispatch layer; a listener
// owns its handlers and borrows the context each handler is given.
#ifndef VANTOR_DISPATCH_EVENTLISTENER_HPP
#define VANTOR_DISPATCH_EVENTLISTENER_HPP

#include <initializer_list>

#include "dispatch/ParserState.hpp"
#include "dispatch/StateHandlerMap.hpp"  // EventHandler, closures over the policy

namespace VarselEventDispatch {

class VarselEventContext;

/// Handlers by state; one for open events and one for close events. A map
/// with one slot per state (see StateHandlerMap), used like a hash map.
using EventMap = StateHandlerMap;

/// Reacts to events. Subclasses assign their handlers to openEventMap[state]
/// and closeEventMap[state] in their constructor (InitializeEventHandlers by
/// convention), replacing the do-nothing defaults; states without an entry
/// are ignored.
class EventListener {
 public:
  /// `dispatched` false, then DefaultEventHandlers().
  EventListener();
  /// Virtual, so that a dispatcher destroys the listeners it owns completely.
  virtual ~EventListener();

  EventListener(const EventListener&) = delete;
  EventListener& operator=(const EventListener&) = delete;

  virtual const EventMap& GetOpenEventMap() const;
  virtual const EventMap& GetCloseEventMap() const;

  /// Marks the listener as done with the event under way, without handling it.
  virtual void HandleEvent();
  /// Runs the handler for `state` from the open or close map, unless the
  /// listener already took or skipped the event under way; marks it either
  /// way. Throws std::runtime_error("Something went terribly, terribly wrong")
  /// after marking for an element state other than Open and Close.
  virtual void HandleEvent(ParserState state, ElementState elementState, VarselEventContext& ctx);

  /// Sets the flag; the dispatcher clears it for every listener in its list
  /// at the end of each dispatch.
  void SetDispatched(bool value) { dispatched = value; }
  bool IsDispatched() const { return dispatched; }

  /// Installs a do-nothing handler for each state, replacing any entry.
  void NopOpenEvents(std::initializer_list<ParserState> states);
  void NopCloseEvents(std::initializer_list<ParserState> states);
  /// Do-nothing handlers for 44 open and 45 close states: every state except
  /// the reserved ones, TypePrev, SuperList, Super, the five block states,
  /// UserDefined, Unit, XmlAttribute and TokenString (TokenString gets a close
  /// handler).
  void DefaultEventHandlers();

 protected:
  /// True once the listener has taken, or been told to skip, the event under
  /// way.
  bool dispatched = false;
  EventMap openEventMap;
  EventMap closeEventMap;
};

}  // namespace VarselEventDispatch

#endif  // VANTOR_DISPATCH_EVENTLISTENER_HPP
