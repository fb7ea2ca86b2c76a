// NameChildPrivate.hpp - handing a name over to a NamePolicy child, and taking it back.
//
// A private helper of the policies layer, shared by NamePolicy, TypePolicy and
// TemplateArgumentPolicy, which all collect a name by attaching a NamePolicy child
// for the length of one name element. Header only; the owner keeps the child in
// its own unique_ptr, this helper only creates it there and borrows it.
#ifndef VANTOR_POLICIES_NAMECHILDPRIVATE_HPP
#define VANTOR_POLICIES_NAMECHILDPRIVATE_HPP

#include <memory>

#include "dispatch/EventDispatcher.hpp"
#include "dispatch/PolicyListener.hpp"
#include "dispatch/VarselEventContext.hpp"
#include "policies/NamePolicy.hpp"

/// Attaches the owner's NamePolicy child to the running dispatch so that it
/// sees the name element that is opening now. The child is created on first
/// use and reused for every later name. A child that finished its last name
/// left the listener list still marked as done with that event; the mark is
/// cleared here, or it would skip this very open event.
inline void StartNameChild(std::unique_ptr<NamePolicy>& child,
                           VarselEventDispatch::PolicyListener* owner,
                           VarselEventDispatch::VarselEventContext& ctx) {
  if (!child) child.reset(new NamePolicy({owner}));
  child->SetDispatched(false);
  ctx.dispatcher->AddListenerDispatch(child.get());
}

/// Takes the finished name from a reporting NamePolicy child into a record
/// that lists its parts as (record, kind) elements: the record adopts the
/// name, the name element appended when the name opened (the last one, since
/// nothing at that level opens inside a name) points at it, and the child is
/// detached. The dispatcher compares listener identities only, so dropping
/// the const the report arrives with is harmless.
template <typename Record, typename Kind>
void TakeNameFromChild(Record& data, Kind nameKind, const NamePolicy* child,
                       const VarselEventDispatch::VarselEventContext& ctx) {
  std::shared_ptr<NamePolicy::NameData> record(child->Data<NamePolicy::NameData>());
  data.Adopt(record);
  if (!data.elements.empty() && data.elements.back().second == nameKind)
    data.elements.back().first = record.get();
  ctx.dispatcher->RemoveListenerDispatch(const_cast<NamePolicy*>(child));
}

#endif  // VANTOR_POLICIES_NAMECHILDPRIVATE_HPP
