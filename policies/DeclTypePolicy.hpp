// DeclTypePolicy.hpp - collects every declarator of a declaration statement.
//
// A leaf policy of the source-structure layer: while its owner keeps it
// registered with the event dispatcher, it turns each declarator (a "decl"
// inside a "decl_stmt") into one DeclData record and hands it to its policy
// listeners the moment the declarator closes. Its owners are ClassPolicy (data
// members) and the second pass (every variable). It owns its record and
// buffers, borrows its policy listeners, and never adds or removes event
// listeners itself.
#ifndef VANTOR_POLICIES_DECLTYPEPOLICY_HPP
#define VANTOR_POLICIES_DECLTYPEPOLICY_HPP

#include <initializer_list>
#include <string>

#include "dispatch/EventListener.hpp"
#include "dispatch/PolicyDispatcher.hpp"
#include "dispatch/PolicyListener.hpp"
#include "dispatch/VarselEventContext.hpp"
#include "model/DeclData.hpp"

/// Reports one DeclData per declarator, in source order.
///
/// Listeners read the record with Data<DeclData>() during Notify; it is a
/// fresh copy the listener must delete. The record is cleared right after
/// the listeners return, so outside a notification Data<DeclData>() shows a
/// line number of 0 (nothing handed over yet) or -1 (after a handover).
///
/// The type-name buffer outlives each declarator on purpose: a later
/// declarator of the same statement whose type refers to the previous one
/// (a "type" holding only modifiers) receives the same type name.
class DeclTypePolicy : public VarselEventDispatch::EventListener,
                       public VarselEventDispatch::PolicyDispatcher,
                       public VarselEventDispatch::PolicyListener {
 public:
  /// Starts with the given policy listeners, in order; owners pass
  /// themselves: new DeclTypePolicy({this}).
  DeclTypePolicy(std::initializer_list<VarselEventDispatch::PolicyListener*> listeners);

  /// A leaf: notifications are ignored.
  void Notify(const VarselEventDispatch::PolicyDispatcher* policy,
              const VarselEventDispatch::VarselEventContext& ctx) override;
  /// A newly allocated copy of the record being filled (a DeclData*), owned
  /// by the caller.
  void* DataInner() const override;

 private:
  void InitializeEventHandlers();

  DeclData data;
  std::string currentTypeName;   ///< last type-name token; kept across declarators
  std::string currentName;       ///< last identifier token; emptied per declarator
  std::string currentModifier;   ///< last modifier token inside a type; never emptied
  std::string currentSpecifier;  ///< last specifier token; emptied at each specifier close
};

#endif  // VANTOR_POLICIES_DECLTYPEPOLICY_HPP
