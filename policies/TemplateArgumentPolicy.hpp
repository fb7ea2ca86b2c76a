// TemplateArgumentPolicy.hpp - collects one argument of a generic argument list.
//
// A policy of the name/type layer (module angleset): attached to the event
// dispatcher while an "argument" element is open, it records the names,
// literals, operators, modifiers and calls that stand directly in the
// argument (or directly in an "expr" that is the argument's child) and hands
// the finished TemplateArgumentData to its policy listeners when the argument
// closes. Its usual owner is the NamePolicy whose generic argument list holds
// the argument. It owns its record and its NamePolicy child; it borrows its
// policy listeners and the dispatcher it reaches through the event context.
#ifndef VANTOR_POLICIES_TEMPLATEARGUMENTPOLICY_HPP
#define VANTOR_POLICIES_TEMPLATEARGUMENTPOLICY_HPP

#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dispatch/EventListener.hpp"
#include "dispatch/PolicyDispatcher.hpp"
#include "dispatch/PolicyListener.hpp"
#include "dispatch/VarselEventContext.hpp"

class NamePolicy;

/// Reports one TemplateArgumentData per "argument" element it sees open
/// while idle, at the close of that element.
///
/// Listeners read the record with Data<TemplateArgumentData>() during
/// Notify; it is a fresh copy the listener must delete.
class TemplateArgumentPolicy : public VarselEventDispatch::EventListener,
                               public VarselEventDispatch::PolicyDispatcher,
                               public VarselEventDispatch::PolicyListener {
 public:
  /// The kind of one element of an argument, and so what its payload is.
  enum class TemplateArgumentType {
    Name = 0,             ///< NamePolicy::NameData*, null until the name has closed
    Literal = 1,          ///< std::string*: the literal's text
    Modifier = 2,         ///< no payload: modifier text not (yet) "*", "&" or "&&"
    Pointer = 3,          ///< no payload: modifier "*"
    Reference = 4,        ///< no payload: modifier "&"
    RvalueReference = 5,  ///< no payload: modifier "&&"
    Operator = 6,         ///< std::string*: the operator's text
    Call = 7,             ///< std::string*: the whole text of the call
  };

  /// The elements of one template argument, in document order.
  ///
  /// Copies are shallow: a copy holds the same payload pointers as the
  /// original. Payloads handed to Adopt are shared by the record and all its
  /// copies and are released together with the last of them, so any copy
  /// may outlive the original (and the policy that filled it). A payload
  /// pointer that was never adopted is merely borrowed.
  struct TemplateArgumentData {
    std::vector<std::pair<void*, TemplateArgumentType>> elements;

    /// Empties the record and drops its share of the adopted payloads.
    void clear();
    /// Keeps `payload` alive as long as this record or a copy of it lives.
    void Adopt(std::shared_ptr<void> payload);

   private:
    std::vector<std::shared_ptr<void>> owned;
  };

  /// Starts idle with the given policy listeners, in order; an owner passes
  /// itself: new TemplateArgumentPolicy({this}).
  TemplateArgumentPolicy(std::initializer_list<VarselEventDispatch::PolicyListener*> listeners);
  /// Deletes the name child. The policy must no longer be attached to a
  /// dispatcher that still delivers events.
  ~TemplateArgumentPolicy();

  TemplateArgumentPolicy(const TemplateArgumentPolicy&) = delete;
  TemplateArgumentPolicy& operator=(const TemplateArgumentPolicy&) = delete;

  /// A newly allocated copy of the record (a TemplateArgumentData*), owned
  /// by the caller; it shares the payloads with the policy's own record.
  void* DataInner() const override;
  /// Takes the record of the name child as the payload of the name element
  /// opened last, then detaches the child (RemoveListenerDispatch). Reports
  /// from any other kind of policy are ignored.
  void Notify(const VarselEventDispatch::PolicyDispatcher* policy,
              const VarselEventDispatch::VarselEventContext& ctx) override;

  /// @name Handler groups
  /// Each installs its handlers into the open and close maps, replacing
  /// what was there.
  /// @{
  /// Open and close of "argument": start and finish one record.
  void InitializeTemplateArgumentPolicyHandlers();
  /// Names at argument level, collected by the NamePolicy child.
  void CollectNamesHandler();
  /// Literals, operators, modifiers and calls at argument level.
  void CollectOthersHandler();
  /// @}

 private:
  void OpenArgument(VarselEventDispatch::VarselEventContext& ctx);
  void CloseArgument(VarselEventDispatch::VarselEventContext& ctx);
  bool OpensAtArgumentLevel(const VarselEventDispatch::VarselEventContext& ctx) const;
  bool ClosesAtArgumentLevel(const VarselEventDispatch::VarselEventContext& ctx) const;
  void OpenText(TemplateArgumentType kind);
  void OpenModifier();

  TemplateArgumentData data;
  size_t argumentDepth = 0;  ///< depth of the collected "argument"; 0 while idle
  std::unique_ptr<NamePolicy> namePolicy;
  std::string modifierText;  ///< text of the modifier being read, over all its runs
};

/// Writes the elements separated by single spaces: names through their own
/// operator<<, "*", "&" and "&&" for resolved modifiers, the text of
/// literals, operators and calls, and nothing for an unresolved modifier.
std::ostream& operator<<(std::ostream& out,
                         const TemplateArgumentPolicy::TemplateArgumentData& data);

#endif  // VANTOR_POLICIES_TEMPLATEARGUMENTPOLICY_HPP
