// WholeProgramAnalysis.cpp - the whole-program points-to analysis, end to end.
#include "wholeprogram/WholeProgramAnalysis.hpp"

#include <algorithm>
#include <tuple>

#include "wholeprogram/LibrarySummaries.hpp"

namespace VantorAnalysis {

WholeProgramAnalysis::WholeProgramAnalysis() = default;

VantorPolicies::MarkupTreeConsumer& WholeProgramAnalysis::ConstraintWalk() {
  if (!collector_)
    collector_ = std::make_unique<ConstraintCollector>(declarations_, memory_, graph_, facts_);
  return *collector_;
}

bool WholeProgramAnalysis::MayAlias(NodeId a, NodeId b) const {
  if (a == kNoNode || b == kNoNode) return false;
  // A function copied per call site: its values meet in some copy.
  const std::vector<std::pair<NodeId, NodeId>> pairs = contexts_.ContextPairs(a, b);
  if (pairs.empty()) return true;  // too many copies to compare
  for (const auto& [x, y] : pairs)
    if (MayAliasInContext(x, y)) return true;
  return false;
}

bool WholeProgramAnalysis::MayAliasInContext(NodeId a, NodeId b) const {
  if (solver_->MayAlias(a, b)) return true;
  // The world stands for every escaped object, and for their fields.
  if (const NodeId world = memory_.WorldIfMade(); world != kNoNode) {
    const bool aWorld = PointsTo(a).Contains(world);
    const bool bWorld = PointsTo(b).Contains(world);
    if (aWorld != bWorld) {
      const PointsToSet& escaped = PointsTo(memory_.EscapedIfMade());
      for (NodeId object : PointsTo(aWorld ? b : a).ToVector()) {
        NodeId root = object;
        for (int guard = 0; guard < 512 && graph_.FieldBase(root) != kNoNode; ++guard)
          root = graph_.FieldBase(root);
        if (escaped.Contains(object) || escaped.Contains(root)) return true;
      }
    }
  }
  // An aggregate and its first member have one address: objects that are
  // first members, all the way up, stand for the object around them.
  std::set<NodeId> first;
  for (NodeId object : PointsTo(a).ToVector()) first.insert(AddressHolder(object));
  for (NodeId object : PointsTo(b).ToVector())
    if (first.count(AddressHolder(object)) != 0) return true;
  return false;
}

NodeId WholeProgramAnalysis::AddressHolder(NodeId object) const {
  // A collapsed object's fields are the object.
  if (const NodeId root = graph_.Root(object); graph_.IsFieldless(root)) return root;
  for (;;) {
    const NodeId base = graph_.FieldBase(object);
    if (base == kNoNode || graph_.FirstField(graph_.TypeOf(base)) != graph_.FieldOf(object))
      return object;
    object = base;
  }
}

void WholeProgramAnalysis::Solve() {
  ConstraintWalk();
  solver_ = std::make_unique<ConstraintSolver>(graph_);
  solver_->SetProgressHandler(solverProgress_);
  TellSolverOfWorld();
  for (const CallSite& site : facts_.calls)
    if (site.kind == CallSite::Kind::Direct) memory_.Function(site.callee);
  BuildContexts();
  const std::size_t sites = facts_.calls.size();
  programSites_ = sites;
  for (std::size_t i = 0; i < sites; ++i) {
    CallSite& site = facts_.calls[i];
    if (site.kind == CallSite::Kind::Direct) {
      Bind(i, facts_.functionIndex.at(site.callee), false);
    } else if (site.kind == CallSite::Kind::Indirect) {
      indirectSites_[graph_.AddIndirectCall(site.pointer)] = i;
    }
  }
  WorldCallsBack();
  solver_->SetCallTargetHandler([this](ConstraintGraph&, CallSiteId id, NodeId function) {
    const auto site = indirectSites_.find(id);
    if (site == indirectSites_.end()) return;
    if (function == memory_.WorldIfMade()) {
      BindWorldCall(site->second);
      return;
    }
    const auto target = facts_.functionOfObject.find(function);
    if (target == facts_.functionOfObject.end()) return;
    if (site->second < programSites_ && !Fits(facts_.calls[site->second], target->second)) return;
    Bind(site->second, target->second, true);
    // A function that escaped may be what any call through the world calls.
    if (site->second == worldSite_) {
      escapedFunctions_.push_back(target->second);
      for (std::size_t i = 0; i < worldCallers_.size(); ++i)
        Bind(worldCallers_[i], target->second, true);
    }
  });
  solver_->Solve();
  // Method calls resolve through the classes of what the receivers point to;
  // each round may give receivers new objects.
  for (int round = 0; round < 64 && BindMethods(); ++round) solver_->Solve();
}

bool WholeProgramAnalysis::Fits(const CallSite& site, std::size_t function) const {
  const FunctionDeclaration* declared = declarations_.Function(facts_.functions[function].key);
  if (declared == nullptr) return true;
  const std::size_t parameters = declared->parameterTypes.size();
  // `f()` without a prototype: any call fits it.
  if (parameters == 0 && !declared->prototyped) return true;
  if (declared->variadic ? site.arguments.size() < parameters : site.arguments.size() != parameters)
    return false;
  // What the result is assigned to fits what the function returns: the
  // compiler refuses to make a `struct A *` of another record's pointer, of
  // a number or of nothing without a cast.
  if (site.resultTyped) {
    const TypeInfo& wanted = site.resultType;
    const TypeInfo& returned = declared->returnType;
    if (returned.base == "void" && returned.pointers == 0 && !returned.functionPointer)
      return false;
    const bool wantsPointer = wanted.pointers > 0 && !wanted.functionPointer && !wanted.reference;
    if (wantsPointer && returned.NarrowInteger()) return false;
    if (wanted.NarrowInteger() && returned.pointers > 0 && !returned.reference) return false;
    if (wantsPointer && wanted.recordTag && returned.recordTag &&
        wanted.pointers == returned.pointers && !returned.functionPointer && !returned.array &&
        wanted.base != returned.base)
      return false;
  }
  // A pointer to one record does not go where a pointer to another record is
  // taken, nor an address where an int is: the compiler refuses such calls
  // through a pointer of the callee's type.
  for (std::size_t i = 0; i < parameters; ++i) {
    const TypeInfo& argument = site.arguments[i].type;
    const TypeInfo& parameter = declared->parameterTypes[i];
    if (argument.pointers > 0 && !argument.functionPointer && parameter.NarrowInteger())
      return false;
    if (argument.recordTag && parameter.recordTag && argument.pointers == parameter.pointers &&
        argument.pointers > 0 && !argument.functionPointer && !parameter.functionPointer &&
        !argument.array && !parameter.array && argument.base != parameter.base)
      return false;
  }
  return true;
}

SiteCallee WholeProgramAnalysis::CalleeOf(std::size_t siteIndex,
                                          const std::map<std::size_t, std::ptrdiff_t>& bodyOf) {
  SiteCallee out;
  const CallSite& site = facts_.calls[siteIndex];
  if (site.kind != CallSite::Kind::Direct) return out;
  const std::size_t function = facts_.functionIndex.at(site.callee);
  const FunctionDeclaration* declared = declarations_.Function(site.callee);
  out.summary = SummaryOf(facts_.functions[function], declared);
  if (out.summary == nullptr && declared != nullptr && declared->hasBody) {
    const auto body = bodyOf.find(function);
    if (body != bodyOf.end()) out.body = body->second;
    out.constructor =
        !declared->className.empty() && LastComponent(declared->name) == declared->className;
  }
  return out;
}

const LibrarySummary* WholeProgramAnalysis::SummaryOf(const FunctionNodes& function,
                                                      const FunctionDeclaration* declared) const {
  // The user's summary wins over a body, and a body over the library's row.
  const std::string name = LastComponent(function.name);
  if (const auto summary = summaries_.find(name); summary != summaries_.end())
    return &summary->second;
  if (declared != nullptr && declared->hasBody) return nullptr;
  return LibrarySummaryOf(name);
}

void WholeProgramAnalysis::BuildContexts() {
  std::vector<OwnedBody> bodies = OwnedBodies(facts_, graph_, memory_);
  std::map<std::size_t, std::ptrdiff_t> bodyOf;
  for (std::size_t b = 0; b < bodies.size(); ++b)
    if (bodies[b].copyable) bodyOf[bodies[b].function] = static_cast<std::ptrdiff_t>(b);
  // Results of calls the walk made, looked up many times over.
  std::vector<SiteCallee> callees;
  callees.reserve(facts_.calls.size());
  for (std::size_t s = 0; s < facts_.calls.size(); ++s) callees.push_back(CalleeOf(s, bodyOf));
  auto callee = [&](std::size_t s) {
    return s < callees.size() ? callees[s] : CalleeOf(s, bodyOf);
  };
  const std::vector<bool> wrappers = FindAllocationWrappers(bodies, facts_, graph_, callee);
  std::set<std::string> names;
  for (std::size_t b = 0; b < bodies.size(); ++b)
    if (wrappers[b]) names.insert(facts_.functions[bodies[b].function].name);
  wrappers_.assign(names.begin(), names.end());
  if (contextsOn_) contexts_.Build(std::move(bodies), wrappers, callee);
}

void WholeProgramAnalysis::Bind(std::size_t siteIndex, std::size_t functionIndex, bool indirect) {
  if (!bound_.emplace(siteIndex, functionIndex).second) return;
  // Binding may add functions and so move the vectors: take copies of what
  // the edge needs, and index afresh after each call that can grow them.
  const std::string key = facts_.functions[functionIndex].key;
  const FunctionDeclaration* declared = declarations_.Function(key);
  {
    const CallSite& site = facts_.calls[siteIndex];
    edges_.push_back(
        {site.caller, facts_.functions[functionIndex].name, site.file, site.line, indirect});
  }
  CallSite& site = facts_.calls[siteIndex];
  FunctionNodes& function = facts_.functions[functionIndex];
  if (const LibrarySummary* summary = SummaryOf(function, declared))
    BindSummary(siteIndex, *summary);
  else if (declared != nullptr && declared->hasBody)
    BindDefined(site, contexts_.Callee(siteIndex, function), declared);
  else
    BindExternal(site, function, declared);
  // Sites made while binding go in now that no reference into the sites is held.
  std::vector<CallSite> pending;
  pending.swap(pendingSites_);
  for (CallSite& made : pending) AddIndirectSite(std::move(made));
  WorldCallsBack();
  TellSolverOfWorld();
}

void WholeProgramAnalysis::TellSolverOfWorld() {
  // The world is made on first use, which may be a call bound while solving.
  if (solver_ && memory_.WorldIfMade() != kNoNode)
    solver_->SetUnknownMemory(memory_.WorldIfMade(), memory_.EscapedIfMade());
}

void WholeProgramAnalysis::BindDefined(CallSite& site, FunctionNodes& function,
                                       const FunctionDeclaration* declared) {
  const std::size_t named = declared->parameterTypes.size();
  for (std::size_t i = 0; i < site.arguments.size(); ++i) {
    const ArgumentValue& argument = site.arguments[i];
    if (i >= named) {
      if (argument.value != kNoNode) graph_.AddCopy(memory_.Varargs(function), argument.value);
      continue;
    }
    const NodeId parameter = memory_.Parameter(function, i);
    const TypeInfo& type = declared->parameterTypes[i];
    if (memory_.IsRecordValue(type) && argument.address != kNoNode)
      memory_.CopyRecord(memory_.AddressOfObject(parameter), argument.address, type.base);
    const bool reference = type.reference;
    const NodeId value =
        reference && argument.address != kNoNode ? argument.address : argument.value;
    // An `int` parameter takes no address, whatever the argument holds.
    if (value != kNoNode && !type.NarrowInteger()) graph_.AddCopy(parameter, value);
  }
  if (site.self != kNoNode) graph_.AddCopy(memory_.Self(function), site.self);
  if (site.kind == CallSite::Kind::Method && site.pointer != kNoNode)
    graph_.AddCopy(memory_.Self(function), site.pointer);
  if (declared->returnType.reference && site.resultAddress != kNoNode) {
    graph_.AddCopy(site.resultAddress, function.result);
    graph_.AddLoad(site.resultValue, function.result);
  } else if (site.resultValue != kNoNode) {
    graph_.AddCopy(site.resultValue, function.result);
    if (memory_.IsRecordValue(declared->returnType))
      memory_.CopyRecord(memory_.AddressOfObject(site.resultValue),
                         memory_.AddressOfObject(function.result), declared->returnType.base);
  }
}

void WholeProgramAnalysis::BindSummary(std::size_t siteIndex, const LibrarySummary& summary) {
  std::vector<SummaryCall> calls;
  const CallSite& site = facts_.calls[siteIndex];
  summaryBinder_.Apply(
      summary, site, [this, siteIndex] { return HeapOf(siteIndex); }, calls);
  // The library calls back: from the library function, at the call site.
  for (SummaryCall& call : calls) {
    CallSite callback;
    callback.kind = CallSite::Kind::Indirect;
    callback.pointer = call.callee;
    for (NodeId argument : call.arguments)
      callback.arguments.push_back({argument, kNoNode, {}, false, {}});
    callback.resultValue = call.result;
    callback.caller = summary.name;
    callback.file = facts_.calls[siteIndex].file;
    callback.line = facts_.calls[siteIndex].line;
    pendingSites_.push_back(std::move(callback));
  }
}

void WholeProgramAnalysis::BindExternal(CallSite& site, FunctionNodes& function,
                                        const FunctionDeclaration* declared) {
  const bool escape = memory_.EscapeModel();
  if (escape) {
    ++externalCalls_[function.name];
    // Everything handed over escapes: pointers, and records passed whole or
    // by reference with the pointers they hold.
    for (std::size_t i = 0; i < site.arguments.size(); ++i) {
      const ArgumentValue& argument = site.arguments[i];
      memory_.Escape(argument.value);
      const TypeInfo* type = declared != nullptr && i < declared->parameterTypes.size()
                                 ? &declared->parameterTypes[i]
                                 : nullptr;
      const bool whole =
          type != nullptr ? memory_.IsRecordValue(*type) || type->reference : argument.recordValue;
      if (whole) memory_.Escape(argument.address);
    }
  }
  // A pointer it returns is an object of its own, and, with the escape
  // model, anything it was given before. Without a declaration the result is
  // taken to hold a pointer: the prototype is in a header the markup lacks.
  const bool returnsPointer = declared == nullptr ? escape : declared->returnType.MayHoldPointer();
  if (!returnsPointer) return;
  auto [entry, inserted] = externalObjects_.try_emplace(function.key, kNoNode);
  if (inserted) {
    entry->second = memory_.AddObject(ObjectKind::Heap, "extern@" + function.name,
                                      declared != nullptr ? declared->file : std::string(),
                                      declared != nullptr ? declared->line : 0);
    memory_.TypeExternalObject(entry->second,
                               declared != nullptr ? &declared->returnType : nullptr);
    assumed_.insert(function.name);
  }
  graph_.AddAddressOf(site.resultValue, entry->second);
  if (site.resultAddress != kNoNode) graph_.AddAddressOf(site.resultAddress, entry->second);
  if (escape) {
    const NodeId own = memory_.AddressOfObject(entry->second);
    memory_.Escape(own);
    graph_.AddCopy(site.resultValue, memory_.World());
  }
}

void WholeProgramAnalysis::BindWorldCall(std::size_t siteIndex) {
  if (siteIndex == worldSite_) return;  // the world calling itself does nothing new
  ++externalCalls_["external@world"];
  {
    const CallSite& site = facts_.calls[siteIndex];
    for (const ArgumentValue& argument : site.arguments) memory_.Escape(argument.value);
    if (site.resultValue != kNoNode) graph_.AddCopy(site.resultValue, memory_.World());
  }
  // The world stands for the escaped functions too: the call may reach each.
  worldCallers_.push_back(siteIndex);
  for (std::size_t i = 0; i < escapedFunctions_.size(); ++i)
    Bind(siteIndex, escapedFunctions_[i], true);
}

void WholeProgramAnalysis::AddIndirectSite(CallSite site) {
  const NodeId pointer = site.pointer;
  const std::size_t index = facts_.calls.size();
  facts_.calls.push_back(std::move(site));
  indirectSites_[graph_.AddIndirectCall(pointer)] = index;
}

void WholeProgramAnalysis::WorldCallsBack() {
  const NodeId world = memory_.WorldIfMade();
  if (worldCalls_ || world == kNoNode) return;
  worldCalls_ = true;
  // Every escaped function may be called from outside with escaped objects
  // for every parameter, and what it returns escapes.
  std::size_t parameters = 0;
  for (const auto& [key, declaration] : declarations_.functions)
    parameters = std::max(parameters, declaration.parameterTypes.size());
  CallSite site;
  site.kind = CallSite::Kind::Indirect;
  site.pointer = memory_.EscapedIfMade();
  site.arguments.assign(parameters, ArgumentValue{world, kNoNode, {}, false, {}});
  site.resultValue = memory_.EscapedIfMade();
  site.caller = "external@world";
  worldSite_ = facts_.calls.size();
  AddIndirectSite(std::move(site));
}

NodeId WholeProgramAnalysis::HeapOf(std::size_t siteIndex) {
  auto [entry, inserted] = heapOfSite_.try_emplace(siteIndex, kNoNode);
  if (inserted) {
    const CallSite& site = facts_.calls[siteIndex];
    entry->second =
        site.heapName.empty()
            ? memory_.AddObject(ObjectKind::Heap,
                                "heap@" + site.file + ":" + std::to_string(site.line), site.file,
                                site.line)
            : memory_.AddObject(ObjectKind::Heap, site.heapName, site.heapFile, site.heapLine);
    if (!site.allocatedType.empty())
      graph_.SetType(entry->second, memory_.RecordType(site.allocatedType));
  }
  return entry->second;
}

std::vector<std::string> WholeProgramAnalysis::FindMethod(const std::string& className,
                                                          const std::string& method) const {
  // Breadth first from the class: the nearest definition on each path.
  std::vector<std::string> found;
  std::vector<std::string> level{className};
  std::set<std::string> seen;
  for (int depth = 0; depth < 32 && !level.empty() && found.empty(); ++depth) {
    std::vector<std::string> next;
    for (const std::string& current : level) {
      if (!seen.insert(current).second) continue;
      const std::string key = current + "::" + method;
      if (declarations_.Function(key) != nullptr) {
        found.push_back(key);
        continue;
      }
      if (const RecordDeclaration* record = declarations_.Record(current))
        next.insert(next.end(), record->bases.begin(), record->bases.end());
    }
    level = std::move(next);
  }
  return found;
}

bool WholeProgramAnalysis::IsVirtual(const std::string& className,
                                     const std::string& method) const {
  std::vector<std::string> pending{className};
  std::set<std::string> seen;
  while (!pending.empty() && seen.size() < 256) {
    const std::string current = pending.back();
    pending.pop_back();
    if (!seen.insert(current).second) continue;
    const RecordDeclaration* record = declarations_.Record(current);
    if (record == nullptr) continue;
    if (record->virtualMethods.count(method) != 0) return true;
    pending.insert(pending.end(), record->bases.begin(), record->bases.end());
  }
  return false;
}

bool WholeProgramAnalysis::BindMethods() {
  bool grew = false;
  auto bind = [&](std::size_t site, const std::string& key, bool indirect) {
    memory_.Function(key);
    const std::size_t function = facts_.functionIndex.at(key);
    if (bound_.count({site, function}) != 0) return;
    Bind(site, function, indirect);
    grew = true;
  };
  for (std::size_t i = 0; i < facts_.calls.size(); ++i) {
    if (facts_.calls[i].kind != CallSite::Kind::Method) continue;
    const std::string method = facts_.calls[i].callee;
    const std::string receiverType = facts_.calls[i].receiverType;
    std::set<std::string> classes;
    for (NodeId object : solver_->PointsTo(facts_.calls[i].pointer).ToVector()) {
      const auto found = facts_.objectClass.find(object);
      if (found != facts_.objectClass.end()) classes.insert(found->second);
    }
    bool any = false;
    for (const std::string& cls : classes)
      for (const std::string& key : FindMethod(cls, method)) {
        bind(i, key, true);
        any = true;
      }
    // The receiver's declared class gives the target of a non-virtual call
    // (and of any call whose receiver's objects are unknown).
    if (!receiverType.empty() && !(any && IsVirtual(receiverType, method)))
      for (const std::string& key : FindMethod(receiverType, method)) {
        bind(i, key, false);
        any = true;
      }
    if (any) continue;
    // Nothing known about the receiver: every method of that name.
    for (const auto& [key, declaration] : declarations_.functions)
      if (!declaration.className.empty() && LastComponent(declaration.name) == method)
        bind(i, key, true);
  }
  return grew;
}

std::vector<CallEdge> WholeProgramAnalysis::CallGraph() const {
  std::vector<CallEdge> edges = edges_;
  auto key = [](const CallEdge& e) {
    return std::tie(e.caller, e.callee, e.file, e.line, e.indirect);
  };
  std::sort(edges.begin(), edges.end(),
            [&](const CallEdge& a, const CallEdge& b) { return key(a) < key(b); });
  edges.erase(std::unique(edges.begin(), edges.end(),
                          [&](const CallEdge& a, const CallEdge& b) { return key(a) == key(b); }),
              edges.end());
  return edges;
}

}  // namespace VantorAnalysis
