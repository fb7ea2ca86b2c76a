// PolicyListener.hpp - the receiving side of a policy's hand-over.
//
// A PolicyListener is told, through Notify, that a policy it listens to has
// finished a unit of data; it then reads a copy of that data with
// policy->Data<T>(). Dispatch layer; nothing is owned here.
#ifndef VANTOR_DISPATCH_POLICYLISTENER_HPP
#define VANTOR_DISPATCH_POLICYLISTENER_HPP

namespace VarselEventDispatch {

class PolicyDispatcher;
class VarselEventContext;

/// Receives the records of the policies it was given to.
class PolicyListener {
 public:
  PolicyListener() = default;
  virtual ~PolicyListener() = default;

  /// Called synchronously from policy->NotifyAll(ctx) once `policy` has
  /// completed a record. policy->Data<T>() returns a fresh copy that the
  /// callee owns (and must delete).
  virtual void Notify(const PolicyDispatcher* policy, const VarselEventContext& ctx) = 0;
};

}  // namespace VarselEventDispatch

#endif  // VANTOR_DISPATCH_POLICYLISTENER_HPP
