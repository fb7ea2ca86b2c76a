// ClassPolicy.hpp - collects every class and struct definition.
//
// A policy of the source-structure layer that gathers each class or struct,
// nested ones included, as a Class record of the program model: its name,
// whether it is a struct, its data members and the member functions defined
// in its body. The whole batch is reported when the outermost class or struct
// closes. It owns two children, a FunctionSignaturePolicy for member
// functions and a DeclTypePolicy for data members, and registers them with
// the event dispatcher only while an outermost class or struct is open. Its
// owner is the first pass; it borrows its policy listeners.
#ifndef VANTOR_POLICIES_CLASSPOLICY_HPP
#define VANTOR_POLICIES_CLASSPOLICY_HPP

#include <initializer_list>
#include <memory>
#include <stack>
#include <vector>

#include "dispatch/EventListener.hpp"
#include "dispatch/PolicyDispatcher.hpp"
#include "dispatch/PolicyListener.hpp"
#include "dispatch/VarselEventContext.hpp"
#include "model/Class.hpp"
#include "policies/DeclTypePolicy.hpp"
#include "policies/FunctionSignaturePolicy.hpp"

/// Reports, once per outermost class or struct, every class closed inside
/// it, in closing order (a nested class comes before its container).
///
/// Listeners read the batch with Data<std::vector<Class>>() during Notify and
/// delete the copy they receive. Rules the owners rely on:
/// - a class is named by the first "name" element that closes after it
///   opens (the first component of a qualified name; for an unnamed class,
///   the first name inside it);
/// - declarations inside an inline member function's body are not members;
///   those inside constructor and destructor bodies are.
///
/// A policy registered while a class is already open ignores that class
/// (classes nested in it are still collected, each as its own batch).
class ClassPolicy : public VarselEventDispatch::EventListener,
                    public VarselEventDispatch::PolicyDispatcher,
                    public VarselEventDispatch::PolicyListener {
 public:
  /// Starts with the given policy listeners, in order; the first pass passes
  /// itself.
  ClassPolicy(std::initializer_list<VarselEventDispatch::PolicyListener*> listeners);
  ~ClassPolicy() override;

  ClassPolicy(const ClassPolicy&) = delete;
  ClassPolicy& operator=(const ClassPolicy&) = delete;

  /// Files a member function or a data member reported by a child into the
  /// innermost open class; other notifiers are ignored.
  void Notify(const VarselEventDispatch::PolicyDispatcher* policy,
              const VarselEventDispatch::VarselEventContext& ctx) override;
  /// A newly allocated copy of the classes finished since the outermost one
  /// opened (a std::vector<Class>*), owned by the caller.
  void* DataInner() const override;

 private:
  void InitializeEventHandlers();
  void OpenClass(VarselEventDispatch::VarselEventContext& ctx, bool isStruct);
  void CloseClass(VarselEventDispatch::VarselEventContext& ctx);

  std::stack<Class> classStack;  ///< open classes, innermost on top
  std::vector<Class> finishedClasses;
  std::unique_ptr<FunctionSignaturePolicy> signaturePolicy;
  std::unique_ptr<DeclTypePolicy> declPolicy;
  bool classNameSeen = true;  ///< the innermost class has its name
};

#endif  // VANTOR_POLICIES_CLASSPOLICY_HPP
