// VantorPolicy.hpp - the second pass: assignments and calls turned into facts.
//
// The top-level policy of the second parse. It keeps a stack of scopes that
// follows the blocks of the document and files every declaration, parameter
// and class member into it; it captures every statement or initialised
// declarator that assigns one name (optionally with a leading operator) to
// another, binds call arguments to the parameters of the called function,
// resolves both sides through the scopes and feeds each pair to a points-to
// algorithm. Part of the analysis layer; the policy owns its three children,
// its copy of the first pass's trackers and the algorithm object (by value),
// and the dispatcher it is given to owns the policy.
#ifndef VANTOR_ANALYSIS_VANTORPOLICY_HPP
#define VANTOR_ANALYSIS_VANTORPOLICY_HPP

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <stack>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/DeclStack.hpp"
#include "analysis/FunctionKey.hpp"
#include "analysis/VantorAndersen.hpp"
#include "analysis/VantorDeclPolicy.hpp"
#include "analysis/VantorEmptyAlgorithm.hpp"
#include "dispatch/EventDispatcher.hpp"
#include "dispatch/EventListener.hpp"
#include "dispatch/ParserState.hpp"
#include "dispatch/PolicyDispatcher.hpp"
#include "dispatch/PolicyListener.hpp"
#include "dispatch/VarselEventContext.hpp"
#include "model/DeclData.hpp"
#include "model/Function.hpp"
#include "model/Variable.hpp"
#include "policies/CallPolicy.hpp"
#include "policies/DeclTypePolicy.hpp"
#include "policies/FunctionSignaturePolicy.hpp"

/// The second pass over one document, feeding an Algorithm.
///
/// Algorithm is a compile-time contract, not a base class: it must be
/// default-constructible and offer AddPointsToRelationship(Variable,
/// Variable), AddAssignmentRelationship(Variable, Variable) and a Clone()
/// returning a newly allocated copy. VantorAndersen and VantorEmptyAlgorithm
/// fulfil it.
///
/// Nothing is reported as an error: names no open scope declares resolve to
/// default variables and produce no relation, calls to unknown functions are
/// skipped, and unbalanced call markers are tolerated.
template <typename Algorithm>
class VantorPolicy : public VarselEventDispatch::EventListener,
                     public VarselEventDispatch::PolicyDispatcher,
                     public VarselEventDispatch::PolicyListener {
 public:
  /// Takes its own copy of the first pass's trackers and opens the
  /// file-level scope, which stays for the whole pass.
  VantorPolicy(VantorDeclPolicy::VantorDeclData declData,
               std::initializer_list<VarselEventDispatch::PolicyListener*> listeners);
  ~VantorPolicy() override = default;

  VantorPolicy(const VantorPolicy&) = delete;
  VantorPolicy& operator=(const VantorPolicy&) = delete;

  /// Takes a declarator, an outermost call with its nested calls, or a
  /// function signature from the children; ignores any other notifier.
  void Notify(const VarselEventDispatch::PolicyDispatcher* policy,
              const VarselEventDispatch::VarselEventContext& ctx) override;
  /// A clone of the algorithm object, owned by the caller.
  void* DataInner() const override { return data.Clone(); }

  /// Empties the four statement slots and clears both flags; the class-name
  /// stack is left alone.
  void ResetVariables();
  /// Resolves the left-hand name in the open scopes, then as below.
  void ResolveAssignment(std::string lhsName, std::string lhsModifier, std::string rhsName,
                         std::string rhsModifier);
  /// Resolves the right-hand name in the open scopes; when it is declared,
  /// a pointer left-hand side (not written with a leading "*") points to it
  /// for a right-hand "&" and is assigned from it otherwise, and a reference
  /// left-hand side points to it. Anything else adds nothing.
  void ResolveAssignment(Variable lhs, std::string lhsModifier, std::string rhsName,
                         std::string rhsModifier);

  /// The algorithm object itself (no copy); valid while the policy lives.
  Algorithm* GetData() { return &data; }

 private:
  /// One call read from CallPolicy's flat marker list; the texts stay in
  /// the list, which outlives the binding of the record.
  struct CallRecord {
    const std::string* callee = nullptr;
    std::vector<const std::string*> arguments;
  };

  void InitializeEventHandlers();
  void HandleClassName(const std::string& className);
  void ExpandObject(const std::string& typeName, const std::string& prefix,
                    const std::string& separator);
  void BindCalls(const std::vector<std::string>& calls);
  void BindCall(const CallRecord& call);
  /// The rule of ResolveAssignment with both sides read in place: lhsStarred
  /// stands for a left-hand modifier "*", rhsAddress for a right-hand "&".
  /// Variables are copied only into a relation that is recorded.
  void Relate(const Variable& lhs, bool lhsStarred, const std::string& rhsName, bool rhsAddress);

  Algorithm data;
  VantorDeclPolicy::VantorDeclData declData;
  DeclStack declStack;
  std::unique_ptr<DeclTypePolicy> declPolicy;
  std::unique_ptr<CallPolicy> callPolicy;
  std::unique_ptr<FunctionSignaturePolicy> signaturePolicy;
  std::string lhsName;         ///< names seen before an assignment operator
  std::string lhsModifier;     ///< the operator before any left-hand name
  std::string rhsName;         ///< names seen after an assignment operator
  std::string rhsModifier;     ///< the operator after the left-hand name, before any right-hand one
  bool sawAssignment = false;  ///< an "=" closed while lhsName was not empty
  bool sawInit = false;        ///< an initialiser closed
  std::stack<bool> classNameHandled;  ///< per open class or struct: its name was handled
  std::string callKey;  ///< function key of the call being bound; its buffer is reused
  /// Levels of the open-call stack of BindCalls, kept with their buffers
  /// from one report to the next; only the levels in use hold a record.
  std::vector<CallRecord> openCalls;
};

