// VantorDeclPolicy.cpp - the first pass: every function and class of a document.
#include "analysis/VantorDeclPolicy.hpp"

#include <utility>
#include <vector>

#include "dispatch/EventDispatcher.hpp"
#include "dispatch/ParserState.hpp"
#include "model/Class.hpp"
#include "model/Function.hpp"

using VarselEventDispatch::ParserState;
using VarselEventDispatch::PolicyDispatcher;
using VarselEventDispatch::PolicyListener;
using VarselEventDispatch::VarselEventContext;

VantorDeclPolicy::VantorDeclPolicy(std::initializer_list<PolicyListener*> listeners)
    : EventListener(), PolicyDispatcher(listeners), PolicyListener(), data() {
  // Each child gets this policy as its listener, so whatever it reports comes back through Notify.
  // Creating the children does not yet make them hear parse events; the handler for an opening
  // RootUnit does that.
  signaturePolicy.reset(new FunctionSignaturePolicy({static_cast<PolicyListener*>(this)}));
  classPolicy.reset(new ClassPolicy({static_cast<PolicyListener*>(this)}));
  InitializeEventHandlers();
}

VantorDeclPolicy::~VantorDeclPolicy() = default;

void VantorDeclPolicy::InitializeEventHandlers() {
  // The dispatcher is handed raw pointers while the unique_ptr members keep ownership, so neither
  // child may be reset while it is listening.
  openEventMap[ParserState::RootUnit] = [this](VarselEventContext& ctx) {
    ctx.dispatcher->AddListenerDispatch(signaturePolicy.get());
    ctx.dispatcher->AddListenerDispatch(classPolicy.get());
  };
  closeEventMap[ParserState::RootUnit] = [this](VarselEventContext& ctx) {
    ctx.dispatcher->RemoveListenerDispatch(signaturePolicy.get());
    ctx.dispatcher->RemoveListenerDispatch(classPolicy.get());
    // Comes last, once both children have stopped listening, so a listener that asks for the data
    // here gets trackers these children no longer add to.
    NotifyAll(ctx);
  };
}

void VantorDeclPolicy::Notify(const PolicyDispatcher* policy, const VarselEventContext&) {
  // The own children are recognised by address, which spares the type tests
  // for every report; any other notifier is told apart by its dynamic type.
  const bool own = policy == signaturePolicy.get() || policy == classPolicy.get();
  // For a report from classPolicy, own is true and this comparison false, so control falls through
  // to the class branch without any dynamic_cast.
  if (own ? policy == signaturePolicy.get()
          : dynamic_cast<const FunctionSignaturePolicy*>(policy) != nullptr) {
    // The record is a heap copy that belongs to this call, which is why its contents can be moved
    // into the tracker.
    std::unique_ptr<FunctionSignaturePolicy::SignatureData> signature(
        policy->Data<FunctionSignaturePolicy::SignatureData>());
    data.functionTracker.AddFunction(Function(std::move(*signature)));
    return;
  }
  if (own ? policy == classPolicy.get() : dynamic_cast<const ClassPolicy*>(policy) != nullptr) {
    std::unique_ptr<std::vector<Class>> batch(policy->Data<std::vector<Class>>());
    for (Class& c : *batch) data.classTracker.AddClass(std::move(c));
  }
}

void* VantorDeclPolicy::DataInner() const { return new VantorDeclData(data); }

VantorDeclPolicy::VantorDeclData VantorDeclPolicy::GetData() const { return data; }
