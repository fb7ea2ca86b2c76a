// FunctionSignaturePolicy.cpp - the handler table of FunctionSignaturePolicy.
//
// Every handler tests the context's open counters (And and Nor over brace
// lists build no vector); nothing allocates per event except where the record
// keeps text or parameters and the copy handed to listeners. Buffers are
// compared with literals through string_view, which the compiler reduces to
// a length test and a fixed-size compare.
#include "policies/FunctionSignaturePolicy.hpp"

#include <memory>
#include <string_view>

#include "dispatch/EventDispatcher.hpp"
#include "dispatch/ParserState.hpp"

using VarselEventDispatch::ParserState;
using VarselEventDispatch::PolicyDispatcher;
using VarselEventDispatch::PolicyListener;
using VarselEventDispatch::VarselEventContext;

FunctionSignaturePolicy::FunctionSignaturePolicy(std::initializer_list<PolicyListener*> listeners)
    : EventListener(), PolicyDispatcher(listeners), PolicyListener(), paramPolicy({}) {
  paramPolicy.AddListener(static_cast<PolicyListener*>(this));
  InitializeEventHandlers();
}

void FunctionSignaturePolicy::Notify(const PolicyDispatcher* policy, const VarselEventContext&) {
  // Only the parameter child notifies this policy.
  std::unique_ptr<DeclData> parameter(policy->Data<DeclData>());
  data.parameters.push_back(std::move(*parameter));
}

void* FunctionSignaturePolicy::DataInner() const { return new SignatureData(data); }

void FunctionSignaturePolicy::InitializeEventHandlers() {
  // The parameter child listens exactly while a parameter list is open; for
  // nested lists it is registered once per list, and the framework still
  // delivers each event to it once.
  openEventMap[ParserState::ParameterList] = [this](VarselEventContext& ctx) {
    data.lineNumber = ctx.lineNumber;
    ctx.dispatcher->AddListener(&paramPolicy);
  };
  closeEventMap[ParserState::ParameterList] = [this](VarselEventContext& ctx) {
    ctx.dispatcher->RemoveListener(&paramPolicy);
  };

  // A scope operator: the token before it qualifies the return type when
  // inside the function's type, and the function name otherwise.
  openEventMap[ParserState::Operator] = [this](VarselEventContext& ctx) {
    if (ctx.And({ParserState::Type, ParserState::Function}) &&
        ctx.Nor({ParserState::ParameterList, ParserState::FunctionBlock, ParserState::Specifier,
                 ParserState::Modifier, ParserState::GenericArgumentList}))
      data.returnTypeQualifiers.emplace_back(ctx.tokenText);
    else if (ctx.IsOpen(ParserState::Function) &&
             ctx.Nor({ParserState::Type, ParserState::ParameterList, ParserState::FunctionBlock,
                      ParserState::Specifier, ParserState::Modifier,
                      ParserState::GenericArgumentList}))
      data.nameQualifiers.emplace_back(ctx.tokenText);
  };

  // No token is filtered here: only tokens inside name, modifier and
  // specifier elements reach the record. Every target needs an open function
  // outside its body, its parameter lists and template argument lists; past
  // that common test the targets differ only in name, type, modifier and
  // specifier, and each receives the token independently of the others.
  closeEventMap[ParserState::TokenString] = [this](VarselEventContext& ctx) {
    if (ctx.IsClosed(ParserState::Function) ||
        !ctx.Nor({ParserState::FunctionBlock, ParserState::ParameterList,
                  ParserState::GenericArgumentList}))
      return;
    const bool inType = ctx.IsOpen(ParserState::Type);
    if (ctx.IsOpen(ParserState::Name)) (inType ? data.returnType : data.name) = ctx.tokenText;
    if (ctx.IsOpen(ParserState::Modifier)) {
      if (inType) data.returnTypeModifier = ctx.tokenText;
      currentModifier = ctx.tokenText;
    }
    if (ctx.IsOpen(ParserState::Specifier)) currentSpecifier = ctx.tokenText;
  };

  closeEventMap[ParserState::Modifier] = [this](VarselEventContext& ctx) {
    if (std::string_view(currentModifier) == "*" &&
        ctx.And({ParserState::Type, ParserState::Function}) &&
        ctx.Nor({ParserState::ParameterList, ParserState::FunctionBlock})) {
      returnPointerSeen = true;
      data.returnsPointer = true;
    }
  };

  closeEventMap[ParserState::Specifier] = [this](VarselEventContext& ctx) {
    const std::string_view specifier = currentSpecifier;
    const bool isConstSpecifier = specifier == "const";
    if (isConstSpecifier && ctx.Nor({ParserState::ParameterList, ParserState::Type}))
      data.isConst = true;
    if (isConstSpecifier && ctx.And({ParserState::Function, ParserState::Type})) {
      if (!returnPointerSeen)
        data.returnsConst = true;
      else
        data.returnsConstPointer = true;
    }
    if (specifier == "static" && ctx.Nor({ParserState::ParameterList, ParserState::Type}))
      data.isStatic = true;
    currentSpecifier.clear();
  };

  // Constructor and destructor bodies open a function block too.
  openEventMap[ParserState::FunctionBlock] = [this](VarselEventContext& ctx) {
    if (ctx.IsOpen(ParserState::Class)) data.isMethod = true;
    NotifyAll(ctx);
    returnPointerSeen = false;
    data.clear();
  };
}
