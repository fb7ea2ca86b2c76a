// CallCountPolicy.hpp - an example policy that counts how often each function is called.
//
// Part of examples/consumer, a program built only against the installed Vantor
// headers and libraries. It shows the shape of a custom analysis: derive from
// the framework's three policy bases, let a library policy (CallPolicy)
// collect the construct, and take its finished records in Notify. The policy
// owns its CallPolicy child and the counts; it borrows the event dispatcher.
#ifndef VANTOR_EXAMPLES_CONSUMER_CALLCOUNTPOLICY_HPP
#define VANTOR_EXAMPLES_CONSUMER_CALLCOUNTPOLICY_HPP

#include <map>
#include <string>

#include "dispatch/EventListener.hpp"
#include "dispatch/PolicyDispatcher.hpp"
#include "dispatch/PolicyListener.hpp"
#include "dispatch/VarselEventContext.hpp"
#include "policies/CallPolicy.hpp"

/// Counts the calls of every callee in a Tessel document, nested calls
/// included, keyed by the callee text as written ("printf", "obj.draw",
/// "std::max").
class CallCountPolicy : public VarselEventDispatch::EventListener,
                        public VarselEventDispatch::PolicyDispatcher,
                        public VarselEventDispatch::PolicyListener {
 public:
  using Counts = std::map<std::string, unsigned>;

  /// Starts with the given policy listeners; a top-level policy has none.
  CallCountPolicy(std::initializer_list<VarselEventDispatch::PolicyListener*> listeners = {});

  /// Takes one finished CallPolicy record and counts the calls in it.
  void Notify(const VarselEventDispatch::PolicyDispatcher* policy,
              const VarselEventDispatch::VarselEventContext& ctx) override;
  /// A newly allocated copy of the counts (a Counts*), owned by the caller.
  void* DataInner() const override;

  /// The counts so far, sorted by callee.
  const Counts& GetCounts() const { return counts; }

 private:
  void InitializeEventHandlers();

  CallPolicy callPolicy;  ///< listens while the document's root unit is open
  Counts counts;
};

#endif  // VANTOR_EXAMPLES_CONSUMER_CALLCOUNTPOLICY_HPP
