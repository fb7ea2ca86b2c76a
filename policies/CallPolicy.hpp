// CallPolicy.hpp - records each outermost call with the calls nested in it.
//
// A leaf policy of the source-structure layer. For every call that is not
// nested in another call it reports one CallData record: a flat list of
// entries describing that call and every call in its arguments. Its owner is
// the second pass, which keeps it registered for the whole unit and turns each
// record into parameter bindings. It owns its record and borrows its policy
// listeners.
#ifndef VANTOR_POLICIES_CALLPOLICY_HPP
#define VANTOR_POLICIES_CALLPOLICY_HPP

#include <initializer_list>
#include <string>
#include <vector>

#include "dispatch/EventListener.hpp"
#include "dispatch/PolicyDispatcher.hpp"
#include "dispatch/PolicyListener.hpp"
#include "dispatch/VarselEventContext.hpp"

/// Reports one CallData when an outermost call closes.
///
/// Listeners read the record with Data<CallPolicy::CallData>() during Notify
/// and delete the copy they receive.
class CallPolicy : public VarselEventDispatch::EventListener,
                   public VarselEventDispatch::PolicyDispatcher,
                   public VarselEventDispatch::PolicyListener {
 public:
  /// The flattened description of one outermost call.
  ///
  /// `calls` reads as a sequence: "(" begins a call record and is followed
  /// at once by its callee text (the name part's tokens run together, such
  /// as "obj.draw" or "std::max"); the entries up to the matching ")" are its
  /// arguments, one per token inside a name within an argument, or
  /// "*LITERAL*" per literal token; a "(" among them begins a nested call.
  ///
  /// Every argument list appends "(" and the callee text gathered before it,
  /// including template argument lists and argument lists of no call (an
  /// initialisation with parentheses), which get no ")"; such entries stay
  /// until the next outermost call closes. Unbalanced markers are passed on
  /// as they are.
  struct CallData {
    std::vector<std::string> calls;  ///< the flattened call description
    /// Full callee text of the most recently opened argument list (between
    /// those moments, the last callee-name token).
    std::string functionName;

    /// Empties both fields.
    void clear() {
      calls.clear();
      functionName.clear();
    }
  };

  /// Starts with the given policy listeners, in order; the second pass
  /// passes itself.
  CallPolicy(std::initializer_list<VarselEventDispatch::PolicyListener*> listeners);

  /// A leaf: notifications are ignored.
  void Notify(const VarselEventDispatch::PolicyDispatcher* policy,
              const VarselEventDispatch::VarselEventContext& ctx) override;
  /// A newly allocated copy of the record being filled (a CallData*), owned
  /// by the caller.
  void* DataInner() const override;

 private:
  void InitializeEventHandlers();

  CallData data;
  std::string pendingName;  ///< callee text gathered since the last argument list opened
};

#endif  // VANTOR_POLICIES_CALLPOLICY_HPP
