// TypePolicy.hpp - collects one Tessel "type" element as a sequence of parts.
//
// A policy of the name/type layer (module shapeset): while its owner keeps
// it attached to the event dispatcher, it turns the first "type" element that
// opens into a TypeData record (the names, specifiers and modifiers standing
// directly inside the type, in document order) and hands the record to its
// policy listeners when that element closes. Names go to a child NamePolicy,
// which comes, with the TemplateArgumentPolicy it needs, from the angleset
// module: a program linking shapeset links angleset as well. It owns its
// record and its child; it borrows its policy listeners and the dispatcher
// it reaches through the event context.
#ifndef VANTOR_POLICIES_TYPEPOLICY_HPP
#define VANTOR_POLICIES_TYPEPOLICY_HPP

#include <cstddef>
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
#include "policies/NamePolicy.hpp"

/// Reports one TypeData per "type" element it sees open while idle, at the
/// close of that element.
///
/// Listeners read the record with Data<TypeData>() during Notify; it is a
/// fresh copy the listener must delete.
class TypePolicy : public VarselEventDispatch::EventListener,
                   public VarselEventDispatch::PolicyDispatcher,
                   public VarselEventDispatch::PolicyListener {
 public:
  /// The kind of one element of a type, and so what its payload is.
  enum class TypeType {
    Name = 0,             ///< NamePolicy::NameData*, null until the name has closed
    Pointer = 1,          ///< no payload: modifier "*"
    Reference = 2,        ///< no payload: modifier "&"
    RvalueReference = 3,  ///< no payload: modifier "&&"
    Specifier = 4,        ///< std::string*: the specifier's whole text
    Modifier = 5,         ///< no payload: modifier text not (yet) "*", "&" or "&&"
  };

  /// The elements of one type, in document order.
  ///
  /// Copies are shallow: a copy holds the same payload pointers as the
  /// original. Payloads handed to Adopt are shared by the record and all its
  /// copies and are released together with the last of them, so any copy
  /// may outlive the original (and the policy that filled it). A payload
  /// pointer that was never adopted is merely borrowed.
  struct TypeData {
    std::vector<std::pair<void*, TypeType>> elements;

    /// Empties the record and drops its share of the adopted payloads.
    void clear();
    /// The elements separated by single spaces, names through their
    /// ToString(): "const std string &" for const std::string &.
    std::string ToString() const;
    /// Keeps `payload` alive as long as this record or a copy of it lives.
    void Adopt(std::shared_ptr<void> payload);

   private:
    std::vector<std::shared_ptr<void>> owned;
  };

  /// Starts idle with the given policy listeners, in order; an owner passes
  /// itself: new TypePolicy({this}).
  TypePolicy(std::initializer_list<VarselEventDispatch::PolicyListener*> listeners);
  /// Deletes the name child. The policy must no longer be attached to a
  /// dispatcher that still delivers events.
  ~TypePolicy();

  TypePolicy(const TypePolicy&) = delete;
  TypePolicy& operator=(const TypePolicy&) = delete;

  /// A newly allocated copy of the record (a TypeData*), owned by the
  /// caller; it shares the payloads with the policy's own record.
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
  /// Open and close of "type": start and finish one record.
  void InitializeTypePolicyHandlers();
  /// Names directly inside the type, collected by the NamePolicy child.
  void CollectNamesHandler();
  /// Modifiers directly inside the type.
  void CollectModifersHandler();
  /// Specifiers directly inside the type, with all the text inside them.
  void CollectSpecifiersHandler();
  /// @}

 private:
  void OpenType(VarselEventDispatch::VarselEventContext& ctx);
  void CloseType(VarselEventDispatch::VarselEventContext& ctx);
  bool IsDirectChild(const VarselEventDispatch::VarselEventContext& ctx) const {
    return typeDepth != 0 && ctx.depth == typeDepth + 1;
  }

  TypeData data;
  size_t typeDepth = 0;  ///< depth of the collected "type"; 0 while idle
  std::unique_ptr<NamePolicy> namePolicy;
  std::string modifierText;  ///< text of the modifier being read, over all its runs
};

/// Writes the elements separated by single spaces, names through their own
/// operator<<: const std::string &. A modifier that is none of "*", "&" and
/// "&&" writes nothing but still gets its separating space.
std::ostream& operator<<(std::ostream& out, const TypePolicy::TypeData& data);

#endif  // VANTOR_POLICIES_TYPEPOLICY_HPP
