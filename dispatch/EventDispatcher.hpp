// EventDispatcher.hpp - the interface listeners use to talk to the dispatcher.
//
// EventDispatcher is what the context's `dispatcher` points to: the event
// context of the parse, the ordered list of listeners, and the six ways of
// joining and leaving that list while an event is being delivered.
// VarselEventDispatcher is its implementation. Dispatch layer; the context is
// owned by value, the listeners are borrowed here (the implementation owns
// those given to its constructor).
#ifndef VANTOR_DISPATCH_EVENTDISPATCHER_HPP
#define VANTOR_DISPATCH_EVENTDISPATCHER_HPP

#include <list>
#include <string>
#include <vector>

#include "dispatch/ParserState.hpp"
#include "dispatch/VarselEventContext.hpp"

namespace VarselEventDispatch {

class EventListener;

/// The listeners of a dispatcher, in delivery order. A linked list, so that
/// appending an entry or removing one never disturbs a walk standing at
/// another entry.
using ListenerList = std::list<EventListener*>;

/// Delivers events to an ordered list of listeners.
class EventDispatcher {
 public:
  /// Creates the context over the reader handler's element stack.
  explicit EventDispatcher(const std::vector<std::string>& elementStack);
  virtual ~EventDispatcher();

  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  /// Appends the listener; duplicates are not detected. Appended during a
  /// dispatch, it is still offered the event under way by the same walk.
  virtual void AddListener(EventListener* listener) = 0;
  /// During a dispatch, first lets the listener handle the event under way
  /// (which marks it, so the walk skips it); then AddListener.
  virtual void AddListenerDispatch(EventListener* listener) = 0;
  /// During a dispatch, first marks the listener so that the walk under way
  /// skips it; then AddListener.
  virtual void AddListenerNoDispatch(EventListener* listener) = 0;
  /// Removes the first entry equal to the listener; nothing when absent.
  virtual void RemoveListener(EventListener* listener) = 0;
  /// During a dispatch, first lets the listener handle the event under way
  /// unless it already did; then RemoveListener.
  virtual void RemoveListenerDispatch(EventListener* listener) = 0;
  /// During a dispatch, first marks the listener; then RemoveListener. A
  /// listener removed while marked stays marked: added again later, it
  /// ignores the first event offered to it.
  virtual void RemoveListenerNoDispatch(EventListener* listener) = 0;
  /// Offers the event to every listener in list order, then clears the flag
  /// of every listener still in the list.
  virtual void DispatchEvent(ParserState state, ElementState elementState) = 0;

  VarselEventContext& GetContext() { return context; }
  const VarselEventContext& GetContext() const { return context; }
  const ListenerList& GetListeners() const { return listeners; }

 protected:
  VarselEventContext context;
  ListenerList listeners;
};

}  // namespace VarselEventDispatch

#endif  // VANTOR_DISPATCH_EVENTDISPATCHER_HPP
