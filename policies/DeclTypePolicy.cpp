// DeclTypePolicy.cpp - the handler table of DeclTypePolicy.
//
// Every handler tests the context's open counters (And and Nor over brace
// lists build no vector); nothing allocates per event except where a record
// keeps text (qualifiers) and the copy handed to listeners. Buffers are
// compared with literals through string_view, which the compiler reduces to
// a length test and a fixed-size compare.
#include "policies/DeclTypePolicy.hpp"

#include <string_view>

#include "dispatch/ParserState.hpp"
#include "policies/TokenTextPrivate.hpp"

using VarselEventDispatch::ParserState;
using VarselEventDispatch::PolicyDispatcher;
using VarselEventDispatch::PolicyListener;
using VarselEventDispatch::VarselEventContext;

DeclTypePolicy::DeclTypePolicy(std::initializer_list<PolicyListener*> listeners)
    : EventListener(), PolicyDispatcher(listeners), PolicyListener() {
  InitializeEventHandlers();
}

void DeclTypePolicy::Notify(const PolicyDispatcher*, const VarselEventContext&) {}

void* DeclTypePolicy::DataInner() const { return new DeclData(data); }

void DeclTypePolicy::InitializeEventHandlers() {
  // A scope operator inside the type: the token before it is a qualifier.
  openEventMap[ParserState::Operator] = [this](VarselEventContext& ctx) {
    if (ctx.And({ParserState::Type, ParserState::DeclStmt}) &&
        ctx.Nor({ParserState::Specifier, ParserState::Modifier, ParserState::GenericArgumentList}))
      data.typeQualifiers.emplace_back(ctx.tokenText);
  };

  closeEventMap[ParserState::TokenString] = [this](VarselEventContext& ctx) {
    // Separators such as the space between type and name start with a space.
    if (ctx.IsClosed(ParserState::DeclStmt)) return;  // every test needs it
    if (!IsToken(ctx.tokenText)) return;
    if (ctx.And({ParserState::Name, ParserState::Type, ParserState::Decl, ParserState::DeclStmt}) &&
        ctx.Nor({ParserState::Specifier, ParserState::Modifier, ParserState::GenericArgumentList}))
      currentTypeName = ctx.tokenText;
    if (ctx.And({ParserState::Name, ParserState::Decl, ParserState::DeclStmt}) &&
        ctx.Nor({ParserState::Type, ParserState::Index, ParserState::ArgumentList,
                 ParserState::Init, ParserState::Specifier, ParserState::Modifier}))
      currentName = ctx.tokenText;
    if (ctx.And({ParserState::Specifier, ParserState::Decl, ParserState::DeclStmt}))
      currentSpecifier = ctx.tokenText;
    if (ctx.And({ParserState::Modifier, ParserState::Type, ParserState::DeclStmt}))
      currentModifier = ctx.tokenText;
  };

  // The type-name buffer is deliberately left as it is (see the header).
  closeEventMap[ParserState::Type] = [this](VarselEventContext& ctx) {
    if (ctx.IsOpen(ParserState::DeclStmt)) data.typeName = currentTypeName;
  };

  closeEventMap[ParserState::Modifier] = [this](VarselEventContext& ctx) {
    if (ctx.IsClosed(ParserState::DeclStmt)) return;
    const std::string_view modifier = currentModifier;
    if (modifier == "*") data.isPointer = true;
    if (modifier == "&") data.isReference = true;
  };

  closeEventMap[ParserState::Specifier] = [this](VarselEventContext& ctx) {
    if (ctx.IsOpen(ParserState::DeclStmt)) {
      const std::string_view specifier = currentSpecifier;
      if (specifier == "const") data.isConst = true;
      if (specifier == "static") data.isStatic = true;
    }
    currentSpecifier.clear();
  };

  closeEventMap[ParserState::Decl] = [this](VarselEventContext& ctx) {
    if (ctx.IsClosed(ParserState::DeclStmt)) return;
    data.lineNumber = ctx.lineNumber;
    data.name = currentName;
    currentName.clear();
    NotifyAll(ctx);
    data.clear();
  };
}
