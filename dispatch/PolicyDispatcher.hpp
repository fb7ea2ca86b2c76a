// PolicyDispatcher.hpp - the producing side of a policy's hand-over.
//
// A PolicyDispatcher keeps the ordered list of PolicyListeners to notify when
// its policy completes a record, and hands each of them a fresh copy of that
// record through Data<T>(). Dispatch layer; the listeners are borrowed, the
// copies belong to whoever asked for them.
#ifndef VANTOR_DISPATCH_POLICYDISPATCHER_HPP
#define VANTOR_DISPATCH_POLICYDISPATCHER_HPP

#include <initializer_list>
#include <vector>

namespace VarselEventDispatch {

class PolicyListener;
class VarselEventContext;

/// Notifies its policy listeners, in order, when a record is complete.
class PolicyDispatcher {
 public:
  /// A policy passes on the list its own constructor was given; a parent
  /// creating a child passes { itself }.
  PolicyDispatcher(std::initializer_list<PolicyListener*> listeners);
  virtual ~PolicyDispatcher();

  PolicyDispatcher(const PolicyDispatcher&) = delete;
  PolicyDispatcher& operator=(const PolicyDispatcher&) = delete;

  /// Appends `listener`; one added twice is notified twice.
  virtual void AddListener(PolicyListener* listener);
  /// Removes the first entry equal to `listener`; nothing when absent.
  virtual void RemoveListener(PolicyListener* listener);
  /// A newly allocated copy of the policy's current record; the caller owns
  /// it from then on.
  virtual void* DataInner() const = 0;
  /// Calls Notify(this, ctx) on every policy listener, in order.
  virtual void NotifyAll(const VarselEventContext& ctx);

  /// DataInner() as T*: a fresh copy of the current record on every call,
  /// owned (and to be deleted) by the caller. T must be the policy's record
  /// type.
  template <typename T>
  T* Data() const {
    return static_cast<T*>(DataInner());
  }

  const std::vector<PolicyListener*>& GetPolicyListeners() const { return policyListeners; }

 protected:
  /// Who is notified, in order; borrowed, never freed here.
  std::vector<PolicyListener*> policyListeners;
};

}  // namespace VarselEventDispatch

#endif  // VANTOR_DISPATCH_POLICYDISPATCHER_HPP