template <typename Algorithm>
VantorPolicy<Algorithm>::VantorPolicy(
    VantorDeclPolicy::VantorDeclData declDataArg,
    std::initializer_list<VarselEventDispatch::PolicyListener*> listeners)
    : EventListener(), PolicyDispatcher(listeners), PolicyListener(), data() {
  declData = std::move(declDataArg);
  declStack.CreateFrame();
  auto* self = static_cast<VarselEventDispatch::PolicyListener*>(this);
  declPolicy.reset(new DeclTypePolicy({self}));
  callPolicy.reset(new CallPolicy({self}));
  signaturePolicy.reset(new FunctionSignaturePolicy({self}));
  InitializeEventHandlers();
}

template <typename Algorithm>
void VantorPolicy<Algorithm>::InitializeEventHandlers() {
  using VarselEventDispatch::ParserState;
  using VarselEventDispatch::VarselEventContext;

  openEventMap[ParserState::RootUnit] = [this](VarselEventContext& ctx) {
    ctx.dispatcher->AddListenerDispatch(declPolicy.get());
    ctx.dispatcher->AddListenerDispatch(callPolicy.get());
    ctx.dispatcher->AddListenerDispatch(signaturePolicy.get());
  };
  openEventMap[ParserState::Block] = [this](VarselEventContext&) { declStack.CreateFrame(); };
  closeEventMap[ParserState::Block] = [this](VarselEventContext&) {
    // The file-level frame stays for the whole pass, whatever the markup.
    if (declStack.frames.size() > 1) declStack.PopFrame();
  };
  openEventMap[ParserState::ExprStmt] = [this](VarselEventContext&) { ResetVariables(); };
  openEventMap[ParserState::DeclStmt] = [this](VarselEventContext&) { ResetVariables(); };

  // Every token of a name inside an expression is appended, so composed
  // names (a.b, p->next, a[i]) are captured whole.
  closeEventMap[ParserState::TokenString] = [this](VarselEventContext& ctx) {
    if (ctx.IsOpen(ParserState::Expr) && ctx.IsOpen(ParserState::Name))
      (sawAssignment ? rhsName : lhsName) += ctx.tokenText;
  };
  closeEventMap[ParserState::Operator] = [this](VarselEventContext& ctx) {
    const auto& text = ctx.tokenText;
    if (std::string_view(text) == "=" && !lhsName.empty())
      sawAssignment = true;
    else if (lhsName.empty())
      lhsModifier = text;
    else if (rhsName.empty())
      rhsModifier = text;
  };
  closeEventMap[ParserState::Init] = [this](VarselEventContext&) { sawInit = true; };
  closeEventMap[ParserState::ExprStmt] = [this](VarselEventContext&) {
    // A left-hand name no scope declares stands for a default variable,
    // which is neither pointer nor reference: nothing to relate.
    if (sawAssignment) {
      if (const Variable* lhs = declStack.FindPreviousVar(lhsName))
        Relate(*lhs, std::string_view(lhsModifier) == "*", rhsName,
               std::string_view(rhsModifier) == "&");
    }
    ResetVariables();
  };
  closeEventMap[ParserState::RootUnit] = [this](VarselEventContext& ctx) {
    ctx.dispatcher->RemoveListenerDispatch(declPolicy.get());
    ctx.dispatcher->RemoveListenerDispatch(callPolicy.get());
    ctx.dispatcher->RemoveListenerDispatch(signaturePolicy.get());
    NotifyAll(ctx);
  };
  closeEventMap[ParserState::Name] = [this](VarselEventContext& ctx) {
    if (ctx.IsOpen(ParserState::Class) && !classNameHandled.empty() && !classNameHandled.top())
      HandleClassName(ctx.tokenText);
  };
  openEventMap[ParserState::Class] = [this](VarselEventContext&) { classNameHandled.push(false); };
  closeEventMap[ParserState::Class] = [this](VarselEventContext&) {
    if (!classNameHandled.empty()) classNameHandled.pop();
  };
  openEventMap[ParserState::Struct] = [this](VarselEventContext&) { classNameHandled.push(false); };
  closeEventMap[ParserState::Struct] = [this](VarselEventContext&) {
    if (!classNameHandled.empty()) classNameHandled.pop();
  };
}

