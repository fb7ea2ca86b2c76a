// ClassPolicy.cpp - the handler table of ClassPolicy and the filing of its
// children's reports.
#include "policies/ClassPolicy.hpp"

#include <utility>

#include "dispatch/EventDispatcher.hpp"
#include "dispatch/ParserState.hpp"

using VarselEventDispatch::ParserState;
using VarselEventDispatch::PolicyDispatcher;
using VarselEventDispatch::PolicyListener;
using VarselEventDispatch::VarselEventContext;

ClassPolicy::ClassPolicy(std::initializer_list<PolicyListener*> listeners)
    : EventListener(), PolicyDispatcher(listeners), PolicyListener() {
  signaturePolicy.reset(new FunctionSignaturePolicy({this}));
  declPolicy.reset(new DeclTypePolicy({this}));
  InitializeEventHandlers();
}

ClassPolicy::~ClassPolicy() = default;

void ClassPolicy::Notify(const PolicyDispatcher* policy, const VarselEventContext& ctx) {
  // The children only listen while a class is open, so the stack has a top;
  // the check keeps a policy that joined in mid-class safe all the same.
  if (classStack.empty()) return;
  // The own children are recognised by address, which spares the type tests
  // for every report; any other notifier is told apart by its dynamic type.
  const bool own = policy == signaturePolicy.get() || policy == declPolicy.get();
  if (own ? policy == signaturePolicy.get()
          : dynamic_cast<const FunctionSignaturePolicy*>(policy) != nullptr) {
    std::unique_ptr<FunctionSignaturePolicy::SignatureData> signature(
        policy->Data<FunctionSignaturePolicy::SignatureData>());
    classStack.top().methods.emplace_back(std::move(*signature));
  } else if (own ? policy == declPolicy.get()
                 : dynamic_cast<const DeclTypePolicy*>(policy) != nullptr) {
    // Declarations in a member function's body are locals, not members.
    if (ctx.IsOpen(ParserState::Function)) return;
    std::unique_ptr<DeclData> decl(policy->Data<DeclData>());
    classStack.top().members.emplace_back(std::move(*decl));
  }
}

void* ClassPolicy::DataInner() const { return new std::vector<Class>(finishedClasses); }

void ClassPolicy::OpenClass(VarselEventContext& ctx, bool isStruct) {
  if (classStack.empty()) {
    // The children take part in this very event, and leave after the close.
    ctx.dispatcher->AddListenerDispatch(signaturePolicy.get());
    ctx.dispatcher->AddListenerDispatch(declPolicy.get());
  }
  classStack.emplace();
  classStack.top().isStruct = isStruct;
  classNameSeen = false;
}

void ClassPolicy::CloseClass(VarselEventContext& ctx) {
  // A close without a matching open (the policy joined in mid-class) has no
  // record to finish.
  if (classStack.empty()) return;
  finishedClasses.push_back(std::move(classStack.top()));
  classStack.pop();
  if (!classStack.empty()) return;
  ctx.dispatcher->RemoveListenerDispatch(signaturePolicy.get());
  ctx.dispatcher->RemoveListenerDispatch(declPolicy.get());
  NotifyAll(ctx);
  finishedClasses.clear();
}

void ClassPolicy::InitializeEventHandlers() {
  openEventMap[ParserState::Class] = [this](VarselEventContext& ctx) { OpenClass(ctx, false); };
  openEventMap[ParserState::Struct] = [this](VarselEventContext& ctx) { OpenClass(ctx, true); };

  // A struct raises the class counter too, so this covers both kinds.
  closeEventMap[ParserState::Name] = [this](VarselEventContext& ctx) {
    if (classNameSeen) return;
    if (ctx.IsClosed(ParserState::Struct) && ctx.IsClosed(ParserState::Class)) return;
    if (classStack.empty()) return;
    classStack.top().name = ctx.tokenText;
    classNameSeen = true;
  };

  closeEventMap[ParserState::Class] = [this](VarselEventContext& ctx) { CloseClass(ctx); };
  closeEventMap[ParserState::Struct] = [this](VarselEventContext& ctx) { CloseClass(ctx); };
}
