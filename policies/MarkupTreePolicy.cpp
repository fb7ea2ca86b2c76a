// MarkupTreePolicy.cpp - builds a MarkupTree of each top-level construct.
#include "policies/MarkupTreePolicy.hpp"

#include <string_view>

#include "dispatch/ElementRows.hpp"
#include "dispatch/ParserState.hpp"
#include "dispatch/VarselEventContext.hpp"

namespace VantorPolicies {

using VarselEventDispatch::ElementOf;
using VarselEventDispatch::ParserState;
using VarselEventDispatch::VarselEventContext;

MarkupTreePolicy::MarkupTreePolicy(MarkupTreeConsumer& consumer) : consumer_(consumer) {
  InitializeEventHandlers();
}

void MarkupTreePolicy::InitializeEventHandlers() {
  // Every state that stands for an element of its own name; the pseudo
  // states (block kinds, generic argument lists, "type ref=prev") come with
  // an element's own event and are left out.
  for (std::size_t i = 0; i < VarselEventDispatch::kParserStateCount; ++i) {
    const ParserState state = static_cast<ParserState>(i);
    if (state == ParserState::Unit || state == ParserState::XmlAttribute ||
        state == ParserState::TokenString)
      continue;
    if (ElementOf(state).empty() && state != ParserState::UserDefined) continue;
    openEventMap[state] = [this](VarselEventContext& ctx) { Open(TagOf(ctx.elementName), ctx); };
    closeEventMap[state] = [this](VarselEventContext&) { Close(); };
  }

  // Units: the root and each unit raise the counter; a unit of code is the
  // one that brings it to two (a single-unit document's root is reported
  // both as the root and as its unit).
  openEventMap[ParserState::Unit] = [this](VarselEventContext& ctx) {
    if (ctx.Count(ParserState::Unit) != 2) return;
    inUnit_ = true;
    unitAnnounced_ = false;
    positionFile_.clear();
    tree_.Clear();
    rootDepth_ = 0;
  };
  closeEventMap[ParserState::Unit] = [this](VarselEventContext& ctx) {
    if (ctx.Count(ParserState::Unit) != 1 || !inUnit_) return;
    BeginUnitIfDue(ctx);
    inUnit_ = false;
    consumer_.UnitEnds();
  };

  closeEventMap[ParserState::XmlAttribute] = [this](VarselEventContext& ctx) {
    if (ctx.attributeName == "pos:file" && ctx.elementName == "pos:position")
      positionFile_ = ctx.attributeValue;
    if (rootDepth_ == 0 || ctx.depth != currentDepth_) return;
    if (ctx.attributeName == "type" || ctx.attributeName == "ref")
      tree_.SetType(ctx.attributeValue);
  };
  closeEventMap[ParserState::TokenString] = [this](VarselEventContext& ctx) {
    if (rootDepth_ != 0) tree_.AddText(ctx.tokenText);
  };
}

void MarkupTreePolicy::BeginUnitIfDue(const VarselEventContext& ctx) {
  if (unitAnnounced_) return;
  unitAnnounced_ = true;
  consumer_.UnitBegins(ctx.unitAttributeValue2, ctx.unitAttributeValue1);
}

void MarkupTreePolicy::Open(Tag tag, VarselEventContext& ctx) {
  if (!inUnit_) return;
  BeginUnitIfDue(ctx);
  if (rootDepth_ == 0) {
    tree_.Clear();
    tree_.SetFile(positionFile_);
    rootDepth_ = ctx.depth;
  }
  tree_.OpenElement(tag, ctx.lineNumber);
  currentDepth_ = ctx.depth;
}

void MarkupTreePolicy::Close() {
  if (rootDepth_ == 0) return;
  const bool closesRoot = tree_.At(tree_.Current()).parent == kNoIndex;
  tree_.CloseElement();
  --currentDepth_;
  if (!closesRoot) return;
  rootDepth_ = 0;
  consumer_.Construct(tree_);
  tree_.Clear();
}

}  // namespace VantorPolicies
