// TypePolicy.cpp - handlers, child hand-over and text forms of TypePolicy.
//
// The shapeset module. NamePolicy and TemplateArgumentPolicy, which the name
// child needs, come from the angleset module linked alongside.
#include "policies/TypePolicy.hpp"

#include <ostream>
#include <sstream>

#include "dispatch/EventDispatcher.hpp"
#include "dispatch/ParserState.hpp"
#include "policies/NameChildPrivate.hpp"

using VarselEventDispatch::ParserState;
using VarselEventDispatch::PolicyDispatcher;
using VarselEventDispatch::PolicyListener;
using VarselEventDispatch::VarselEventContext;

using Kind = TypePolicy::TypeType;

namespace {

bool IsModifierKind(Kind kind) {
  return kind == Kind::Modifier || kind == Kind::Pointer || kind == Kind::Reference ||
         kind == Kind::RvalueReference;
}

// Both text forms differ only in how a name is written.
template <typename WriteName>
void WriteElements(std::ostream& out, const TypePolicy::TypeData& data, WriteName writeName) {
  bool first = true;
  for (const auto& element : data.elements) {
    if (!first) out << ' ';
    first = false;
    switch (element.second) {
      case Kind::Name:
        if (element.first) writeName(out, *static_cast<const NamePolicy::NameData*>(element.first));
        break;
      case Kind::Pointer:
        out << '*';
        break;
      case Kind::Reference:
        out << '&';
        break;
      case Kind::RvalueReference:
        out << "&&";
        break;
      case Kind::Specifier:
        if (element.first) out << *static_cast<const std::string*>(element.first);
        break;
      case Kind::Modifier:
        break;
    }
  }
}

}  // namespace

// --- TypeData -----------------------------------------------------------------

void TypePolicy::TypeData::clear() {
  elements.clear();
  owned.clear();
}

void TypePolicy::TypeData::Adopt(std::shared_ptr<void> payload) {
  owned.push_back(std::move(payload));
}

std::string TypePolicy::TypeData::ToString() const {
  std::ostringstream out;
  WriteElements(out, *this,
                [](std::ostream& o, const NamePolicy::NameData& name) { o << name.ToString(); });
  return out.str();
}

std::ostream& operator<<(std::ostream& out, const TypePolicy::TypeData& data) {
  WriteElements(out, data, [](std::ostream& o, const NamePolicy::NameData& name) { o << name; });
  return out;
}

// --- TypePolicy -----------------------------------------------------------------

TypePolicy::TypePolicy(std::initializer_list<PolicyListener*> listeners)
    : PolicyDispatcher(listeners) {
  InitializeTypePolicyHandlers();
}

TypePolicy::~TypePolicy() = default;

void* TypePolicy::DataInner() const { return new TypeData(data); }

void TypePolicy::Notify(const PolicyDispatcher* policy, const VarselEventContext& ctx) {
  // Names, modifiers and specifiers directly inside a type never nest.
  if (const auto* child = dynamic_cast<const NamePolicy*>(policy))
    TakeNameFromChild(data, Kind::Name, child, ctx);
}

// Handlers forward to member functions so that a handler reinstalling its
// own group never touches its replaced closure.

void TypePolicy::InitializeTypePolicyHandlers() {
  openEventMap[ParserState::Type] = [this](VarselEventContext& ctx) { OpenType(ctx); };
  closeEventMap[ParserState::Type] = [this](VarselEventContext& ctx) { CloseType(ctx); };
}

void TypePolicy::CollectNamesHandler() {
  openEventMap[ParserState::Name] = [this](VarselEventContext& ctx) {
    if (!IsDirectChild(ctx)) return;
    data.elements.emplace_back(nullptr, Kind::Name);
    StartNameChild(namePolicy, this, ctx);
  };
}

void TypePolicy::CollectModifersHandler() {
  openEventMap[ParserState::Modifier] = [this](VarselEventContext& ctx) {
    if (!IsDirectChild(ctx)) return;
    data.elements.emplace_back(nullptr, Kind::Modifier);
    modifierText.clear();
    // The reader hands "&&" over as two runs (one per entity reference), so
    // the kind follows the modifier's text so far rather than the last run.
    closeEventMap[ParserState::TokenString] = [this](VarselEventContext& c) {
      if (data.elements.empty() || !IsModifierKind(data.elements.back().second)) return;
      modifierText += c.tokenText;
      Kind& kind = data.elements.back().second;
      if (modifierText == "*")
        kind = Kind::Pointer;
      else if (modifierText == "&")
        kind = Kind::Reference;
      else if (modifierText == "&&")
        kind = Kind::RvalueReference;
    };
  };
  closeEventMap[ParserState::Modifier] = [this](VarselEventContext& ctx) {
    if (IsDirectChild(ctx)) NopCloseEvents({ParserState::TokenString});
  };
}

void TypePolicy::CollectSpecifiersHandler() {
  openEventMap[ParserState::Specifier] = [this](VarselEventContext& ctx) {
    if (!IsDirectChild(ctx)) return;
    auto text = std::make_shared<std::string>();
    data.Adopt(text);
    data.elements.emplace_back(text.get(), Kind::Specifier);
    // Every run until the specifier closes, nested elements included.
    closeEventMap[ParserState::TokenString] = [this](VarselEventContext& c) {
      if (data.elements.empty() || data.elements.back().second != Kind::Specifier) return;
      static_cast<std::string*>(data.elements.back().first)->append(c.tokenText);
    };
  };
  closeEventMap[ParserState::Specifier] = [this](VarselEventContext& ctx) {
    if (IsDirectChild(ctx)) NopCloseEvents({ParserState::TokenString});
  };
}

void TypePolicy::OpenType(VarselEventContext& ctx) {
  if (typeDepth != 0) return;
  typeDepth = ctx.depth;
  data.clear();
  CollectNamesHandler();
  CollectModifersHandler();
  CollectSpecifiersHandler();
}

void TypePolicy::CloseType(VarselEventContext& ctx) {
  if (typeDepth == 0 || ctx.depth != typeDepth) return;
  typeDepth = 0;
  NotifyAll(ctx);
  InitializeTypePolicyHandlers();  // replaces the closure running this call
}
