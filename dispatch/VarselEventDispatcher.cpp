// VarselEventDispatcher.cpp - the object module of the event-dispatch framework.
//
// The dispatcher itself is a class template and is instantiated where it is
// used; this file holds the one instance of CreateListenersImpl, for the
// empty list of policy types, with the list code it needs. Dispatch layer.
#include "dispatch/VarselEventDispatcher.hpp"

namespace VarselEventDispatch {

template ListenerList CreateListenersImpl<>(PolicyListener*, const ListenerList&);

}  // namespace VarselEventDispatch
