// ConstraintCollector.cpp - the second walk: markup to inclusion constraints.
#include "wholeprogram/ConstraintCollector.hpp"

#include <set>
#include <utility>

#include "wholeprogram/ExpressionReader.hpp"

namespace VantorAnalysis {
namespace {

bool IsRecordTag(Tag tag) { return tag == Tag::Struct || tag == Tag::Class || tag == Tag::Union; }

bool IsFunctionTag(Tag tag) {
  return tag == Tag::Function || tag == Tag::Constructor || tag == Tag::Destructor;
}

std::string Trim(std::string text) {
  const char* blanks = " \t\r\n";
  const std::size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string::npos) return std::string();
  const std::size_t end = text.find_last_not_of(blanks);
  return text.substr(begin, end - begin + 1);
}

/// The type of what a value of `type` points to (or of its array's
/// elements): one level of pointer or array taken off.
TypeInfo PointeeType(TypeInfo type) {
  if (type.pointerToArray) {
    type.pointerToArray = false;
    type.array = true;
    if (type.pointers > 0) --type.pointers;
  } else if (type.array) {
    type.array = false;
  } else if (type.pointers > 0) {
    --type.pointers;
  }
  return type;
}

/// Record copies go this deep into nested records.
constexpr int kMaxCopyDepth = 4;

}  // namespace

ConstraintCollector::ConstraintCollector(const ProgramDeclarations& declarations,
                                         ConstraintGraph& graph, ObjectTable& objects,
                                         ProgramFacts& facts)
    : decls_(declarations), graph_(graph), objects_(objects), facts_(facts) {
  // Objects whose type is unknown (heap blocks, void pointers' targets) meet
  // the field names of every type they are used as: one level each.
  graph_.SetUntypedFieldDepth(1);
  for (const auto& [key, function] : decls_.functions)
    if (!function.className.empty()) methodNames_.emplace(LastComponent(function.name), &function);
}

void ConstraintCollector::UnitBegins(const std::string& filename, const std::string& language) {
  if (started_) ++unit_;
  started_ = true;
  unitFile_ = filename;
  file_ = filename;
  cplusplus_ = language == "C++";
  unitString_ = kNoNode;
  facts_.units = unit_ + 1;
}

void ConstraintCollector::UnitEnds() {}

void ConstraintCollector::Construct(const MarkupTree& tree) {
  function_ = FunctionContext();
  scopes_.clear();
  file_ = tree.File().empty() ? unitFile_ : tree.File();
  VisitTopLevel(tree, 0, std::string());
}

// ---------------------------------------------------------------------------
// Nodes and names

NodeId ConstraintCollector::Temporary() { return graph_.AddNode(ObjectKind::Temporary); }

NodeId ConstraintCollector::AddVariable(const std::string& name, const TypeInfo& type, int line) {
  const NodeId node = objects_.AddObject(ObjectKind::Variable, name, file_, line);
  graph_.SetType(node, GraphType(type));
  return node;
}

TypeId ConstraintCollector::RecordType(const std::string& name) {
  const auto found = recordTypes_.find(name);
  if (found != recordTypes_.end()) return found->second;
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
    pending.insert(pending.end(), record->bases.begin(), record->bases.end());
  }
  return type;
}

TypeId ConstraintCollector::GraphType(const TypeInfo& type) {
  if (IsRecordValue(type)) {
    const RecordDeclaration* record = RecordOf(type);
    // A union's members are the union itself: it has no fields of its own.
    if (record->isUnion) return kNoType;
    return RecordType(type.base);
  }
  if (type.pointers > 0 || type.functionPointer || type.reference) {
    if (scalarType_ == kNoType) scalarType_ = graph_.AddType();
    return scalarType_;
  }
  return kNoType;
}

void ConstraintCollector::TypeAllocation(const Value& source, const TypeInfo& target) {
  if (source.callSite >= facts_.calls.size()) return;
  if (target.pointers != 1 || target.functionPointer || target.base.empty()) return;
  if (RecordOf(target) == nullptr) return;
  std::string& allocated = facts_.calls[source.callSite].allocatedType;
  if (allocated.empty()) allocated = target.base;
}

NodeId ConstraintCollector::AddressOfObject(NodeId object) {
  auto [entry, inserted] = addressOf_.try_emplace(object, kNoNode);
  if (inserted) {
    entry->second = Temporary();
    graph_.AddAddressOf(entry->second, object);
  }
  return entry->second;
}

NodeId ConstraintCollector::StringObject() {
  if (unitString_ == kNoNode)
    unitString_ = objects_.AddObject(ObjectKind::String, "string@" + unitFile_, unitFile_, 0);
  return unitString_;
}

std::string ConstraintCollector::LocalName(const std::string& name) const {
  if (function_.nodes == nullptr) return name;
  return function_.reportName + ":" + name;
}

void ConstraintCollector::AddPointer(NodeId node, const std::string& name, const TypeInfo& type,
                                     int line) {
  if (function_.nodes != nullptr) facts_.ownerFunction[node] = function_.reportName;
  if (!type.MayHoldPointer() && !(type.array && type.pointers > 0)) return;
  PointerEntry entry;
  entry.node = node;
  entry.name = name;
  entry.function = function_.nodes != nullptr ? function_.reportName : std::string();
  entry.file = file_;
  entry.line = line;
  facts_.pointers.push_back(std::move(entry));
}

