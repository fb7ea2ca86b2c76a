// ParamTypePolicy.hpp - collects each parameter of a parameter list.
//
// A leaf policy of the source-structure layer. FunctionSignaturePolicy owns
// one by value, is its only policy listener and registers it with the event
// dispatcher only while a parameter list is open. Each "parameter" element
// becomes one DeclData record, handed over when the parameter closes. It owns
// its record and buffers and borrows its policy listeners.
#ifndef VANTOR_POLICIES_PARAMTYPEPOLICY_HPP
#define VANTOR_POLICIES_PARAMTYPEPOLICY_HPP

#include <initializer_list>
#include <string>

#include "dispatch/EventListener.hpp"
#include "dispatch/PolicyDispatcher.hpp"
#include "dispatch/PolicyListener.hpp"
#include "dispatch/VarselEventContext.hpp"
#include "model/DeclData.hpp"

/// Reports one DeclData per parameter, when the parameter closes.
///
/// Mirrors DeclTypePolicy with the parameter in place of the declaration
/// statement, with three differences that show in the records:
/// - the record is handed over at the parameter's close, not the decl's;
/// - the type-name buffer is emptied after each use, so a type never carries
///   over to the next parameter;
/// - the name buffer is never emptied: a parameter without a name of its own
///   receives the last parameter name this policy saw, possibly one from an
///   earlier parameter list.
///
/// Listeners read the record with Data<DeclData>() during Notify and delete
/// the copy they receive.
class ParamTypePolicy : public VarselEventDispatch::EventListener,
                        public VarselEventDispatch::PolicyDispatcher,
                        public VarselEventDispatch::PolicyListener {
 public:
  /// Starts with the given policy listeners, in order.
  ParamTypePolicy(std::initializer_list<VarselEventDispatch::PolicyListener*> listeners);

  /// A leaf: notifications are ignored.
  void Notify(const VarselEventDispatch::PolicyDispatcher* policy,
              const VarselEventDispatch::VarselEventContext& ctx) override;
  /// A newly allocated copy of the record being filled (a DeclData*), owned
  /// by the caller.
  void* DataInner() const override;

 private:
  void InitializeEventHandlers();

  DeclData data;
  std::string currentTypeName;   ///< last type-name token; emptied at each type close
  std::string currentName;       ///< last parameter-name token; never emptied
  std::string currentModifier;   ///< last modifier token inside a type; never emptied
  std::string currentSpecifier;  ///< last specifier token; emptied at each specifier close
};

#endif  // VANTOR_POLICIES_PARAMTYPEPOLICY_HPP
