// CallPolicy.cpp - the handler table of CallPolicy.
//
// Every handler tests the context's open counters; entries are appended to
// the record, which keeps its storage from one report to the next.
#include "policies/CallPolicy.hpp"

#include "dispatch/ParserState.hpp"

using VarselEventDispatch::ParserState;
using VarselEventDispatch::PolicyDispatcher;
using VarselEventDispatch::PolicyListener;
using VarselEventDispatch::VarselEventContext;

CallPolicy::CallPolicy(std::initializer_list<PolicyListener*> listeners)
    : EventListener(), PolicyDispatcher(listeners), PolicyListener() {
  InitializeEventHandlers();
}

void CallPolicy::Notify(const PolicyDispatcher*, const VarselEventContext&) {}

void* CallPolicy::DataInner() const { return new CallData(data); }

void CallPolicy::InitializeEventHandlers() {
  // Delivered before the argument-list counter rises; every argument list
  // counts, template argument lists included.
  openEventMap[ParserState::ArgumentList] = [this](VarselEventContext&) {
    data.calls.emplace_back("(");
    data.calls.push_back(pendingName);
    data.functionName = pendingName;
    pendingName.clear();
  };

  // No token is filtered; all three tests stay outside template arguments,
  // and each needs an open call (the first a call depth above the argument
  // list depth, the others an equal depth with an argument list open).
  closeEventMap[ParserState::TokenString] = [this](VarselEventContext& ctx) {
    if (ctx.IsClosed(ParserState::Call) || ctx.IsOpen(ParserState::GenericArgumentList)) return;
    // The name part of a call whose argument list has not opened yet.
    if (ctx.IsOpen(ParserState::Name) &&
        ctx.IsGreaterThan(ParserState::Call, ParserState::ArgumentList)) {
      data.functionName = ctx.tokenText;
      pendingName += ctx.tokenText;
    }
    // Arguments of the innermost open call.
    const bool inInnermostArgument = ctx.IsEqualTo(ParserState::Call, ParserState::ArgumentList) &&
                                     ctx.And({ParserState::Argument, ParserState::ArgumentList});
    if (!inInnermostArgument) return;
    if (ctx.IsOpen(ParserState::Name)) data.calls.emplace_back(ctx.tokenText);
    if (ctx.IsOpen(ParserState::Literal)) data.calls.emplace_back("*LITERAL*");
  };

  closeEventMap[ParserState::Call] = [this](VarselEventContext& ctx) {
    data.calls.emplace_back(")");
    // The close event still counts the closing call: 1 means outermost.
    if (ctx.Count(ParserState::Call) != 1) return;
    NotifyAll(ctx);
    data.clear();
  };
}