NodeId ConstraintCollector::Global(const std::string& key, const std::string& name,
                                   const TypeInfo& type) {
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

FunctionNodes& ConstraintCollector::Function(const std::string& key) {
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

NodeId ConstraintCollector::Parameter(FunctionNodes& function, std::size_t index) {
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

NodeId ConstraintCollector::Varargs(FunctionNodes& function) {
  if (function.varargs == kNoNode)
    function.varargs = objects_.AddObject(ObjectKind::Varargs, function.name + ":...");
  return function.varargs;
}

NodeId ConstraintCollector::Self(FunctionNodes& function) {
  if (function.self == kNoNode) {
    function.self = objects_.AddObject(ObjectKind::Variable, function.name + ":this");
    facts_.ownerFunction[function.self] = function.name;
  }
  return function.self;
}

const RecordDeclaration* ConstraintCollector::RecordOf(const TypeInfo& type) const {
  if (type.base.empty()) return nullptr;
  return decls_.Record(type.base);
}

TypeInfo ConstraintCollector::FieldType(const std::string& base, const std::string& field) const {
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

std::string ConstraintCollector::LookupKey(const std::string& name) const {
  std::string scope = namespaces_.Current();
  for (;;) {
    const std::string candidate = scope.empty() ? name : scope + "::" + name;
    const std::string key = decls_.Resolve(unit_, candidate);
    if (decls_.Global(key) != nullptr || decls_.Function(key) != nullptr) return key;
    if (scope.empty()) break;
    scope = Qualifier(scope);
  }
  return decls_.Resolve(unit_, name);
}

bool ConstraintCollector::IsMethodName(const std::string& name) const {
  return methodNames_.count(name) != 0;
}

// ---------------------------------------------------------------------------
// Values

Value ConstraintCollector::FromNode(NodeId node) {
  Value value;
  value.value = node;
  return value;
}

NodeId ConstraintCollector::RValue(Value& value) {
  if (value.value != kNoNode) return value.value;
  if (value.isFunction) {
    value.value = AddressOfObject(Function(value.functionKey).object);
    return value.value;
  }
  switch (value.place) {
    case Value::Place::None:
      return kNoNode;
    case Value::Place::Object:
      // An array is used as the address of its (one) object.
      value.value = value.type.array ? AddressOfObject(value.node) : value.node;
      return value.value;
    case Value::Place::Deref: {
      if (value.type.array || (value.type.functionPointer && value.type.pointers == 0)) {
        value.value = Address(value);
        return value.value;
      }
      const NodeId loaded = Temporary();
      graph_.AddLoad(loaded, value.node, value.field);
      value.value = loaded;
      return loaded;
    }
  }
  return kNoNode;
}

NodeId ConstraintCollector::Address(Value& value) {
  switch (value.place) {
    case Value::Place::Object:
      return AddressOfObject(value.node);
    case Value::Place::Deref: {
      if (value.field == kNoField) return value.node;
      const NodeId address = Temporary();
      graph_.AddFieldAddress(address, value.node, value.field);
      return address;
    }
    case Value::Place::None:
      break;
  }
  if (value.isFunction) return RValue(value);
  return kNoNode;
}

void ConstraintCollector::Store(const Value& target, NodeId value) {
  if (value == kNoNode) return;
  switch (target.place) {
    case Value::Place::Object:
      graph_.AddCopy(target.node, value);
      break;
    case Value::Place::Deref:
      graph_.AddStore(target.node, value, target.field);
      break;
    case Value::Place::None:
      break;
  }
}

bool ConstraintCollector::IsRecordValue(const TypeInfo& type) const {
  return type.pointers == 0 && !type.reference && !type.functionPointer &&
         RecordOf(type) != nullptr;
}

void ConstraintCollector::Assign(Value& target, Value& source) {
  TypeAllocation(source, target.type);
  if (IsRecordValue(target.type)) {
    NodeId from = Address(source);
    if (from == kNoNode && source.value != kNoNode) from = AddressOfObject(source.value);
    CopyRecord(Address(target), from, target.type.base);
  }
  Store(target, RValue(source));
}

void ConstraintCollector::CopyRecord(NodeId target, NodeId source, const std::string& record,
                                     int depth) {
  const RecordDeclaration* declared = decls_.Record(record);
  if (declared == nullptr || target == kNoNode || source == kNoNode || depth >= kMaxCopyDepth)
    return;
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

Value ConstraintCollector::Deref(Value& pointer) {
  Value out;
  const NodeId node = RValue(pointer);
  // *fp where fp holds functions designates those functions again.
  if (pointer.isFunction || (pointer.type.functionPointer && pointer.type.pointers <= 1)) {
    out = pointer;
    out.value = node;
    out.derefOperand = node;
    return out;
  }
  out.derefOperand = node;
  if (node == kNoNode) return out;
  out.place = Value::Place::Deref;
  out.node = node;
  out.type = PointeeType(pointer.type);
  out.type.reference = false;
  return out;
}

Value ConstraintCollector::Member(Value& base, const std::string& field, bool arrow) {
  Value out;
  const FieldId id = objects_.InternField(field);
  out.type = FieldType(base.type.base, field);
  // The members of a union overlay one another: they are the union itself.
  if (const RecordDeclaration* record = decls_.Record(base.type.base);
      record != nullptr && record->isUnion && base.type.pointers <= (arrow ? 1 : 0)) {
    Value whole = arrow ? Deref(base) : base;
    whole.type = out.type;
    whole.value = kNoNode;
    return whole;
  }
  if (arrow) {
    const NodeId pointer = RValue(base);
    if (pointer == kNoNode) return out;
    out.place = Value::Place::Deref;
    out.node = pointer;
    out.field = id;
    return out;
  }
  switch (base.place) {
    case Value::Place::Object:
      out.place = Value::Place::Object;
      out.node = objects_.Field(base.node, field);
      break;
    case Value::Place::Deref:
      out.place = Value::Place::Deref;
      if (base.field == kNoField) {
        out.node = base.node;
      } else {
        out.node = Temporary();
        graph_.AddFieldAddress(out.node, base.node, base.field);
      }
      out.field = id;
      break;
    case Value::Place::None:
      // A record value without a place (a call's result): its fields are
      // the fields of the node that holds it.
      if (base.value != kNoNode) {
        out.place = Value::Place::Object;
        out.node = objects_.Field(base.value, field);
      }
      break;
  }
  return out;
}

Value ConstraintCollector::Index(Value& base) {
  Value out;
  const NodeId pointer = RValue(base);
  if (pointer == kNoNode) return out;
  out.place = Value::Place::Deref;
  out.node = pointer;
  out.type = PointeeType(base.type);
  return out;
}

Value ConstraintCollector::AddressOf(Value& operand) {
  Value out;
  out.value = Address(operand);
  out.type = operand.type;
  if (operand.isFunction) {
    out.type.functionPointer = true;
  } else {
    ++out.type.pointers;
    out.type.array = false;
  }
  return out;
}

Value ConstraintCollector::Union(Value& a, Value& b) {
  const NodeId first = RValue(a);
  const NodeId second = RValue(b);
  Value out;
  out.type = first != kNoNode ? a.type : b.type;
  out.type.array = false;
  if (first == kNoNode || second == kNoNode) {
    out.value = first != kNoNode ? first : second;
    if (a.type.array && first != kNoNode) ++out.type.pointers;
    return out;
  }
  out.value = Temporary();
  graph_.AddCopy(out.value, first);
  graph_.AddCopy(out.value, second);
  return out;
}

Value ConstraintCollector::Resolve(const std::string& name) {
  Value out;
  if (name.empty() || name == "NULL" || name == "nullptr" || name == "true" || name == "false")
    return out;
  if (name == "this") {
    if (function_.nodes != nullptr && !function_.className.empty()) {
      out.value = Self(*function_.nodes);
      out.type.base = function_.className;
      out.type.pointers = 1;
    }
    return out;
  }
  for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
    const auto found = scope->find(name);
    if (found == scope->end()) continue;
    const Symbol& symbol = found->second;
    out.type = symbol.type;
    if (symbol.type.reference) {
      out.place = Value::Place::Deref;
      out.node = symbol.node;
      out.type.reference = false;
    } else {
      out.place = Value::Place::Object;
      out.node = symbol.node;
    }
    return out;
  }
  // A member of the class whose method this is, through `this`.
  if (!function_.className.empty() && name.find("::") == std::string::npos) {
    const TypeInfo field = FieldType(function_.className, name);
    if (!field.base.empty() || field.MayHoldPointer() || field.array) {
      Value self = Resolve("this");
      return Member(self, name, true);
    }
    const std::string method = function_.className + "::" + name;
    if (decls_.Function(method) != nullptr) {
      out.isFunction = true;
      out.functionKey = method;
      return out;
    }
    const std::string member = function_.className + "::" + name;
    if (const GlobalDeclaration* global = decls_.Global(member)) {
      out.place = Value::Place::Object;
      out.node = Global(member, member, global->type);
      out.type = global->type;
      return out;
    }
  }
  const std::string key = LookupKey(name);
  if (const FunctionDeclaration* function = decls_.Function(key);
      function != nullptr && decls_.Global(key) == nullptr) {
    out.isFunction = true;
    out.functionKey = key;
    return out;
  }
  if (const GlobalDeclaration* global = decls_.Global(key)) {
    out.place = Value::Place::Object;
    out.node = Global(key, name, global->type);
    out.type = global->type;
    return out;
  }
  // A qualified name the walk did not see declared: try its last component.
  if (name.find("::") != std::string::npos) {
    const std::string last = LastComponent(name);
    if (last != name) return Resolve(last);
  }
  // Declared in a header the analysis did not read: one global per name,
  // shared by every unit that uses it.
  out.place = Value::Place::Object;
  out.node = Global(name, name, TypeInfo());
  return out;
}

// ---------------------------------------------------------------------------
// Expressions

Value ConstraintCollector::Expression(const MarkupTree& tree, NodeIndex expr) {
  ExpressionReader reader(*this, tree, line_);
  return reader.Parse(ExpressionReader::Tokens(tree, expr));
}

Value ConstraintCollector::Operand(const MarkupTree& tree, NodeIndex node) {
  switch (tree.TagAt(node)) {
    case Tag::Name:
      return Name(tree, node);
    case Tag::Literal:
      if (tree.Text(node) == "string") return FromNode(AddressOfObject(StringObject()));
      return Value();
    case Tag::Call:
      return Call(tree, node);
    case Tag::Cast:
      return Cast(tree, node);
    case Tag::Lambda:
      return Lambda(tree, node);
    case Tag::Expr:
    case Tag::Argument:
      return Expression(tree, node);
    case Tag::Block: {
      // An initialiser list outside a declaration: read for its effects.
      for (NodeIndex child = tree.FirstChild(node); child != kNoIndex; child = tree.Next(child))
        if (tree.TagAt(child) == Tag::Expr) Expression(tree, child);
      return Value();
    }
    case Tag::Macro: {
      const NodeIndex name = tree.Child(node, Tag::Name);
      const std::string spelled = name != kNoIndex ? tree.Spelling(name) : std::string();
      if ((spelled == "va_arg" || spelled == "__builtin_va_arg") && function_.nodes != nullptr)
        return FromNode(Varargs(*function_.nodes));
      return Value();
    }
    default:
      return Value();
  }
}

Value ConstraintCollector::Name(const MarkupTree& tree, NodeIndex name) {
  if (tree.Child(name, Tag::Name) == kNoIndex) return Resolve(tree.Spelling(name));
  return CompoundName(tree, name, kNoIndex);
}

Value ConstraintCollector::CompoundName(const MarkupTree& tree, NodeIndex name, NodeIndex end) {
  // A qualified identifier, then members and indexes.
  Value value;
  std::string qualified;
  bool haveValue = false;
  auto settle = [&] {
    if (!haveValue) {
      value = Resolve(qualified);
      haveValue = true;
    }
  };
  for (NodeIndex child = tree.FirstChild(name); child != end; child = tree.Next(child)) {
    const Tag tag = tree.TagAt(child);
    if (tag == Tag::Name) {
      if (!haveValue) qualified += QualifiedSpelling(tree, child);
    } else if (tag == Tag::Operator) {
      const std::string op = tree.Spelling(child);
      if (op == "::") {
        if (!haveValue) qualified += "::";
        continue;
      }
      if (op != "." && op != "->") continue;
      settle();
      NodeIndex member = tree.Next(child);
      while (member != kNoIndex && tree.TagAt(member) == Tag::Text) member = tree.Next(member);
      if (member == kNoIndex || tree.TagAt(member) != Tag::Name) continue;
      value = Member(value, LastComponent(QualifiedSpelling(tree, member)), op == "->");
      child = member;
    } else if (tag == Tag::Index) {
      settle();
      Expression(tree, child);
      value = Index(value);
    }
  }
  settle();
  return value;
}

Value ConstraintCollector::Cast(const MarkupTree& tree, NodeIndex cast) {
  TypeInfo type;
  Value operand;
  const NodeIndex typeNode = tree.Child(cast, Tag::Type);
  if (typeNode != kNoIndex) type = ReadType(tree, typeNode, nullptr, decls_.typedefs);
  // static_cast<T>(e) and its kind: the operand is the argument.
  NodeIndex arguments = kNoIndex;
  for (NodeIndex child = tree.FirstChild(cast); child != kNoIndex; child = tree.Next(child))
    if (tree.TagAt(child) == Tag::ArgumentList && tree.Text(child) != "generic") arguments = child;
  if (arguments != kNoIndex) {
    const NodeIndex generic = tree.Child(cast, Tag::ArgumentList);
    if (generic != kNoIndex && generic != arguments) {
      const NodeIndex argument = tree.Child(generic, Tag::Argument);
      const NodeIndex expr = argument != kNoIndex ? tree.Child(argument, Tag::Expr) : kNoIndex;
      const NodeIndex typeName = expr != kNoIndex ? tree.Child(expr, Tag::Name) : kNoIndex;
      if (typeName != kNoIndex) type.base = LastComponent(QualifiedSpelling(tree, typeName));
      // The modifiers of T are text or operators inside the argument.
      if (argument != kNoIndex)
        for (char c : tree.SourceText(argument)) type.pointers += c == '*' ? 1 : 0;
    }
    const NodeIndex argument = tree.Child(arguments, Tag::Argument);
    if (argument != kNoIndex) operand = Expression(tree, argument);
  } else {
    // (T)e: the operand follows the type's closing parenthesis.
    NodeIndex first = typeNode != kNoIndex ? tree.Next(typeNode) : tree.FirstChild(cast);
    std::vector<ExpressionReader::Token> tokens = ExpressionReader::Tokens(tree, cast, first);
    if (!tokens.empty() && tokens.front().kind == ExpressionReader::Token::Kind::Close)
      tokens.erase(tokens.begin());
    ExpressionReader reader(*this, tree, line_);
    operand = reader.Parse(std::move(tokens));
  }
  Value out;
  out.value = RValue(operand);
  out.type = type;
  out.callSite = operand.callSite;
  TypeAllocation(operand, type);
  if (out.value == kNoNode && operand.place != Value::Place::None) out.value = Address(operand);
  return out;
}

Value ConstraintCollector::Lambda(const MarkupTree& tree, NodeIndex lambda) {
  // The body runs with the enclosing function's variables (captures by
  // reference and by copy alike: the sets are the same either way).
  scopes_.emplace_back();
  if (const NodeIndex list = tree.Child(lambda, Tag::ParameterList); list != kNoIndex) {
    for (NodeIndex parameter = tree.FirstChild(list); parameter != kNoIndex;
         parameter = tree.Next(parameter)) {
      if (tree.TagAt(parameter) != Tag::Parameter) continue;
      const NodeIndex decl = tree.Child(parameter, Tag::Decl);
      if (decl == kNoIndex) continue;
      const Declarator declarator = ReadDeclarator(tree, decl, nullptr, decls_.typedefs);
      if (declarator.name.empty()) continue;
      Symbol symbol;
      symbol.type = declarator.type;
      symbol.node = AddVariable(LocalName(declarator.name), declarator.type, declarator.line);
      scopes_.back()[declarator.name] = symbol;
    }
  }
  if (const NodeIndex block = tree.Child(lambda, Tag::Block); block != kNoIndex)
    VisitStatements(tree, block);
  scopes_.pop_back();
  return Value();
}

std::vector<ArgumentValue> ConstraintCollector::Arguments(const MarkupTree& tree, NodeIndex list) {
  std::vector<ArgumentValue> out;
  if (list == kNoIndex) return out;
  for (NodeIndex child = tree.FirstChild(list); child != kNoIndex; child = tree.Next(child)) {
    if (tree.TagAt(child) != Tag::Argument) continue;
    Value value = Expression(tree, child);
    ArgumentValue argument;
    argument.value = RValue(value);
    const bool record = IsRecordValue(value.type);
    if (cplusplus_ || record) argument.address = Address(value);
    if (record && argument.address == kNoNode && argument.value != kNoNode)
      argument.address = AddressOfObject(argument.value);
    if (!value.type.base.empty() && RecordOf(value.type) != nullptr &&
        (record || value.type.pointers == 1 || (value.type.array && value.type.pointers == 0)))
      argument.record = value.type.base;
    out.push_back(std::move(argument));
  }
  return out;
}

bool ConstraintCollector::Assertion(const MarkupTree& tree, const std::string& callee,
                                    NodeIndex list, int line) {
  AliasAssertion assertion;
  if (callee == "MAYALIAS")
    assertion.kind = AliasAssertion::Kind::May;
  else if (callee == "NOALIAS")
    assertion.kind = AliasAssertion::Kind::No;
  else if (callee == "MUSTALIAS")
    assertion.kind = AliasAssertion::Kind::Must;
  else
    return false;
  std::vector<std::string> texts;
  std::vector<NodeId> values;
  if (list != kNoIndex)
    for (NodeIndex child = tree.FirstChild(list); child != kNoIndex; child = tree.Next(child)) {
      if (tree.TagAt(child) != Tag::Argument) continue;
      texts.push_back(Trim(tree.SourceText(child)));
      Value value = Expression(tree, child);
      values.push_back(RValue(value));
    }
  assertion.text = callee + "(";
  for (std::size_t i = 0; i < texts.size(); ++i) assertion.text += (i ? ", " : "") + texts[i];
  assertion.text += ")";
  assertion.file = file_;
  assertion.line = line;
  assertion.first = values.size() > 0 ? values[0] : kNoNode;
  assertion.second = values.size() > 1 ? values[1] : kNoNode;
  facts_.assertions.push_back(std::move(assertion));
  return true;
}

Value ConstraintCollector::RecordCall(CallSite site, const TypeInfo& resultType,
                                      bool returnsReference) {
  site.resultValue = Temporary();
  if (cplusplus_) site.resultAddress = Temporary();
  site.caller = function_.nodes != nullptr ? function_.reportName : std::string();
  site.file = file_;
  site.line = line_;
  Value out;
  out.type = resultType;
  if (returnsReference && site.resultAddress != kNoNode) {
    out.place = Value::Place::Deref;
    out.node = site.resultAddress;
    out.type.reference = false;
  }
  // A returned reference is bound (loaded) into resultValue as well.
  out.value = site.resultValue;
  out.callSite = facts_.calls.size();
  facts_.calls.push_back(std::move(site));
  return out;
}

Value ConstraintCollector::Call(const MarkupTree& tree, NodeIndex call) {
  NodeIndex list = kNoIndex;
  for (NodeIndex child = tree.FirstChild(call); child != kNoIndex; child = tree.Next(child))
    if (tree.TagAt(child) == Tag::ArgumentList && tree.Text(child) != "generic") list = child;
  const int line = tree.At(call).line != 0 ? tree.At(call).line : line_;
  const int savedLine = line_;
  line_ = line;
  const NodeIndex first = tree.FirstChild(call);
  CallSite site;
  Value callee;
  bool resolved = false;

  if (first != kNoIndex && tree.TagAt(first) == Tag::Name && tree.Next(first) == list) {
    const NodeIndex name = first;
    const bool compound = tree.Child(name, Tag::Name) != kNoIndex;
    // The last member of a compound name: obj.m(..), p->cb(..).
    NodeIndex lastOperator = kNoIndex;
    for (NodeIndex child = tree.FirstChild(name); child != kNoIndex; child = tree.Next(child))
      if (tree.TagAt(child) == Tag::Operator) {
        const std::string op = tree.Spelling(child);
        if (op == "." || op == "->") lastOperator = child;
      }
    const bool indexed = tree.Child(name, Tag::Index) != kNoIndex;
    if (indexed && lastOperator == kNoIndex) {
      // tbl[i](..): the callee is whatever the element holds.
      callee = Name(tree, name);
    } else if (!compound || lastOperator == kNoIndex) {
      const std::string spelled = QualifiedSpelling(tree, name);
      if (Assertion(tree, spelled, list, line)) {
        line_ = savedLine;
        return Value();
      }
      if ((spelled == "va_arg" || spelled == "__builtin_va_arg") && function_.nodes != nullptr) {
        line_ = savedLine;
        return FromNode(Varargs(*function_.nodes));
      }
      callee = Resolve(spelled);
      if (callee.isFunction) {
        site.kind = CallSite::Kind::Direct;
        site.callee = callee.functionKey;
        const FunctionDeclaration* declared = decls_.Function(site.callee);
        if (declared != nullptr && !declared->className.empty() && function_.nodes != nullptr &&
            function_.nodes->self != kNoNode)
          site.self = function_.nodes->self;
        if (declared != nullptr && !declared->className.empty() && function_.nodes != nullptr &&
            !function_.className.empty())
          site.self = Self(*function_.nodes);
        resolved = true;
      }
      if (!resolved && callee.place == Value::Place::Object && callee.type.base.empty() &&
          !callee.type.MayHoldPointer() &&
          decls_.Global(decls_.Resolve(unit_, spelled)) == nullptr) {
        // Neither declared nor local: an external function.
        bool local = false;
        for (const auto& scope : scopes_) local = local || scope.count(spelled) != 0;
        if (!local) {
          site.kind = CallSite::Kind::Direct;
          site.callee = decls_.Resolve(unit_, spelled);
          resolved = true;
        }
      }
    } else if (cplusplus_) {
      // obj.m(..) or p->m(..) where m is a method of some class.
      NodeIndex member = tree.Next(lastOperator);
      while (member != kNoIndex && tree.TagAt(member) == Tag::Text) member = tree.Next(member);
      const std::string method =
          member != kNoIndex ? LastComponent(QualifiedSpelling(tree, member)) : std::string();
      if (!method.empty() && IsMethodName(method)) {
        // The receiver: the name without its last member.
        Value receiver = CompoundName(tree, name, lastOperator);
        const bool arrow = tree.Spelling(lastOperator) == "->";
        site.kind = CallSite::Kind::Method;
        site.callee = method;
        site.pointer = arrow ? RValue(receiver) : Address(receiver);
        site.receiverType = receiver.type.base;
        resolved = site.pointer != kNoNode;
        if (!resolved) {
          line_ = savedLine;
          Arguments(tree, list);
          return Value();
        }
      }
    }
    if (!resolved) {
      if (!callee.isFunction && callee.place == Value::Place::None && callee.value == kNoNode)
        callee = Name(tree, name);
      const NodeId pointer = callee.derefOperand != kNoNode ? callee.derefOperand : RValue(callee);
      site.kind = CallSite::Kind::Indirect;
      site.pointer = pointer;
      resolved = pointer != kNoNode;
    }
  } else {
    // (*fp)(..), f()(..), tbl[i](..): the callee is an expression.
    ExpressionReader reader(*this, tree, line_);
    std::vector<ExpressionReader::Token> tokens;
    for (ExpressionReader::Token& token : ExpressionReader::Tokens(tree, call))
      if (token.node != list || list == kNoIndex) tokens.push_back(std::move(token));
    callee = reader.Parse(std::move(tokens));
    if (callee.isFunction) {
      site.kind = CallSite::Kind::Direct;
      site.callee = callee.functionKey;
      resolved = true;
    } else {
      const NodeId pointer = callee.derefOperand != kNoNode ? callee.derefOperand : RValue(callee);
      site.kind = CallSite::Kind::Indirect;
      site.pointer = pointer;
      resolved = pointer != kNoNode;
    }
  }

  site.arguments = Arguments(tree, list);
  Value out;
  if (resolved) {
    TypeInfo resultType;
    bool returnsReference = false;
    if (site.kind == CallSite::Kind::Direct) {
      if (const FunctionDeclaration* declared = decls_.Function(site.callee)) {
        resultType = declared->returnType;
        returnsReference = declared->returnType.reference;
      }
    } else if (site.kind == CallSite::Kind::Method) {
      const auto found = methodNames_.find(site.callee);
      if (found != methodNames_.end()) {
        resultType = found->second->returnType;
        returnsReference = resultType.reference;
      }
    }
    out = RecordCall(std::move(site), resultType, returnsReference);
  }
  line_ = savedLine;
  return out;
}

Value ConstraintCollector::NewExpression(const MarkupTree& tree, NodeIndex type,
                                         NodeIndex arguments, int line) {
  TypeInfo allocated;
  if (type != kNoIndex) allocated = ReadType(tree, type, nullptr, decls_.typedefs);
  const NodeId heap = objects_.AddObject(ObjectKind::Heap,
                                         "heap@" + file_ + ":" + std::to_string(line), file_, line);
  const TypeInfo element = allocated;
  graph_.SetType(heap, GraphType(element));
  if (element.pointers == 0 && RecordOf(element) != nullptr)
    facts_.objectClass[heap] = element.base;
  Value out;
  out.value = AddressOfObject(heap);
  out.type = allocated;
  ++out.type.pointers;
  if (arguments == kNoIndex) return out;
  if (tree.TagAt(arguments) == Tag::Block) {
    Value target;
    target.place = Value::Place::Object;
    target.node = heap;
    target.type = allocated;
    InitializeAggregate(tree, arguments, target, allocated);
    return out;
  }
  const std::string constructor = allocated.base + "::" + allocated.base;
  if (element.pointers == 0 && decls_.Function(constructor) != nullptr) {
    CallSite site;
    site.kind = CallSite::Kind::Direct;
    site.callee = constructor;
    site.self = out.value;
    site.arguments = Arguments(tree, arguments);
    RecordCall(std::move(site), TypeInfo(), false);
  } else {
    // new T*(p), new int(5): the object holds the first argument.
    std::vector<ArgumentValue> values = Arguments(tree, arguments);
    if (!values.empty() && values.front().value != kNoNode)
      graph_.AddCopy(heap, values.front().value);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Declarations and statements

void ConstraintCollector::VisitTopLevel(const MarkupTree& tree, NodeIndex node,
                                        const std::string& className) {
  const Tag tag = tree.TagAt(node);
  line_ = tree.At(node).line;
  if (IsFunctionTag(tag)) {
    VisitFunction(tree, node, className);
    return;
  }
  if (IsRecordTag(tag)) {
    const NodeIndex name = RecordName(tree, node);
    const std::string record = name != kNoIndex ? tree.Spelling(name) : std::string();
    const NodeIndex block = tree.Child(node, Tag::Block);
    if (block == kNoIndex) return;
    for (NodeIndex region = tree.FirstChild(block); region != kNoIndex;
         region = tree.Next(region)) {
      const Tag regionTag = tree.TagAt(region);
      if (regionTag != Tag::Public && regionTag != Tag::Private && regionTag != Tag::Protected)
        continue;
      for (NodeIndex member = tree.FirstChild(region); member != kNoIndex;
           member = tree.Next(member))
        if (IsFunctionTag(tree.TagAt(member)) || IsRecordTag(tree.TagAt(member)) ||
            tree.TagAt(member) == Tag::Template)
          VisitTopLevel(tree, member, record);
    }
    return;
  }
  switch (tag) {
    case Tag::DeclStmt:
      DeclareGlobals(tree, node);
      return;
    case Tag::Namespace: {
      const NamespacePath::Scope scope(namespaces_, tree, node);
      for (NodeIndex child = tree.FirstChild(node); child != kNoIndex; child = tree.Next(child))
        VisitTopLevel(tree, child, className);
      return;
    }
    case Tag::Extern:
    case Tag::Template:
    case Tag::Block:
    case Tag::BlockContent:
      for (NodeIndex child = tree.FirstChild(node); child != kNoIndex; child = tree.Next(child))
        VisitTopLevel(tree, child, className);
      return;
    case Tag::Typedef:
    case Tag::FunctionDecl:
    default:
      return;
  }
}

void ConstraintCollector::VisitFunction(const MarkupTree& tree, NodeIndex node,
                                        const std::string& className) {
  const NodeIndex block = tree.Child(node, Tag::Block);
  if (block == kNoIndex) return;
  const FunctionDeclaration head = ReadFunctionHead(tree, node, className, decls_.typedefs);
  if (head.name.empty()) return;
  std::string key = head.name;
  FunctionDeclaration named = head;
  namespaces_.PlaceFunction(named, className, decls_.namespaces);
  if (named.className.empty())
    key = decls_.Resolve(unit_, named.name);
  else
    key = named.name;
  FunctionNodes& nodes = Function(key);
  const std::size_t index = facts_.functionIndex[key];
  function_ = FunctionContext();
  function_.nodes = &facts_.functions[index];
  function_.declaration = decls_.Function(key);
  function_.reportName = nodes.name;
  function_.className = named.className;
  scopes_.clear();
  scopes_.emplace_back();
  for (std::size_t i = 0; i < head.parameterNames.size(); ++i) {
    const NodeId parameter = Parameter(facts_.functions[index], i);
    graph_.SetType(parameter, GraphType(head.parameterTypes[i]));
    if (head.parameterNames[i].empty()) continue;
    Symbol symbol;
    symbol.node = parameter;
    symbol.type = head.parameterTypes[i];
    scopes_.back()[head.parameterNames[i]] = symbol;
    AddPointer(parameter, LocalName(head.parameterNames[i]), symbol.type, head.line);
    if (RecordOf(symbol.type) != nullptr && symbol.type.pointers == 0 && !symbol.type.reference)
      facts_.objectClass[parameter] = symbol.type.base;
  }
  if (const NodeIndex inits = tree.Child(node, Tag::MemberInitList); inits != kNoIndex)
    MemberInitializers(tree, inits);
  VisitStatements(tree, block);
  scopes_.clear();
  function_ = FunctionContext();
}

void ConstraintCollector::MemberInitializers(const MarkupTree& tree, NodeIndex list) {
  for (NodeIndex child = tree.FirstChild(list); child != kNoIndex; child = tree.Next(child)) {
    if (tree.TagAt(child) != Tag::Call) continue;
    const NodeIndex name = tree.Child(child, Tag::Name);
    const NodeIndex arguments = tree.Child(child, Tag::ArgumentList);
    if (name == kNoIndex) continue;
    const std::string member = LastComponent(QualifiedSpelling(tree, name));
    if (decls_.Record(member) != nullptr && function_.nodes != nullptr) {
      // A base class constructor on the same object.
      CallSite site;
      site.kind = CallSite::Kind::Direct;
      site.callee = member + "::" + member;
      site.self = Self(*function_.nodes);
      site.arguments = Arguments(tree, arguments);
      if (decls_.Function(site.callee) != nullptr) RecordCall(std::move(site), TypeInfo(), false);
      continue;
    }
    Value target = Resolve(member);
    const std::string constructor = target.type.base + "::" + target.type.base;
    if (IsRecordValue(target.type) && decls_.Function(constructor) != nullptr) {
      // A member object built by its own constructor.
      CallSite site;
      site.kind = CallSite::Kind::Direct;
      site.callee = constructor;
      site.self = Address(target);
      site.arguments = Arguments(tree, arguments);
      RecordCall(std::move(site), TypeInfo(), false);
      continue;
    }
    if (IsRecordValue(target.type)) {
      const NodeIndex argument =
          arguments != kNoIndex ? tree.Child(arguments, Tag::Argument) : kNoIndex;
      if (argument != kNoIndex) {
        Value source = Expression(tree, argument);
        Assign(target, source);
      }
      continue;
    }
    std::vector<ArgumentValue> values = Arguments(tree, arguments);
    if (target.type.reference && !values.empty()) {
      // A reference member binds to its argument's object.
      Value self = Resolve("this");
      Value field = Member(self, member, true);
      Store(field, values.front().address);
      continue;
    }
    if (!values.empty()) Store(target, values.front().value);
  }
}

void ConstraintCollector::VisitStatements(const MarkupTree& tree, NodeIndex node) {
  for (NodeIndex child = tree.FirstChild(node); child != kNoIndex; child = tree.Next(child)) {
    const Tag tag = tree.TagAt(child);
    if (tree.At(child).line != 0) line_ = tree.At(child).line;
    switch (tag) {
      case Tag::Text:
      case Tag::Preprocessor:
      case Tag::Comment:
      case Tag::Typedef:
      case Tag::Struct:
      case Tag::Class:
      case Tag::Union:
      case Tag::Enum:
      case Tag::FunctionDecl:
      case Tag::Macro:
      case Tag::Label:
      case Tag::Goto:
      case Tag::Using:
        break;
      case Tag::DeclStmt:
        DeclareLocals(tree, child);
        break;
      case Tag::Decl: {
        // A declaration in a condition or a for-loop's init.
        const Declarator declarator = ReadDeclarator(tree, child, nullptr, decls_.typedefs);
        if (declarator.name.empty()) break;
        Symbol symbol;
        symbol.type = declarator.type;
        symbol.node = AddVariable(LocalName(declarator.name), declarator.type,
                                  declarator.line != 0 ? declarator.line : line_);
        if (!scopes_.empty()) scopes_.back()[declarator.name] = symbol;
        AddPointer(symbol.node, LocalName(declarator.name), symbol.type, declarator.line);
        Value target;
        target.place = Value::Place::Object;
        target.node = symbol.node;
        target.type = symbol.type;
        Initialize(tree, declarator, target);
        break;
      }
      case Tag::Expr:
        Expression(tree, child);
        break;
      case Tag::Return:
        Return(tree, child);
        break;
      case Tag::Block:
        scopes_.emplace_back();
        VisitStatements(tree, child);
        scopes_.pop_back();
        break;
      case Tag::For:
        scopes_.emplace_back();
        VisitStatements(tree, child);
        scopes_.pop_back();
        break;
      case Tag::Control:
        if (tree.Child(child, Tag::Range) != kNoIndex)
          RangeFor(tree, child);
        else
          VisitStatements(tree, child);
        break;
      default:
        VisitStatements(tree, child);
        break;
    }
  }
}

void ConstraintCollector::RangeFor(const MarkupTree& tree, NodeIndex control) {
  // for (T x : range): x takes each element of the range (of an array:
  // its one object's contents; of anything else nothing is known).
  const NodeIndex range = tree.Child(control, Tag::Range);
  const NodeIndex expr = tree.Child(range, Tag::Expr);
  Value element;
  if (expr != kNoIndex) {
    Value whole = Expression(tree, expr);
    element = Index(whole);
  }
  NodeIndex decl = kNoIndex;
  if (const NodeIndex init = tree.Child(control, Tag::Init); init != kNoIndex)
    decl = tree.Child(init, Tag::Decl);
  if (decl == kNoIndex) decl = tree.Child(control, Tag::Decl);
  if (decl == kNoIndex) return;
  const Declarator declarator = ReadDeclarator(tree, decl, nullptr, decls_.typedefs);
  if (declarator.name.empty() || scopes_.empty()) return;
  Symbol symbol;
  symbol.type = declarator.type;
  symbol.node = AddVariable(LocalName(declarator.name), declarator.type,
                            declarator.line != 0 ? declarator.line : line_);
  scopes_.back()[declarator.name] = symbol;
  AddPointer(symbol.node, LocalName(declarator.name), symbol.type, declarator.line);
  Value target;
  target.place = Value::Place::Object;
  target.node = symbol.node;
  target.type = symbol.type;
  if (symbol.type.reference) {
    const NodeId address = Address(element);
    if (address != kNoNode) graph_.AddCopy(symbol.node, address);
  } else {
    Assign(target, element);
  }
}

void ConstraintCollector::Return(const MarkupTree& tree, NodeIndex node) {
  const NodeIndex expr = tree.Child(node, Tag::Expr);
  if (expr == kNoIndex) return;
  Value value = Expression(tree, expr);
  if (function_.nodes == nullptr) return;
  const bool reference =
      function_.declaration != nullptr && function_.declaration->returnType.reference;
  if (function_.declaration != nullptr && IsRecordValue(function_.declaration->returnType)) {
    NodeId from = Address(value);
    if (from == kNoNode && value.value != kNoNode) from = AddressOfObject(value.value);
    CopyRecord(AddressOfObject(function_.nodes->result), from,
               function_.declaration->returnType.base);
  }
  const NodeId result = reference ? Address(value) : RValue(value);
  if (result != kNoNode) graph_.AddCopy(function_.nodes->result, result);
}

void ConstraintCollector::DeclareLocals(const MarkupTree& tree, NodeIndex statement) {
  for (const Declarator& declarator : ReadDeclarators(tree, statement, decls_.typedefs)) {
    if (declarator.name.empty()) continue;
    if (declarator.isExtern || declarator.isStatic) {
      // A block-scope static or extern is one object for the whole run.
      Symbol symbol;
      symbol.type = declarator.type;
      const std::string key =
          declarator.isExtern ? decls_.Resolve(unit_, declarator.name)
                              : ProgramDeclarations::KeyInUnit(unit_, LocalName(declarator.name));
      symbol.node = Global(key, declarator.isExtern ? declarator.name : LocalName(declarator.name),
                           declarator.type);
      if (declarator.isStatic)
        AddPointer(symbol.node, LocalName(declarator.name), symbol.type, declarator.line);
      scopes_.back()[declarator.name] = symbol;
      Value target;
      target.place = Value::Place::Object;
      target.node = symbol.node;
      target.type = symbol.type;
      Initialize(tree, declarator, target);
      continue;
    }
    Symbol symbol;
    symbol.type = declarator.type;
    symbol.node = AddVariable(LocalName(declarator.name), declarator.type,
                              declarator.line != 0 ? declarator.line : line_);
    AddPointer(symbol.node, LocalName(declarator.name), symbol.type,
               declarator.line != 0 ? declarator.line : line_);
    if (RecordOf(symbol.type) != nullptr && symbol.type.pointers == 0 && !symbol.type.reference)
      facts_.objectClass[symbol.node] = symbol.type.base;
    // In scope from its own initialiser on (`struct node n = { &n }`).
    scopes_.back()[declarator.name] = symbol;
    Value target;
    target.place = Value::Place::Object;
    target.node = symbol.node;
    target.type = symbol.type;
    Initialize(tree, declarator, target);
  }
}

void ConstraintCollector::DeclareGlobals(const MarkupTree& tree, NodeIndex statement) {
  for (const Declarator& declarator : ReadDeclarators(tree, statement, decls_.typedefs)) {
    if (declarator.name.empty()) continue;
    const std::string name = namespaces_.Qualify(declarator.qualifiedName);
    const std::string key = decls_.Resolve(unit_, name);
    Value target;
    target.place = Value::Place::Object;
    target.node = Global(key, name, declarator.type);
    target.type = declarator.type;
    Initialize(tree, declarator, target);
  }
}

void ConstraintCollector::Initialize(const MarkupTree& tree, const Declarator& declarator,
                                     Value& target) {
  const TypeInfo& type = declarator.type;
  const std::string constructor = type.base + "::" + type.base;
  const bool constructed =
      IsRecordValue(type) && !type.array && decls_.Function(constructor) != nullptr;
  if (declarator.braceList != kNoIndex && !constructed) {
    InitializeAggregate(tree, declarator.braceList, target, type);
    return;
  }
  const NodeIndex arguments =
      declarator.argumentList != kNoIndex ? declarator.argumentList : declarator.braceList;
  if (arguments != kNoIndex) {
    if (constructed) {
      CallSite site;
      site.kind = CallSite::Kind::Direct;
      site.callee = constructor;
      site.self = AddressOfObject(target.node);
      site.arguments = Arguments(tree, arguments);
      RecordCall(std::move(site), TypeInfo(), false);
      return;
    }
    if (IsRecordValue(type)) {
      // The implicit copy constructor: `A b(a)`.
      const NodeIndex argument = tree.Child(arguments, Tag::Argument);
      if (argument != kNoIndex) {
        Value source = Expression(tree, argument);
        Assign(target, source);
      }
      return;
    }
    std::vector<ArgumentValue> values = Arguments(tree, arguments);
    if (values.empty()) return;
    if (type.reference)
      graph_.AddCopy(target.node, values.front().address != kNoNode ? values.front().address
                                                                    : values.front().value);
    else
      Store(target, values.front().value);
    return;
  }
  if (declarator.init == kNoIndex) return;
  const NodeIndex expr = tree.Child(declarator.init, Tag::Expr);
  if (expr == kNoIndex) return;
  // `= { ... }`: an aggregate, unless it is the one operand of the expression.
  const NodeIndex first = tree.FirstChild(expr);
  NodeIndex only = kNoIndex;
  for (NodeIndex child = first; child != kNoIndex; child = tree.Next(child)) {
    if (tree.TagAt(child) == Tag::Text && tree.Spelling(child).empty()) continue;
    if (only != kNoIndex) {
      only = kNoIndex;
      break;
    }
    only = child;
  }
  if (only != kNoIndex && tree.TagAt(only) == Tag::Block) {
    InitializeAggregate(tree, only, target, type);
    return;
  }
  Value value = Expression(tree, expr);
  if (type.reference) {
    // A reference holds the address of what it is bound to.
    const NodeId address = Address(value);
    graph_.AddCopy(target.node, address != kNoNode ? address : RValue(value));
    return;
  }
  Assign(target, value);
}

void ConstraintCollector::InitializeAggregate(const MarkupTree& tree, NodeIndex block,
                                              Value& target, const TypeInfo& type) {
  // Elements of an array all go to its one object; those of a record to
  // its fields in order, or to the field a designator names.
  const RecordDeclaration* record = type.array || type.pointers > 0 ? nullptr : RecordOf(type);
  TypeInfo elementType = type;
  elementType.array = false;
  std::size_t position = 0;
  for (NodeIndex element = tree.FirstChild(block); element != kNoIndex;
       element = tree.Next(element)) {
    if (tree.TagAt(element) != Tag::Expr) continue;
    Value slot = target;
    slot.type = elementType;
    NodeIndex valueStart = tree.FirstChild(element);
    bool designated = false;
    // .f = v, [i] = v, .a.b = v
    while (valueStart != kNoIndex &&
           (tree.TagAt(valueStart) == Tag::Designator ||
            (tree.TagAt(valueStart) == Tag::Text &&
             tree.Spelling(valueStart).find_first_not_of("=") == std::string::npos))) {
      if (tree.TagAt(valueStart) == Tag::Designator) {
        designated = true;
        const NodeIndex name = tree.Child(valueStart, Tag::Name);
        if (name != kNoIndex) {
          const std::string field = tree.Spelling(name);
          TypeInfo fieldType = FieldType(slot.type.base, field);
          slot = Member(slot, field, false);
          slot.type = fieldType;
          if (record != nullptr)
            for (std::size_t i = 0; i < record->fields.size(); ++i)
              if (record->fields[i].name == field) position = i;
        }
      }
      valueStart = tree.Next(valueStart);
    }
    if (!designated && record != nullptr) {
      if (record->isUnion && position > 0) position = 0;
      if (position < record->fields.size()) {
        const FieldDeclaration& field = record->fields[position];
        slot = Member(slot, field.name, false);
        slot.type = field.type;
      }
    }
    ++position;
    // A nested list initialises the slot's own aggregate.
    NodeIndex nested = kNoIndex;
    for (NodeIndex child = valueStart; child != kNoIndex; child = tree.Next(child)) {
      if (tree.TagAt(child) == Tag::Text && tree.Spelling(child).empty()) continue;
      nested = tree.TagAt(child) == Tag::Block && tree.Next(child) == kNoIndex ? child : kNoIndex;
      break;
    }
    if (nested != kNoIndex) {
      InitializeAggregate(tree, nested, slot, slot.type);
      continue;
    }
    ExpressionReader reader(*this, tree, line_);
    Value value = reader.Parse(ExpressionReader::Tokens(tree, element, valueStart));
    Assign(slot, value);
  }
}

}  // namespace VantorAnalysis