template <typename Algorithm>
void VantorPolicy<Algorithm>::ResetVariables() {
  lhsName.clear();
  rhsName.clear();
  lhsModifier.clear();
  rhsModifier.clear();
  sawAssignment = false;
  sawInit = false;
}

template <typename Algorithm>
void VantorPolicy<Algorithm>::ResolveAssignment(std::string lhsNameArg, std::string lhsModifierArg,
                                                std::string rhsNameArg,
                                                std::string rhsModifierArg) {
  Variable lhs = declStack.GetPreviousVarOccurence(std::move(lhsNameArg));
  ResolveAssignment(std::move(lhs), std::move(lhsModifierArg), std::move(rhsNameArg),
                    std::move(rhsModifierArg));
}

template <typename Algorithm>
void VantorPolicy<Algorithm>::ResolveAssignment(Variable lhs, std::string lhsModifierArg,
                                                std::string rhsNameArg,
                                                std::string rhsModifierArg) {
  Relate(lhs, std::string_view(lhsModifierArg) == "*", rhsNameArg,
         std::string_view(rhsModifierArg) == "&");
}

template <typename Algorithm>
void VantorPolicy<Algorithm>::Relate(const Variable& lhs, bool lhsStarred,
                                     const std::string& rhsName, bool rhsAddress) {
  const Variable* rhs = declStack.FindPreviousVar(rhsName);
  // Declared in no open scope, e.g. a global of another file.
  if (rhs == nullptr || rhs->empty()) return;
  if (lhs.isPointer && !lhsStarred) {
    if (rhsAddress)
      data.AddPointsToRelationship(lhs, *rhs);
    else
      data.AddAssignmentRelationship(lhs, *rhs);
  } else if (lhs.isReference) {
    data.AddPointsToRelationship(lhs, *rhs);
  }
}

template <typename Algorithm>
void VantorPolicy<Algorithm>::HandleClassName(const std::string& className) {
  // The name closes before the class body opens, so methods and members go
  // into the frame that encloses the class definition.
  // Read in place; like GetClass, a missing name gets a default entry.
  const Class& c = declData.classTracker.classes[className];
  if (!c.name.empty()) {
    for (const Function& f : c.methods) declStack.AddFuncToFrame(f);
    for (const Variable& v : c.members) {
      declStack.AddVarToFrame(v);
      if (declData.classTracker.ContainsKey(v.typeName))
        ExpandObject(v.typeName, v.name, v.isPointer ? "->" : ".");
    }
  }
  classNameHandled.top() = true;
}

template <typename Algorithm>
void VantorPolicy<Algorithm>::ExpandObject(const std::string& typeName, const std::string& prefix,
                                           const std::string& separator) {
  // One level deep: the members of the object's members are not expanded.
  const Class& objectClass = declData.classTracker.classes[typeName];
  for (const Function& m : objectClass.methods)
    declStack.AddFuncToFrame(prefix + separator + m.name, m);
  for (const Variable& m : objectClass.members) {
    Variable member = m;
    member.name = prefix + separator + m.name;
    declStack.AddVarToFrame(std::move(member));
  }
}

