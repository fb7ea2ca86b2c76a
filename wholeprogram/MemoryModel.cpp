// MemoryModel.cpp - the nodes of the whole-program analysis: objects and records.
#include "wholeprogram/MemoryModel.hpp"

#include <set>
#include <utility>
#include <vector>

#include "wholeprogram/MarkupDeclarators.hpp"

namespace VantorAnalysis {

MemoryModel::MemoryModel(const ProgramDeclarations& declarations, ConstraintGraph& graph,
                         ObjectTable& objects, ProgramFacts& facts)
    : decls_(declarations), graph_(graph), objects_(objects), facts_(facts) {
  graph_.SetMaxFieldDepth(kFieldDepth);
  graph_.SetUntypedFieldDepth(kUntypedFieldDepth);
  graph_.SetUntypedFieldLimit(kUntypedFieldLimit);
  graph_.SetCollapseUntypedWhole(true);
}

NodeId MemoryModel::Temporary() { return graph_.AddNode(ObjectKind::Temporary); }

NodeId MemoryModel::AddObject(ObjectKind kind, const std::string& name, const std::string& file,
                              int line) {
  return objects_.AddObject(kind, name, file, line);
}

NodeId MemoryModel::AddVariable(const std::string& name, const TypeInfo& type,
                                const std::string& file, int line) {
  const NodeId node = objects_.AddObject(ObjectKind::Variable, name, file, line);
  graph_.SetType(node, GraphType(type));
  return node;
}

TypeId MemoryModel::RecordType(const std::string& name) {
  const auto found = recordTypes_.find(name);
  if (found != recordTypes_.end()) return found->second;
  // A record whose body the walk never saw, or a union (whose members are
  // the union itself), is memory of no known layout.
  const RecordDeclaration* declared = decls_.Record(name);
  if (declared == nullptr || !declared->defined || declared->isUnion) {
    recordTypes_.emplace(name, kNoType);
    return kNoType;
  }
  const TypeId type = graph_.AddType();
  recordTypes_.emplace(name, type);
  // The record's own fields and those of its bases, which its objects hold.
  std::vector<std::string> pending{name};
  std::set<std::string> seen;
  while (!pending.empty()) {
    const std::string current = pending.back();
    pending.pop_back();
    if (!seen.insert(current).second) continue;
    const RecordDeclaration* record = decls_.Record(current);
    if (record == nullptr) continue;
    for (const FieldDeclaration& field : record->fields)
      graph_.AddTypeField(type, objects_.InternField(field.name), GraphType(field.type));
    // A method named through an object (o.m(), p->m()) is a member of it
    // too, one that holds nothing.
    for (const std::string& method : record->methods)
      if (record->Field(method) == nullptr)
        graph_.AddTypeField(type, objects_.InternField(method), ScalarType());
    pending.insert(pending.end(), record->bases.begin(), record->bases.end());
  }
  return type;
}

namespace {

/// The words of C's and C++'s arithmetic types; `unsigned long` reads as
/// its last word.
bool IsArithmeticName(const std::string& name) {
  static const std::set<std::string> kNames = {
      "char",     "short",    "int",      "long",     "signed",  "unsigned",
      "float",    "double",   "_Bool",    "bool",     "wchar_t", "char8_t",
      "char16_t", "char32_t", "__int128", "_Complex", "_Float16"};
  return kNames.count(name) != 0;
}

}  // namespace

TypeId MemoryModel::ScalarType() {
  if (scalarType_ == kNoType) scalarType_ = graph_.AddScalarType();
  return scalarType_;
}

TypeId MemoryModel::GraphType(const TypeInfo& type) {
  if (IsRecordValue(type)) return RecordType(type.base);
  if (type.pointers > 0 || type.functionPointer || type.reference) return ScalarType();
  // Numbers and arrays of them; a name the walk cannot resolve (a typedef
  // of a header the markup lacks) may be a record and stays unknown.
  if (IsArithmeticName(type.base)) return ScalarType();
  return kNoType;
}

void MemoryModel::TypeExternalObject(NodeId object, const TypeInfo* returnType) {
  if (returnType != nullptr && returnType->pointers > 0 && !returnType->functionPointer) {
    TypeInfo pointee = *returnType;
    --pointee.pointers;
    pointee.reference = false;
    pointee.basePointers = 0;
    const TypeId type = GraphType(pointee);
    if (type != kNoType) {
      graph_.SetType(object, type);
      return;
    }
  }
  // Memory outside the program: with the escape model every cell of it
  // holds the world, so its cells need not be told apart.
  if (escape_) graph_.MakeFieldless(object);
}

NodeId MemoryModel::AddressOfObject(NodeId object) {
  auto [entry, inserted] = addressOf_.try_emplace(object, kNoNode);
  if (inserted) {
    entry->second = Temporary();
    graph_.AddAddressOf(entry->second, object);
  }
  return entry->second;
}

NodeId MemoryModel::Global(const std::string& key, const std::string& name, const TypeInfo& type) {
  auto [entry, inserted] = globals_.try_emplace(key, kNoNode);
  if (!inserted) return entry->second;
  const GlobalDeclaration* declared = decls_.Global(key);
  const std::string file = declared != nullptr ? declared->file : std::string();
  const int line = declared != nullptr ? declared->line : 0;
  entry->second = objects_.AddObject(ObjectKind::Variable, name, file, line);
  const TypeInfo& known = declared != nullptr ? declared->type : type;
  graph_.SetType(entry->second, GraphType(known));
  if (declared != nullptr && known.MayHoldPointer()) {
    PointerEntry pointer;
    pointer.node = entry->second;
    pointer.name = name;
    pointer.file = file;
    pointer.line = line;
    facts_.pointers.push_back(std::move(pointer));
  }
  if (const RecordDeclaration* record = RecordOf(known); record != nullptr && known.pointers == 0)
    facts_.objectClass[entry->second] = known.base;
  return entry->second;
}

FunctionNodes& MemoryModel::Function(const std::string& key) {
  auto [entry, inserted] = facts_.functionIndex.try_emplace(key, facts_.functions.size());
  if (!inserted) return facts_.functions[entry->second];
  FunctionNodes nodes;
  nodes.key = key;
  const FunctionDeclaration* declared = decls_.Function(key);
  nodes.name = declared != nullptr ? declared->name : LastComponent(key);
  const std::size_t colon = nodes.name.find(':');
  if (declared == nullptr && colon != std::string::npos && colon > 0 &&
      nodes.name.compare(colon, 2, "::") != 0)
    nodes.name = nodes.name.substr(colon + 1);  // a static's key carries its unit
  nodes.object = objects_.AddObject(ObjectKind::Function, nodes.name,
                                    declared != nullptr ? declared->file : std::string(),
                                    declared != nullptr ? declared->line : 0);
  nodes.result = objects_.AddObject(ObjectKind::Temporary, nodes.name + ":return");
  facts_.functionOfObject[nodes.object] = facts_.functions.size();
  facts_.functions.push_back(std::move(nodes));
  return facts_.functions.back();
}

NodeId MemoryModel::Parameter(FunctionNodes& function, std::size_t index) {
  const FunctionDeclaration* declared = decls_.Function(function.key);
  while (function.parameters.size() <= index) {
    const std::size_t next = function.parameters.size();
    std::string name = declared != nullptr && next < declared->parameterNames.size() &&
                               !declared->parameterNames[next].empty()
                           ? declared->parameterNames[next]
                           : "#" + std::to_string(next + 1);
    function.parameters.push_back(
        objects_.AddObject(ObjectKind::Variable, function.name + ":" + name,
                           declared != nullptr ? declared->file : std::string(),
                           declared != nullptr ? declared->line : 0));
    facts_.ownerFunction[function.parameters.back()] = function.name;
  }
  return function.parameters[index];
}

NodeId MemoryModel::World() {
  if (!escape_ || world_ != kNoNode) return world_;
  // The world stands for every escaped object at once: a pointer that may
  // hold any of them holds the world, so no set lists them all but one.
  world_ = objects_.AddObject(ObjectKind::Function, "external@world");
  graph_.MakeFieldless(world_);  // a field of any escaped object is the world too
  escaped_ = Temporary();
  graph_.AddAddressOf(world_, world_);
  // What the program stores into the world escapes.
  graph_.AddCopy(escaped_, world_);
  // Every cell of an escaped object escapes too: what it holds escapes, and
  // the world may write any escaped object there, which the world stands for.
  const NodeId cells = Temporary();
  graph_.AddMadeCells(cells, escaped_);
  graph_.AddLoad(escaped_, cells);
  const NodeId anything = Temporary();
  graph_.AddAddressOf(anything, world_);
  graph_.AddStore(cells, anything);
  return world_;
}

void MemoryModel::Escape(NodeId value) {
  if (value != kNoNode && World() != kNoNode) graph_.AddCopy(escaped_, value);
}

NodeId MemoryModel::Varargs(FunctionNodes& function) {
  if (function.varargs == kNoNode)
    function.varargs = objects_.AddObject(ObjectKind::Varargs, function.name + ":...");
  return function.varargs;
}

NodeId MemoryModel::Self(FunctionNodes& function) {
  if (function.self == kNoNode) {
    function.self = objects_.AddObject(ObjectKind::Variable, function.name + ":this");
    facts_.ownerFunction[function.self] = function.name;
  }
  return function.self;
}

const RecordDeclaration* MemoryModel::RecordOf(const TypeInfo& type) const {
  if (type.base.empty()) return nullptr;
  return decls_.Record(type.base);
}

TypeInfo MemoryModel::FieldType(const std::string& base, const std::string& field) const {
  std::vector<std::string> pending{base};
  for (std::size_t guard = 0; !pending.empty() && guard < 64; ++guard) {
    const std::string current = pending.back();
    pending.pop_back();
    const RecordDeclaration* record = decls_.Record(current);
    if (record == nullptr) continue;
    if (const FieldDeclaration* found = record->Field(field)) return found->type;
    pending.insert(pending.end(), record->bases.begin(), record->bases.end());
  }
  return TypeInfo();
}

NodeId MemoryModel::Field(NodeId object, const std::string& name) {
  return objects_.Field(object, name);
}

FieldId MemoryModel::FieldName(const std::string& name) { return objects_.InternField(name); }

bool MemoryModel::IsRecordValue(const TypeInfo& type) const {
  return type.pointers == 0 && !type.reference && !type.functionPointer &&
         RecordOf(type) != nullptr;
}

void MemoryModel::CopyRecord(NodeId target, NodeId source, const std::string& record) {
  CopyRecord(target, source, record, 0);
}

void MemoryModel::CopyRecord(NodeId target, NodeId source, const std::string& record,
                             unsigned depth) {
  const RecordDeclaration* declared = decls_.Record(record);
  if (declared == nullptr || target == kNoNode || source == kNoNode || depth >= kFieldDepth) return;
  if (declared->isUnion) {
    // A union's members are the union itself.
    const NodeId moved = Temporary();
    graph_.AddLoad(moved, source);
    graph_.AddStore(target, moved);
    return;
  }
  for (const FieldDeclaration& field : declared->fields) {
    const FieldId id = objects_.InternField(field.name);
    if (IsRecordValue(field.type) && field.type.base != record) {
      const NodeId to = Temporary();
      const NodeId from = Temporary();
      graph_.AddFieldAddress(to, target, id);
      graph_.AddFieldAddress(from, source, id);
      CopyRecord(to, from, field.type.base, depth + 1);
    }
    if (field.type.MayHoldPointer() || field.type.array) {
      const NodeId moved = Temporary();
      graph_.AddLoad(moved, source, id);
      graph_.AddStore(target, moved, id);
    }
  }
}

}  // namespace VantorAnalysis
