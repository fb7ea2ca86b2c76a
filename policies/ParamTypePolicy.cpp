// ParamTypePolicy.cpp - the handler table of ParamTypePolicy.
//
// Every handler tests the context's open counters (And and Nor over brace
// lists build no vector); nothing allocates per event except where a record
// keeps text (qualifiers) and the copy handed to listeners. Buffers are
// compared with literals through string_view, which the compiler reduces to
// a length test and a fixed-size compare.
#include "policies/ParamTypePolicy.hpp"

#include <string_view>

#include "dispatch/ParserState.hpp"
#include "policies/TokenTextPrivate.hpp"

using VarselEventDispatch::ParserState;
using VarselEventDispatch::PolicyDispatcher;
using VarselEventDispatch::PolicyListener;
using VarselEventDispatch::VarselEventContext;

ParamTypePolicy::ParamTypePolicy(std::initializer_list<PolicyListener*> listeners)
    : EventListener(), PolicyDispatcher(listeners), PolicyListener() {
  InitializeEventHandlers();
}

void ParamTypePolicy::Notify(const PolicyDispatcher*, const VarselEventContext&) {}

void* ParamTypePolicy::DataInner() const { return new DeclData(data); }

void ParamTypePolicy::InitializeEventHandlers() {
  // A scope operator inside the type: the token before it is a qualifier.
  openEventMap[ParserState::Operator] = [this](VarselEventContext& ctx) {
    if (ctx.And({ParserState::Type, ParserState::Parameter}) &&
        ctx.Nor({ParserState::Specifier, ParserState::Modifier, ParserState::GenericArgumentList}))
      data.typeQualifiers.emplace_back(ctx.tokenText);
  };

  closeEventMap[ParserState::TokenString] = [this](VarselEventContext& ctx) {
    // Separators such as the space between type and name start with a space.
    if (ctx.IsClosed(ParserState::Parameter)) return;  // every test needs it
    if (!IsToken(ctx.tokenText)) return;
    if (ctx.And(
            {ParserState::Name, ParserState::Type, ParserState::Decl, ParserState::Parameter}) &&
        ctx.Nor({ParserState::Specifier, ParserState::Modifier, ParserState::GenericArgumentList}))
      currentTypeName = ctx.tokenText;
    if (ctx.And({ParserState::Name, ParserState::Decl, ParserState::Parameter}) &&
        ctx.Nor({ParserState::Type, ParserState::Index, ParserState::ArgumentList,
                 ParserState::Init, ParserState::Specifier, ParserState::Modifier,
                 ParserState::GenericArgumentList}))
      currentName = ctx.tokenText;
    if (ctx.And({ParserState::Specifier, ParserState::Decl, ParserState::Parameter}))
      currentSpecifier = ctx.tokenText;
    if (ctx.And({ParserState::Modifier, ParserState::Type, ParserState::Parameter}))
      currentModifier = ctx.tokenText;
  };

  closeEventMap[ParserState::Type] = [this](VarselEventContext& ctx) {
    if (ctx.IsClosed(ParserState::Parameter)) return;
    data.typeName = currentTypeName;
    currentTypeName.clear();
  };

  closeEventMap[ParserState::Modifier] = [this](VarselEventContext& ctx) {
    if (ctx.IsClosed(ParserState::Parameter)) return;
    const std::string_view modifier = currentModifier;
    if (modifier == "*")
      data.isPointer = true;
    else if (modifier == "&")
      data.isReference = true;
  };

  closeEventMap[ParserState::Specifier] = [this](VarselEventContext& ctx) {
    if (ctx.IsOpen(ParserState::Parameter)) {
      const std::string_view specifier = currentSpecifier;
      if (specifier == "static") data.isStatic = true;
      if (specifier == "const") data.isConst = true;
    }
    currentSpecifier.clear();
  };

  // Only line and name are taken here; the name buffer is kept (see the
  // header) and the record waits for the parameter's close.
  closeEventMap[ParserState::Decl] = [this](VarselEventContext& ctx) {
    if (ctx.IsClosed(ParserState::Parameter)) return;
    data.lineNumber = ctx.lineNumber;
    data.name = currentName;
  };

  closeEventMap[ParserState::Parameter] = [this](VarselEventContext& ctx) {
    NotifyAll(ctx);
    data.clear();
  };
}
