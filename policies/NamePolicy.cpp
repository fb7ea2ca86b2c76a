// NamePolicy.cpp - handlers, child hand-over and text forms of NamePolicy.
//
// Compiled into the angleset module only. NamePolicy and
// TemplateArgumentPolicy create each other as children, so their code lives
// in one module; shapeset, whose TypePolicy uses NamePolicy, is always
// linked together with angleset and takes NamePolicy from it. Defining it
// once keeps a program that links both modules free of duplicate symbols.
#include "policies/NamePolicy.hpp"

#include <ostream>
#include <utility>

#include "dispatch/EventDispatcher.hpp"
#include "dispatch/ParserState.hpp"
#include "policies/NameChildPrivate.hpp"

using VarselEventDispatch::ParserState;
using VarselEventDispatch::PolicyDispatcher;
using VarselEventDispatch::PolicyListener;
using VarselEventDispatch::VarselEventContext;

// --- NameData ---------------------------------------------------------------

void NamePolicy::NameData::clear() {
  name.clear();
  names.clear();
  templateArguments.clear();
  arrayIndices.clear();
  owned.clear();
}

void NamePolicy::NameData::Adopt(std::shared_ptr<void> record) {
  owned.push_back(std::move(record));
}

std::string NamePolicy::NameData::ToString() const {
  std::string text = name;
  bool first = true;
  for (const NameData* nested : names) {
    if (!first) text += ' ';
    first = false;
    if (nested) text += nested->ToString();
  }
  return text;
}

std::ostream& operator<<(std::ostream& out, const NamePolicy::NameData& data) {
  if (!data.name.empty()) out << data.name;
  bool first = true;
  for (const NamePolicy::NameData* nested : data.names) {
    if (!first) out << "::";
    first = false;
    if (nested) out << *nested;
  }
  if (!data.templateArguments.empty()) {
    out << '<';
    for (const TemplateArgumentPolicy::TemplateArgumentData* argument : data.templateArguments)
      if (argument) out << *argument;
    out << '>';
  }
  for (const std::string& index : data.arrayIndices) out << '[' << index << ']';
  return out;
}

// --- NamePolicy -------------------------------------------------------------

NamePolicy::NamePolicy(std::initializer_list<PolicyListener*> listeners)
    : PolicyDispatcher(listeners) {
  InitializeNamePolicyHandlers();
}

// Out of line so that the children's types are complete here.
NamePolicy::~NamePolicy() = default;

void* NamePolicy::DataInner() const { return new NameData(data); }

void NamePolicy::Notify(const PolicyDispatcher* policy, const VarselEventContext& ctx) {
  // The dispatcher only compares listener identities when removing, so the
  // const the report arrives with can be dropped for the detach.
  if (const auto* child = dynamic_cast<const NamePolicy*>(policy)) {
    std::shared_ptr<NameData> record(child->Data<NameData>());
    data.Adopt(record);
    data.names.push_back(record.get());
    ctx.dispatcher->RemoveListener(const_cast<NamePolicy*>(child));
  } else if (const auto* argument = dynamic_cast<const TemplateArgumentPolicy*>(policy)) {
    std::shared_ptr<TemplateArgumentPolicy::TemplateArgumentData> record(
        argument->Data<TemplateArgumentPolicy::TemplateArgumentData>());
    data.Adopt(record);
    data.templateArguments.push_back(record.get());
    ctx.dispatcher->RemoveListener(const_cast<TemplateArgumentPolicy*>(argument));
  }
}

// Handlers only capture the policy and forward to member functions: a
// handler that reinstalls its own group replaces the closure it runs in, so
// nothing of the closure may be touched once the group is installed again.

void NamePolicy::InitializeNamePolicyHandlers() {
  openEventMap[ParserState::Name] = [this](VarselEventContext& ctx) { OpenName(ctx); };
  closeEventMap[ParserState::Name] = [this](VarselEventContext& ctx) { CloseName(ctx); };
  closeEventMap[ParserState::TokenString] = [this](VarselEventContext& ctx) {
    if (Collecting() && ctx.depth == nameDepth) data.name += ctx.tokenText;
  };
}

void NamePolicy::CollectTemplateArgumentsHandlers() {
  openEventMap[ParserState::GenericArgumentList] = [this](VarselEventContext& ctx) {
    if (!Collecting() || ctx.depth != nameDepth + 1) return;
    openEventMap[ParserState::Argument] = [this](VarselEventContext& c) { OpenArgument(c); };
  };
  closeEventMap[ParserState::GenericArgumentList] = [this](VarselEventContext& ctx) {
    if (Collecting() && ctx.depth == nameDepth + 1) NopOpenEvents({ParserState::Argument});
  };
}

void NamePolicy::CollectArrayIndicesHandlers() {
  openEventMap[ParserState::Index] = [this](VarselEventContext& ctx) {
    if (Collecting() && ctx.depth == nameDepth + 1) data.arrayIndices.emplace_back();
  };
  // Closing an index retires the expression handlers until the next name
  // starts, so only the first index of a name gets its text.
  closeEventMap[ParserState::Index] = [this](VarselEventContext& ctx) {
    if (!Collecting() || ctx.depth != nameDepth + 1) return;
    NopOpenEvents({ParserState::Expr});
    NopCloseEvents({ParserState::Expr});
  };
  openEventMap[ParserState::Expr] = [this](VarselEventContext& ctx) { OpenIndexExpr(ctx); };
  closeEventMap[ParserState::Expr] = [this](VarselEventContext& ctx) {
    // The closing "expr" has already left the stack; its parent is on top.
    const std::vector<std::string>& stack = ctx.elementStack;
    if (Collecting() && ctx.depth == nameDepth + 2 && !stack.empty() && stack.back() == "index")
      NopCloseEvents({ParserState::TokenString});
  };
}

void NamePolicy::OpenName(VarselEventContext& ctx) {
  if (!Collecting()) {
    nameDepth = ctx.depth;
    data.clear();
    CollectTemplateArgumentsHandlers();
    CollectArrayIndicesHandlers();
    return;
  }
  if (ctx.depth != nameDepth + 1) return;
  // A nested name: this policy stops collecting text and the child takes
  // the name from this very event on.
  NopCloseEvents({ParserState::TokenString});
  StartNameChild(namePolicy, this, ctx);
}

void NamePolicy::CloseName(VarselEventContext& ctx) {
  if (!Collecting() || ctx.depth != nameDepth) return;
  nameDepth = 0;
  NotifyAll(ctx);
  InitializeNamePolicyHandlers();  // replaces the closure running this call
}

void NamePolicy::OpenArgument(VarselEventContext& ctx) {
  if (!Collecting() || ctx.depth != nameDepth + 2) return;
  if (!templateArgumentPolicy) templateArgumentPolicy.reset(new TemplateArgumentPolicy({this}));
  templateArgumentPolicy->SetDispatched(false);  // see OpenName
  ctx.dispatcher->AddListenerDispatch(templateArgumentPolicy.get());
}

void NamePolicy::OpenIndexExpr(VarselEventContext& ctx) {
  // The opening "expr" is on top of the stack; its parent is below it.
  const std::vector<std::string>& stack = ctx.elementStack;
  if (!Collecting() || ctx.depth != nameDepth + 2 || stack.size() < 2 ||
      stack[stack.size() - 2] != "index")
    return;
  closeEventMap[ParserState::TokenString] = [this](VarselEventContext& c) {
    if (!data.arrayIndices.empty()) data.arrayIndices.back() += c.tokenText;
  };
}