template <typename Algorithm>
void VantorPolicy<Algorithm>::Notify(const VarselEventDispatch::PolicyDispatcher* policy,
                                     const VarselEventDispatch::VarselEventContext&) {
  // The own children are recognised by address, which spares the type tests
  // for every report; any other notifier is told apart by its dynamic type.
  const bool own =
      policy == declPolicy.get() || policy == callPolicy.get() || policy == signaturePolicy.get();
  if (own ? policy == declPolicy.get() : dynamic_cast<const DeclTypePolicy*>(policy) != nullptr) {
    std::unique_ptr<DeclData> decl(policy->Data<DeclData>());
    // Asking first changes nothing: filing a variable leaves the tracker be.
    const bool isObject = declData.classTracker.ContainsKey(decl->typeName);
    if (!isObject && !sawInit) {
      // Only the frame needs the record: it takes the received copy over.
      declStack.AddVarToFrame(Variable(std::move(*decl)));
      return;
    }
    Variable declared(*decl);
    declStack.AddVarToFrame(declared);
    if (isObject) ExpandObject(decl->typeName, decl->name, decl->isPointer ? "->" : ".");
    // An initialiser's "=" is no operator element, so its tokens sit in the
    // left-hand slots: the declared variable receives lhsName.
    if (sawInit) {
      Relate(declared, false, lhsName, std::string_view(lhsModifier) == "&");
      ResetVariables();
    }
    return;
  }
  if (own ? policy == callPolicy.get() : dynamic_cast<const CallPolicy*>(policy) != nullptr) {
    std::unique_ptr<CallPolicy::CallData> call(policy->Data<CallPolicy::CallData>());
    BindCalls(call->calls);
    return;
  }
  if (own ? policy == signaturePolicy.get()
          : dynamic_cast<const FunctionSignaturePolicy*>(policy) != nullptr) {
    // Reported as the body opens, before its block does: the parameters land
    // in the frame that encloses the body. Only they are needed of the
    // Function the record stands for, each made from its record in order.
    std::unique_ptr<FunctionSignaturePolicy::SignatureData> signature(
        policy->Data<FunctionSignaturePolicy::SignatureData>());
    for (DeclData& parameter : signature->parameters)
      declStack.AddVarToFrame(Variable(std::move(parameter)));
  }
}

template <typename Algorithm>
void VantorPolicy<Algorithm>::BindCalls(const std::vector<std::string>& calls) {
  // Markers are matched by position only: "(" opens a record whose next
  // entry is its callee, ")" finishes the record on top. Records still open
  // at the end are dropped. Nested calls finish before their callers.
  //
  // Reading the markers changes nothing, so binding each record the moment
  // it finishes gives the same relations, in the same order, as binding the
  // finished records after the whole list has been read. The open records
  // live in a stack kept by the policy whose levels keep their buffers.
  std::size_t depth = 0;  // records open; openCalls[depth - 1] is the top
  bool hasCallee = false;
  for (const std::string& entry : calls) {
    const std::string_view text = entry;
    if (text == "(") {
      if (depth == openCalls.size()) openCalls.emplace_back();
      CallRecord& record = openCalls[depth++];
      record.callee = nullptr;
      record.arguments.clear();
      hasCallee = false;
    } else if (!hasCallee) {
      if (depth != 0) {
        openCalls[depth - 1].callee = &entry;
        hasCallee = true;
      }
    } else if (text == ")") {
      if (depth != 0) BindCall(openCalls[--depth]);
    } else if (depth != 0) {
      openCalls[depth - 1].arguments.push_back(&entry);
    }
  }
}

template <typename Algorithm>
void VantorPolicy<Algorithm>::BindCall(const CallRecord& call) {
  const int count = static_cast<int>(call.arguments.size());
  // The scopes first, then the document-wide tracker; a record with an empty
  // name (a constructor's, or the default one a missed tracker lookup
  // stores) counts as not found. Both are read in place: binding changes
  // neither the scopes' functions nor the tracker.
  static const std::string kNoCallee;  // a record whose "(" ended the list
  VantorAnalysis::AssignFunctionKey(callKey, call.callee != nullptr ? *call.callee : kNoCallee,
                                    count);
  const Function* found = declStack.FindPreviousFuncByKey(callKey);
  if (found == nullptr || found->name.empty())
    // As operator[] does, a missing key stores the default record.
    found = &declData.functionTracker.functions.try_emplace(callKey).first->second;
  if (found->name.empty()) return;
  const Function& callee = *found;
  // Keys can collide (f1 with one parameter, f with eleven), so the function
  // found may have fewer parameters than the call has arguments; the extra
  // arguments are ignored.
  const std::size_t bound = std::min(call.arguments.size(), callee.parameters.size());
  for (std::size_t i = 0; i < bound; ++i) {
    const std::string& argument = *call.arguments[i];
    if (std::string_view(argument) == "*LITERAL*") continue;  // skipped, but keeps its position
    Relate(callee.parameters[i], false, argument, false);
  }
}

extern template class VantorPolicy<VantorAndersen>;
extern template class VantorPolicy<VantorEmptyAlgorithm>;

#endif  // VANTOR_ANALYSIS_VANTORPOLICY_HPP
