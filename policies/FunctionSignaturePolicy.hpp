// FunctionSignaturePolicy.hpp - collects the signature of each function body.
//
// A policy of the source-structure layer that gathers name, return type,
// parameters and flags of a function into a SignatureData record and reports
// it when the body of a function, constructor or destructor opens. It owns one
// ParamTypePolicy by value, is that child's only policy listener and keeps it
// registered with the event dispatcher exactly while a parameter list is
// open. Its owners are the first pass, ClassPolicy and the second pass; it
// borrows its policy listeners.
#ifndef VANTOR_POLICIES_FUNCTIONSIGNATUREPOLICY_HPP
#define VANTOR_POLICIES_FUNCTIONSIGNATUREPOLICY_HPP

#include <initializer_list>
#include <string>

#include "dispatch/EventListener.hpp"
#include "dispatch/PolicyDispatcher.hpp"
#include "dispatch/PolicyListener.hpp"
#include "dispatch/VarselEventContext.hpp"
#include "model/SignatureData.hpp"
#include "policies/ParamTypePolicy.hpp"

/// Reports one SignatureData per body that opens.
///
/// Listeners read the record with Data<FunctionSignaturePolicy::SignatureData>()
/// during Notify and delete the copy they receive. The record accumulates
/// from one report to the next, which the owners rely on:
/// - constructors and destructors are reported with an empty name and
///   return type (only "function" elements contribute those);
/// - declarations without a body never report, but their parameters join
///   the next reported record, as do parameter lists met inside a body;
/// - a body nested in another reports what was gathered since the outer one.
class FunctionSignaturePolicy : public VarselEventDispatch::EventListener,
                                public VarselEventDispatch::PolicyDispatcher,
                                public VarselEventDispatch::PolicyListener {
 public:
  using SignatureData = FunctionSignatureData;

  /// Starts with the given policy listeners, in order; owners pass
  /// themselves: new FunctionSignaturePolicy({this}).
  FunctionSignaturePolicy(std::initializer_list<VarselEventDispatch::PolicyListener*> listeners);

  // The parameter child holds a pointer to this policy.
  FunctionSignaturePolicy(const FunctionSignaturePolicy&) = delete;
  FunctionSignaturePolicy& operator=(const FunctionSignaturePolicy&) = delete;

  /// Takes a finished parameter from the parameter child and appends it.
  void Notify(const VarselEventDispatch::PolicyDispatcher* policy,
              const VarselEventDispatch::VarselEventContext& ctx) override;
  /// A newly allocated copy of the record being filled (a SignatureData*),
  /// owned by the caller.
  void* DataInner() const override;

 private:
  void InitializeEventHandlers();

  bool returnPointerSeen = false;  ///< a "*" of the current return type has closed
  ParamTypePolicy paramPolicy;
  SignatureData data;
  std::string currentModifier;   ///< last modifier token outside parameters and bodies
  std::string currentSpecifier;  ///< last specifier token outside parameters and bodies
};

#endif  // VANTOR_POLICIES_FUNCTIONSIGNATUREPOLICY_HPP
