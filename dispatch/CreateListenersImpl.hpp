// CreateListenersImpl.hpp - the listener list a dispatcher starts from.
//
// The framework's hook for building a dispatcher's initial listeners from a
// list of policy types. Only the empty list exists in this system, for which
// the result is a copy of the given listeners. Its one instance lives in the
// object module VarselEventDispatcher. Dispatch layer; the listeners are
// borrowed and copied as pointers only.
#ifndef VANTOR_DISPATCH_CREATELISTENERSIMPL_HPP
#define VANTOR_DISPATCH_CREATELISTENERSIMPL_HPP

#include "dispatch/EventDispatcher.hpp"  // ListenerList

namespace VarselEventDispatch {

class PolicyListener;

/// Returns a copy of `listeners`; `policyListener` is not used. Policy types
/// are not supported: pass policies to a dispatcher as listeners instead.
template <typename... Policies>
ListenerList CreateListenersImpl(PolicyListener* policyListener, const ListenerList& listeners) {
  static_assert(sizeof...(Policies) == 0,
                "CreateListenersImpl takes no policy types; pass the policies as listeners");
  (void)policyListener;
  return listeners;
}

extern template ListenerList CreateListenersImpl<>(PolicyListener*, const ListenerList&);

}  // namespace VarselEventDispatch

#endif  // VANTOR_DISPATCH_CREATELISTENERSIMPL_HPP
