// PolicyDispatcher.cpp - the policy listener list and NotifyAll.
//
// Dispatch layer; the policy listeners are borrowed.
#include "dispatch/PolicyDispatcher.hpp"

#include <algorithm>

#include "dispatch/PolicyListener.hpp"

namespace VarselEventDispatch {

PolicyDispatcher::PolicyDispatcher(std::initializer_list<PolicyListener*> listeners)
    : policyListeners(listeners) {}

PolicyDispatcher::~PolicyDispatcher() = default;

void PolicyDispatcher::AddListener(PolicyListener* listener) {
  policyListeners.push_back(listener);
}

void PolicyDispatcher::RemoveListener(PolicyListener* listener) {
  const auto found = std::find(policyListeners.begin(), policyListeners.end(), listener);
  if (found != policyListeners.end()) policyListeners.erase(found);
}

void PolicyDispatcher::NotifyAll(const VarselEventContext& ctx) {
  // Indexed, with the size read anew each step: a Notify that adds or removes
  // policy listeners can never make this loop read past the end.
  for (std::size_t i = 0; i < policyListeners.size(); ++i)
    if (PolicyListener* listener = policyListeners[i]) listener->Notify(this, ctx);
}

}  // namespace VarselEventDispatch
