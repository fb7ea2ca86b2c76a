// TemplateArgumentPolicy.cpp - handlers, child hand-over and text form of
// TemplateArgumentPolicy.
//
// Part of the angleset module, together with NamePolicy, which it creates
// as its child for the names of an argument.
#include "policies/TemplateArgumentPolicy.hpp"

#include <ostream>

#include "dispatch/EventDispatcher.hpp"
#include "dispatch/ParserState.hpp"
#include "policies/NameChildPrivate.hpp"
#include "policies/NamePolicy.hpp"

using VarselEventDispatch::ParserState;
using VarselEventDispatch::PolicyDispatcher;
using VarselEventDispatch::PolicyListener;
using VarselEventDispatch::VarselEventContext;

using Kind = TemplateArgumentPolicy::TemplateArgumentType;

namespace {

bool IsTextKind(Kind kind) {
  return kind == Kind::Literal || kind == Kind::Operator || kind == Kind::Call;
}

bool IsModifierKind(Kind kind) {
  return kind == Kind::Modifier || kind == Kind::Pointer || kind == Kind::Reference ||
         kind == Kind::RvalueReference;
}

}  // namespace

// --- TemplateArgumentData -----------------------------------------------------

void TemplateArgumentPolicy::TemplateArgumentData::clear() {
  elements.clear();
  owned.clear();
}

void TemplateArgumentPolicy::TemplateArgumentData::Adopt(std::shared_ptr<void> payload) {
  owned.push_back(std::move(payload));
}

std::ostream& operator<<(std::ostream& out,
                         const TemplateArgumentPolicy::TemplateArgumentData& data) {
  bool first = true;
  for (const auto& element : data.elements) {
    if (!first) out << ' ';
    first = false;
    switch (element.second) {
      case Kind::Name:
        if (element.first) out << *static_cast<const NamePolicy::NameData*>(element.first);
        break;
      case Kind::Literal:
      case Kind::Operator:
      case Kind::Call:
        if (element.first) out << *static_cast<const std::string*>(element.first);
        break;
      case Kind::Modifier:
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
    }
  }
  return out;
}

// --- TemplateArgumentPolicy -----------------------------------------------------

TemplateArgumentPolicy::TemplateArgumentPolicy(std::initializer_list<PolicyListener*> listeners)
    : PolicyDispatcher(listeners) {
  InitializeTemplateArgumentPolicyHandlers();
}

// Out of line so that NamePolicy is complete here.
TemplateArgumentPolicy::~TemplateArgumentPolicy() = default;

void* TemplateArgumentPolicy::DataInner() const { return new TemplateArgumentData(data); }

void TemplateArgumentPolicy::Notify(const PolicyDispatcher* policy, const VarselEventContext& ctx) {
  if (const auto* child = dynamic_cast<const NamePolicy*>(policy))
    TakeNameFromChild(data, Kind::Name, child, ctx);
}

// As in NamePolicy, handlers forward to member functions so that a handler
// reinstalling its own group never touches its replaced closure.

void TemplateArgumentPolicy::InitializeTemplateArgumentPolicyHandlers() {
  openEventMap[ParserState::Argument] = [this](VarselEventContext& ctx) { OpenArgument(ctx); };
  closeEventMap[ParserState::Argument] = [this](VarselEventContext& ctx) { CloseArgument(ctx); };
}

void TemplateArgumentPolicy::CollectNamesHandler() {
  openEventMap[ParserState::Name] = [this](VarselEventContext& ctx) {
    if (!OpensAtArgumentLevel(ctx)) return;
    data.elements.emplace_back(nullptr, Kind::Name);
    StartNameChild(namePolicy, this, ctx);
  };
}

void TemplateArgumentPolicy::CollectOthersHandler() {
  const auto closeText = [this](VarselEventContext& ctx) {
    if (ClosesAtArgumentLevel(ctx)) NopCloseEvents({ParserState::TokenString});
  };
  openEventMap[ParserState::Literal] = [this](VarselEventContext& ctx) {
    if (OpensAtArgumentLevel(ctx)) OpenText(Kind::Literal);
  };
  closeEventMap[ParserState::Literal] = closeText;
  openEventMap[ParserState::Operator] = [this](VarselEventContext& ctx) {
    if (OpensAtArgumentLevel(ctx)) OpenText(Kind::Operator);
  };
  closeEventMap[ParserState::Operator] = closeText;
  openEventMap[ParserState::Modifier] = [this](VarselEventContext& ctx) {
    if (OpensAtArgumentLevel(ctx)) OpenModifier();
  };
  closeEventMap[ParserState::Modifier] = closeText;
  // A call's string takes every run inside it, its name and arguments too.
  openEventMap[ParserState::Call] = [this](VarselEventContext& ctx) {
    if (OpensAtArgumentLevel(ctx)) OpenText(Kind::Call);
  };
  closeEventMap[ParserState::Call] = closeText;
}

void TemplateArgumentPolicy::OpenArgument(VarselEventContext& ctx) {
  if (argumentDepth != 0) return;
  argumentDepth = ctx.depth;
  data.clear();
  CollectNamesHandler();
  CollectOthersHandler();
}

void TemplateArgumentPolicy::CloseArgument(VarselEventContext& ctx) {
  if (argumentDepth == 0 || ctx.depth != argumentDepth) return;
  argumentDepth = 0;
  NotifyAll(ctx);
  InitializeTemplateArgumentPolicyHandlers();  // replaces the closure running this call
}

// A child of the argument, or a grandchild whose parent is an "expr". While
// an element opens it is on top of the stack; while it closes it has left it.
bool TemplateArgumentPolicy::OpensAtArgumentLevel(const VarselEventContext& ctx) const {
  if (argumentDepth == 0) return false;
  if (ctx.depth == argumentDepth + 1) return true;
  const std::vector<std::string>& stack = ctx.elementStack;
  return ctx.depth == argumentDepth + 2 && stack.size() >= 2 && stack[stack.size() - 2] == "expr";
}

bool TemplateArgumentPolicy::ClosesAtArgumentLevel(const VarselEventContext& ctx) const {
  if (argumentDepth == 0) return false;
  if (ctx.depth == argumentDepth + 1) return true;
  const std::vector<std::string>& stack = ctx.elementStack;
  return ctx.depth == argumentDepth + 2 && !stack.empty() && stack.back() == "expr";
}

void TemplateArgumentPolicy::OpenText(Kind kind) {
  auto text = std::make_shared<std::string>();
  data.Adopt(text);
  data.elements.emplace_back(text.get(), kind);
  closeEventMap[ParserState::TokenString] = [this](VarselEventContext& ctx) {
    if (data.elements.empty() || !IsTextKind(data.elements.back().second)) return;
    static_cast<std::string*>(data.elements.back().first)->append(ctx.tokenText);
  };
}

void TemplateArgumentPolicy::OpenModifier() {
  data.elements.emplace_back(nullptr, Kind::Modifier);
  modifierText.clear();
  // The reader hands "&&" over as two runs (one per entity reference), so
  // the kind follows the modifier's text so far rather than the last run.
  closeEventMap[ParserState::TokenString] = [this](VarselEventContext& ctx) {
    if (data.elements.empty() || !IsModifierKind(data.elements.back().second)) return;
    modifierText += ctx.tokenText;
    Kind& kind = data.elements.back().second;
    if (modifierText == "*")
      kind = Kind::Pointer;
    else if (modifierText == "&")
      kind = Kind::Reference;
    else if (modifierText == "&&")
      kind = Kind::RvalueReference;
  };
}
