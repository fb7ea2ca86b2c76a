// NamePolicy.hpp - collects one Tessel "name" element into a tree of records.
//
// A policy of the name/type layer, compiled into the angleset module and used
// by shapeset's TypePolicy: while its owner keeps it attached to the event
// dispatcher, it turns the first "name" element that opens into a NameData
// record (its own text, the nested names of a compound name, the arguments
// of its generic argument list and the text of its first index) and hands
// the record to its policy listeners when that element closes. Nested names
// go to a child NamePolicy, template arguments to a child
// TemplateArgumentPolicy. It owns its record and both children; it borrows
// its policy listeners and the dispatcher it reaches through the event
// context.
#ifndef VANTOR_POLICIES_NAMEPOLICY_HPP
#define VANTOR_POLICIES_NAMEPOLICY_HPP

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "dispatch/EventListener.hpp"
#include "dispatch/PolicyDispatcher.hpp"
#include "dispatch/PolicyListener.hpp"
#include "dispatch/VarselEventContext.hpp"
#include "policies/TemplateArgumentPolicy.hpp"

/// Reports one NameData per "name" element it sees open while idle, at the
/// close of that element; names nested inside it become part of its record.
///
/// Listeners read the record with Data<NameData>() during Notify; it is a
/// fresh copy the listener must delete.
class NamePolicy : public VarselEventDispatch::EventListener,
                   public VarselEventDispatch::PolicyDispatcher,
                   public VarselEventDispatch::PolicyListener {
 public:
  /// One name: simple (text only), compound (nested names), templated
  /// (template arguments) or indexed (array indices), or several at once.
  ///
  /// Copies are shallow: a copy holds the same nested-record pointers as the
  /// original. Records handed to Adopt are shared by the record and all its
  /// copies and are released together with the last of them, so deleting
  /// the outermost record releases the whole tree, and any copy may outlive
  /// the original. A pointer that was never adopted is merely borrowed.
  struct NameData {
    /// Text directly inside the name, until its first nested name or the
    /// expression of its first index; empty for a plain compound name.
    std::string name;
    /// Parts of a compound name, in document order.
    std::vector<NameData*> names;
    /// One record per argument of the generic argument list.
    std::vector<TemplateArgumentPolicy::TemplateArgumentData*> templateArguments;
    /// One entry per "index" directly inside the name; only the first index
    /// of a name receives the text of its expression, later ones stay empty.
    std::vector<std::string> arrayIndices;

    /// Empties the record and drops its share of the adopted records.
    void clear();
    /// The name's own text followed by the ToString() of each nested record,
    /// one space before every nested record but the first; template
    /// arguments and indices are left out ("std vector" for std::vector<int>).
    std::string ToString() const;
    /// Keeps `record` alive as long as this record or a copy of it lives.
    void Adopt(std::shared_ptr<void> record);

   private:
    std::vector<std::shared_ptr<void>> owned;
  };

  /// Starts idle with the given policy listeners, in order; an owner passes
  /// itself: new NamePolicy({this}).
  NamePolicy(std::initializer_list<VarselEventDispatch::PolicyListener*> listeners);
  /// Deletes both children. The policy must no longer be attached to a
  /// dispatcher that still delivers events.
  ~NamePolicy();

  NamePolicy(const NamePolicy&) = delete;
  NamePolicy& operator=(const NamePolicy&) = delete;

  /// A newly allocated copy of the record (a NameData*), owned by the
  /// caller; it shares the nested records with the policy's own record.
  void* DataInner() const override;
  /// Appends the record of a nested-name child (a NamePolicy) to `names`,
  /// or of a template-argument child to `templateArguments`, then detaches
  /// the child (RemoveListener). Reports from other policies are ignored.
  void Notify(const VarselEventDispatch::PolicyDispatcher* policy,
              const VarselEventDispatch::VarselEventContext& ctx) override;

  /// @name Handler groups
  /// Each installs its handlers into the open and close maps, replacing
  /// what was there.
  /// @{
  /// Open and close of "name" and the text directly inside it.
  void InitializeNamePolicyHandlers();
  /// The generic argument list directly inside the name and its arguments.
  void CollectTemplateArgumentsHandlers();
  /// The indices directly inside the name and the text of their expression.
  void CollectArrayIndicesHandlers();
  /// @}

 private:
  void OpenName(VarselEventDispatch::VarselEventContext& ctx);
  void CloseName(VarselEventDispatch::VarselEventContext& ctx);
  void OpenArgument(VarselEventDispatch::VarselEventContext& ctx);
  void OpenIndexExpr(VarselEventDispatch::VarselEventContext& ctx);
  bool Collecting() const { return nameDepth != 0; }

  NameData data;
  size_t nameDepth = 0;  ///< depth of the collected "name"; 0 while idle
  std::unique_ptr<NamePolicy> namePolicy;
  std::unique_ptr<TemplateArgumentPolicy> templateArgumentPolicy;
};

/// Writes the name's own text, the nested records joined by "::", the
/// template arguments between '<' and '>' with nothing between two of them,
/// and each index between '[' and ']': std::vector<int>, a[0].
std::ostream& operator<<(std::ostream& out, const NamePolicy::NameData& data);

#endif  // VANTOR_POLICIES_NAMEPOLICY_HPP
