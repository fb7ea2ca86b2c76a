// CallCountPolicy.cpp - an example policy that counts how often each function is called.
//
// The CallPolicy child reports one record per outermost call; each "(" entry
// of the record opens a call and is followed by the callee text. Argument
// lists that belong to no call (template argument lists, initialisations with
// parentheses) also add a "(" but with empty callee text, and are skipped.
#include "CallCountPolicy.hpp"

#include <memory>

#include "dispatch/EventDispatcher.hpp"

using VarselEventDispatch::ParserState;
using VarselEventDispatch::PolicyDispatcher;
using VarselEventDispatch::PolicyListener;
using VarselEventDispatch::VarselEventContext;

CallCountPolicy::CallCountPolicy(std::initializer_list<PolicyListener*> listeners)
    : PolicyDispatcher(listeners), callPolicy({this}) {
  InitializeEventHandlers();
}

void CallCountPolicy::InitializeEventHandlers() {
  // The child takes part in the root unit's own open and close events, so it
  // covers every unit of an archive.
  openEventMap[ParserState::RootUnit] = [this](VarselEventContext& ctx) {
    ctx.dispatcher->AddListenerDispatch(&callPolicy);
  };
  closeEventMap[ParserState::RootUnit] = [this](VarselEventContext& ctx) {
    ctx.dispatcher->RemoveListenerDispatch(&callPolicy);
  };
}

void CallCountPolicy::Notify(const PolicyDispatcher* policy, const VarselEventContext&) {
  if (policy != &callPolicy) return;
  // Data<T>() hands over a fresh copy; the caller owns it.
  const std::unique_ptr<CallPolicy::CallData> record(policy->Data<CallPolicy::CallData>());
  const auto& entries = record->calls;
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
    if (entries[i] == "(" && !entries[i + 1].empty()) ++counts[entries[i + 1]];
  }
}

void* CallCountPolicy::DataInner() const { return new Counts(counts); }
