// ConstraintExpressions.cpp - the meaning of expressions in the second walk.
//
// The operations ExpressionReader calls back for (values, loads, stores,
// members, indexes, assignments), the names they resolve and the parts of
// expressions read whole: calls, casts, lambdas and `new`.
#include "wholeprogram/ConstraintCollector.hpp"

#include <cctype>
#include <string_view>
#include <utility>

#include "wholeprogram/ExpressionReader.hpp"
#include "wholeprogram/LibrarySummaries.hpp"

namespace VantorAnalysis {
namespace {

std::string Trim(std::string text) {
  const char* blanks = " \t\r\n";
  const std::size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string::npos) return std::string();
  const std::size_t end = text.find_last_not_of(blanks);
  return text.substr(begin, end - begin + 1);
}

bool IsIdentifier(const std::string& text) {
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

/// The start of a piece of source for a message, on one line.
std::string Shortened(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\t' || c == '\r') c = ' ';
  return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

/// The type of what a value of `type` points to (or of its array's
/// elements): one level of pointer or array taken off.
TypeInfo PointeeType(TypeInfo type) {
  if (type.pointerToArray) {
    type.pointerToArray = false;
    type.array = true;
    if (type.pointers > 0) --type.pointers;
  } else if (type.array && type.innerDimensions > 0) {
    --type.innerDimensions;  // a row of a matrix: the same array object
  } else if (type.array) {
    type.array = false;
  } else if (type.pointers > 0) {
    --type.pointers;
  }
  return type;
}

/// A `char *` or `void *`: a view of the bytes of whatever it points to,
/// whose index or offset by an unknown amount may reach any cell of it.
bool IsByteView(const TypeInfo& type) {
  return type.pointers == 1 && !type.array && !type.functionPointer && !type.pointerToArray &&
         (type.base == "char" || type.base == "void");
}

/// `(T *)n` where n is an integer (not a literal such as 0: no address at all).
bool IsIntegerToPointer(const Value& operand, const TypeInfo& target) {
  if (!target.MayHoldPointer() || target.reference) return false;
  if (operand.isFunction || (operand.place == Value::Place::None && operand.value == kNoNode))
    return false;
  const TypeInfo& from = operand.type;
  return !from.MayHoldPointer() && !from.array && !from.pointerToArray && !from.base.empty() &&
         from.base != "void";
}

}  // namespace

// ---------------------------------------------------------------------------
// Values

void ConstraintCollector::TypeAllocation(const Value& source, const TypeInfo& target) {
  if (source.callSite >= facts_.calls.size()) return;
  if (target.pointers != 1 || target.functionPointer || target.base.empty()) return;
  if (memory_.RecordOf(target) == nullptr) return;
  std::string& allocated = facts_.calls[source.callSite].allocatedType;
  if (allocated.empty()) allocated = target.base;
}

NodeId ConstraintCollector::StringObject() {
  if (unitString_ == kNoNode)
    unitString_ = memory_.AddObject(ObjectKind::String, "string@" + unitFile_, unitFile_, 0);
  return unitString_;
}

Value ConstraintCollector::FromNode(NodeId node) {
  Value value;
  value.value = node;
  return value;
}

NodeId ConstraintCollector::RValue(Value& value) {
  // An `int` holds no address, whatever was stored in it or converted to it.
  if (value.type.NarrowInteger() && !value.isFunction) return kNoNode;
  if (value.value != kNoNode) return value.value;
  if (value.overlay != kNoNode && value.place != Value::Place::None && !value.type.array) {
    const NodeId cells = memory_.Temporary();
    graph_.AddWholeObjects(cells, value.overlay);
    value.value = memory_.Temporary();
    graph_.AddLoad(value.value, cells);
    return value.value;
  }
  if (value.isFunction) {
    value.value = memory_.AddressOfObject(memory_.Function(value.functionKey).object);
    return value.value;
  }
  switch (value.place) {
    case Value::Place::None:
      return kNoNode;
    case Value::Place::Object:
      // An array is used as the address of its (one) object.
      value.value = value.type.array ? memory_.AddressOfObject(value.node) : value.node;
      return value.value;
    case Value::Place::Deref: {
      if (value.type.array || (value.type.functionPointer && value.type.pointers == 0)) {
        value.value = Address(value);
        return value.value;
      }
      const NodeId loaded = memory_.Temporary();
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
      return memory_.AddressOfObject(value.node);
    case Value::Place::Deref: {
      if (value.field == kNoField) return value.node;
      const NodeId address = memory_.Temporary();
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
  // What an `int` is given is a number, whatever it was made of.
  if (value == kNoNode || target.type.NarrowInteger()) return;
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

void ConstraintCollector::Assign(Value& target, Value& source) {
  TypeAllocation(source, target.type);
  if (source.callSite < facts_.calls.size() && !facts_.calls[source.callSite].resultTyped) {
    facts_.calls[source.callSite].resultType = target.type;
    facts_.calls[source.callSite].resultTyped = true;
  }
  if (memory_.IsRecordValue(target.type)) {
    NodeId from = Address(source);
    if (from == kNoNode && source.value != kNoNode) from = memory_.AddressOfObject(source.value);
    memory_.CopyRecord(Address(target), from, target.type.base);
  }
  Store(target, RValue(source));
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
  const FieldId id = memory_.FieldName(field);
  out.type = memory_.FieldType(base.type.base, field);
  // The members of a union overlay one another: they are the union itself.
  if (const RecordDeclaration* record = decls_.Record(base.type.base);
      record != nullptr && record->isUnion && base.type.pointers <= (arrow ? 1 : 0)) {
    Value whole = arrow ? Deref(base) : base;
    const NodeId address = Address(whole);
    whole.type = out.type;
    whole.value = kNoNode;
    whole.overlay = address;
    return whole;
  }
  if (!arrow) out.overlay = base.overlay;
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
      out.node = memory_.Field(base.node, field);
      break;
    case Value::Place::Deref:
      out.place = Value::Place::Deref;
      if (base.field == kNoField) {
        out.node = base.node;
      } else {
        out.node = memory_.Temporary();
        graph_.AddFieldAddress(out.node, base.node, base.field);
      }
      out.field = id;
      break;
    case Value::Place::None:
      // A record value without a place (a call's result): its fields are
      // the fields of the node that holds it.
      if (base.value != kNoNode) {
        out.place = Value::Place::Object;
        out.node = memory_.Field(base.value, field);
      }
      break;
  }
  return out;
}

Value ConstraintCollector::Index(Value& base, Value& index, bool first) {
  // i[p] is p[i]: an integer indexed by a pointer or array.
  const bool swapped = !base.type.base.empty() && !base.type.MayHoldPointer() && !base.type.array &&
                       (index.type.MayHoldPointer() || index.type.array);
  Value& indexed = swapped ? index : base;
  Value out;
  NodeId pointer = RValue(indexed);
  if (pointer == kNoNode) return out;
  if (IsByteView(indexed.type)) {
    pointer = BytesAround(pointer);
  } else if (!first && !indexed.type.array) {
    // Any element but the first of what a pointer (not an array, which is one
    // object) points to: the pointer may point into a field, and stepping
    // from there may reach any cell of the object around it.
    pointer = MovedPointer(pointer);
  }
  out.place = Value::Place::Deref;
  out.node = pointer;
  out.type = PointeeType(indexed.type);
  return out;
}

NodeId ConstraintCollector::MovedPointer(NodeId pointer) {
  // One widened node per pointer: a variable indexed many times (the common
  // loop over a buffer) adds one constraint.
  auto [entry, inserted] = movedPointers_.try_emplace(pointer, kNoNode);
  if (inserted) {
    entry->second = memory_.Temporary();
    graph_.AddUnknownOffset(entry->second, pointer);
  }
  return entry->second;
}

Value ConstraintCollector::AddressOf(Value& operand) {
  Value out;
  out.value = Address(operand);
  out.type = operand.type;
  if (operand.isFunction) {
    out.type.functionPointer = true;
  } else {
    // &a of an array is a pointer to the array: *&a and (&a)[i] decay again.
    if (operand.type.array) out.type.pointerToArray = true;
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
  out.value = memory_.Temporary();
  graph_.AddCopy(out.value, first);
  graph_.AddCopy(out.value, second);
  return out;
}

Value ConstraintCollector::UnknownOffset(Value& pointer) {
  const NodeId node = RValue(pointer);
  Value out;
  out.type = pointer.type;
  if (out.type.array) {
    out.type.array = false;
    ++out.type.pointers;
  }
  if (node == kNoNode) return out;
  if (IsByteView(out.type)) {
    out.value = BytesAround(node);
  } else {
    out.value = memory_.Temporary();
    graph_.AddUnknownOffset(out.value, node);
  }
  return out;
}

NodeId ConstraintCollector::BytesAround(NodeId pointer) {
  // Bytes of anything, stepped by an unknown amount: from a field they may
  // reach the object around it, and every cell of that object.
  const NodeId objects = memory_.Temporary();
  graph_.AddUnknownOffset(objects, pointer);
  const NodeId cells = memory_.Temporary();
  graph_.AddWholeObjects(cells, objects);
  return cells;
}

void ConstraintCollector::CannotFollow(const std::string& what) {
  facts_.warnings.push_back({file_, line_, what});
}

Value ConstraintCollector::Resolve(const std::string& name) {
  Value out;
  if (name.empty() || name == "NULL" || name == "nullptr" || name == "true" || name == "false")
    return out;
  if (name == "this") {
    if (function_.nodes != nullptr && !function_.className.empty()) {
      out.value = memory_.Self(*function_.nodes);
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
    const TypeInfo field = memory_.FieldType(function_.className, name);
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
      out.node = memory_.Global(member, member, global->type);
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
    out.node = memory_.Global(key, name, global->type);
    out.type = global->type;
    return out;
  }
  // A qualified name the walk did not see declared: try its last component.
  if (name.find("::") != std::string::npos) {
    const std::string last = LastComponent(name);
    if (last != name) return Resolve(last);
  }
  // A function of the C library used as a value (`hooks.allocate = malloc`):
  // its prototype is in a header the analysis did not read.
  if (const LibrarySummary* library = LibrarySummaryOf(name);
      library != nullptr && library->parameters >= 0) {
    out.isFunction = true;
    out.functionKey = decls_.Resolve(unit_, name);
    return out;
  }
  // Declared in a header the analysis did not read: one global per name,
  // shared by every unit that uses it.
  out.place = Value::Place::Object;
  out.node = memory_.Global(name, name, TypeInfo());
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
      if (tree.Text(node) == "string") return FromNode(memory_.AddressOfObject(StringObject()));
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
      if (tree.Child(node, Tag::BlockContent) != kNoIndex) return StatementExpression(tree, node);
      // An initialiser list outside a declaration: read for its effects.
      for (NodeIndex child = tree.FirstChild(node); child != kNoIndex; child = tree.Next(child))
        if (tree.TagAt(child) == Tag::Expr) Expression(tree, child);
      return Value();
    }
    case Tag::Macro:
      return VariadicMacro(tree, node);
    case Tag::Other:
      // An element of an expression the walks do not know: say so, as its
      // flows are lost.
      CannotFollow("expression form not followed: '" + Shortened(tree.SourceText(node)) + "'");
      return Value();
    default:
      return Value();
  }
}

NodeId ConstraintCollector::VaArg(NodeId list) {
  // The function's own variadic arguments, and those of whichever function
  // started the list it was handed (a va_list passed on).
  const NodeId own = memory_.Varargs(*function_.nodes);
  if (list == kNoNode) return own;
  const NodeId value = memory_.Temporary();
  graph_.AddCopy(value, own);
  graph_.AddLoad(value, list);
  return value;
}

Value ConstraintCollector::VariadicMacro(const MarkupTree& tree, NodeIndex macro) {
  const NodeIndex name = tree.Child(macro, Tag::Name);
  const std::string spelled = name != kNoIndex ? tree.Spelling(name) : std::string();
  if (function_.nodes == nullptr) return Value();
  // The macro's arguments are text; a list is named by a variable.
  std::vector<Value> lists;
  if (const NodeIndex list = tree.Child(macro, Tag::ArgumentList); list != kNoIndex)
    for (NodeIndex child = tree.FirstChild(list); child != kNoIndex; child = tree.Next(child))
      if (tree.TagAt(child) == Tag::Argument)
        lists.push_back(Resolve(Trim(tree.SourceText(child))));
  return VariadicOperation(spelled, lists);
}

namespace {
/// `va_start` for `__builtin_va_start`: the name the compiler's built-in stands for.
std::string_view WithoutBuiltinPrefix(std::string_view spelled) {
  constexpr std::string_view prefix = "__builtin_";
  return spelled.substr(0, prefix.size()) == prefix ? spelled.substr(prefix.size()) : spelled;
}
}  // namespace

bool ConstraintCollector::IsVariadicOperation(const std::string& spelled) {
  const std::string_view name = WithoutBuiltinPrefix(spelled);
  return name == "va_arg" || name == "va_start" || name == "va_copy";
}

Value ConstraintCollector::VariadicOperation(const std::string& spelled,
                                             std::vector<Value>& lists) {
  const std::string_view name = WithoutBuiltinPrefix(spelled);
  if (name == "va_arg") return FromNode(VaArg(lists.empty() ? kNoNode : RValue(lists[0])));
  if (name == "va_start" && !lists.empty()) {
    // The list points to the function's variadic arguments.
    Store(lists[0], memory_.AddressOfObject(memory_.Varargs(*function_.nodes)));
  } else if (name == "va_copy" && lists.size() >= 2) {
    Store(lists[0], RValue(lists[1]));
  }
  return Value();
}

void ConstraintCollector::DeclareMacroLocal(const MarkupTree& tree, NodeIndex macro) {
  if (function_.nodes == nullptr || scopes_.empty()) return;
  const NodeIndex list = tree.Child(macro, Tag::ArgumentList);
  const NodeIndex first = list != kNoIndex ? tree.Child(list, Tag::Argument) : kNoIndex;
  if (first == kNoIndex) return;
  const std::string name = Trim(tree.SourceText(first));
  if (!IsIdentifier(name)) return;
  for (const auto& scope : scopes_)
    if (scope.count(name) != 0) return;
  const std::string key = LookupKey(name);
  if (decls_.Global(key) != nullptr || decls_.Function(key) != nullptr) return;
  Symbol symbol;
  symbol.node = AddVariable(LocalName(name), symbol.type, line_);
  scopes_.back()[name] = symbol;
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
      while (member != kNoIndex &&
             (tree.TagAt(member) == Tag::Text || tree.TagAt(member) == Tag::Comment))
        member = tree.Next(member);
      if (member == kNoIndex || tree.TagAt(member) != Tag::Name) continue;
      value = Member(value, LastComponent(QualifiedSpelling(tree, member)), op == "->");
      child = member;
    } else if (tag == Tag::Index) {
      settle();
      Value index;
      if (const NodeIndex expr = ExpressionReader::IndexExpression(tree, child); expr != kNoIndex)
        index = Expression(tree, expr);
      value = Index(value, index, ExpressionReader::IsZeroIndex(tree, child));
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
  if (out.value == kNoNode && operand.type.NarrowInteger()) {
    // An integer computed at run time holds no address, but made a pointer
    // again it is no constant either (see below).
    if (operand.place != Value::Place::None || operand.value != kNoNode)
      out.value = memory_.Temporary();
  } else if (out.value == kNoNode && operand.place != Value::Place::None) {
    out.value = Address(operand);
  }
  if (IsIntegerToPointer(operand, type)) {
    // An address made from an integer: anything the program let out of its
    // sight, besides what the integer itself carries.
    const NodeId world = memory_.World();
    if (world != kNoNode) {
      const NodeId value = memory_.Temporary();
      if (out.value != kNoNode) graph_.AddCopy(value, out.value);
      graph_.AddCopy(value, world);
      out.value = value;
    }
  }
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

bool ConstraintCollector::StringLiterals(const MarkupTree& tree, NodeIndex argument,
                                         std::string& text) {
  const NodeIndex expr = tree.Child(argument, Tag::Expr);
  if (expr == kNoIndex) return false;
  bool any = false;
  for (NodeIndex child = tree.FirstChild(expr); child != kNoIndex; child = tree.Next(child)) {
    if (IsFiller(tree, child)) continue;
    if (tree.TagAt(child) != Tag::Literal || tree.Text(child) != "string") return false;
    // "..." with a prefix (L, u8) or none, one literal or several side by
    // side: what stands between each pair of quotes.
    bool inside = false;
    const std::string written = tree.SourceText(child);
    for (std::size_t i = 0; i < written.size(); ++i) {
      if (written[i] == '"') {
        inside = !inside;
      } else if (inside) {
        text += written[i];
        if (written[i] == '\\' && i + 1 < written.size()) text += written[++i];
      }
    }
    any = true;
  }
  return any;
}

std::vector<ArgumentValue> ConstraintCollector::Arguments(const MarkupTree& tree, NodeIndex list) {
  std::vector<ArgumentValue> out;
  if (list == kNoIndex) return out;
  for (NodeIndex child = tree.FirstChild(list); child != kNoIndex; child = tree.Next(child)) {
    if (tree.TagAt(child) != Tag::Argument) continue;
    Value value = Expression(tree, child);
    ArgumentValue argument;
    argument.value = RValue(value);
    const bool record = memory_.IsRecordValue(value.type);
    argument.recordValue = record;
    if (cplusplus_ || record) argument.address = Address(value);
    if (record && argument.address == kNoNode && argument.value != kNoNode)
      argument.address = memory_.AddressOfObject(argument.value);
    if (!value.type.base.empty() && memory_.RecordOf(value.type) != nullptr &&
        (record || value.type.pointers == 1 || (value.type.array && value.type.pointers == 0)))
      argument.record = value.type.base;
    argument.type = value.type;
    out.push_back(std::move(argument));
  }
  return out;
}

bool ConstraintCollector::Assertion(const MarkupTree& tree, const std::string& callee,
                                    NodeIndex list, int line) {
  AliasAssertion assertion;
  const std::string expectedFailure = "EXPECTEDFAIL_";
  const bool expected = callee.compare(0, expectedFailure.size(), expectedFailure) == 0;
  const std::string kind = expected ? callee.substr(expectedFailure.size()) : callee;
  assertion.expectedFailure = expected;
  if (kind == "MAYALIAS")
    assertion.kind = AliasAssertion::Kind::May;
  else if (kind == "NOALIAS")
    assertion.kind = AliasAssertion::Kind::No;
  else if (kind == "MUSTALIAS" && !expected)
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
  site.resultValue = memory_.Temporary();
  if (cplusplus_) site.resultAddress = memory_.Temporary();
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
  Callee callee = ClassifyCallee(tree, call, list, line);
  Value out;
  switch (callee.kind) {
    case Callee::Kind::Site:
      out = BuildCallSite(tree, std::move(callee.site), list);
      break;
    case Callee::Kind::Unresolved:
      Arguments(tree, list);
      break;
    case Callee::Kind::NoReceiver:
      line_ = savedLine;
      Arguments(tree, list);
      break;
    case Callee::Kind::Done:
      out = std::move(callee.value);
      break;
  }
  line_ = savedLine;
  return out;
}

ConstraintCollector::Callee ConstraintCollector::ClassifyCallee(const MarkupTree& tree,
                                                                NodeIndex call, NodeIndex list,
                                                                int line) {
  const NodeIndex first = tree.FirstChild(call);
  // `f (a)`, `f /* why */ (a)`: blanks and comments between the name and its list change
  // nothing.
  NodeIndex afterName = first != kNoIndex ? tree.Next(first) : kNoIndex;
  while (afterName != kNoIndex && afterName != list && IsFiller(tree, afterName))
    afterName = tree.Next(afterName);
  if (first != kNoIndex && tree.TagAt(first) == Tag::Name && afterName == list)
    return NamedCallee(tree, first, list, line);
  // (*fp)(..), f()(..), tbl[i](..): the callee is an expression.
  ExpressionReader reader(*this, tree, line_);
  std::vector<ExpressionReader::Token> tokens;
  for (ExpressionReader::Token& token : ExpressionReader::Tokens(tree, call))
    if (token.node != list || list == kNoIndex) tokens.push_back(std::move(token));
  Value callee = reader.Parse(std::move(tokens));
  if (!callee.isFunction) return PointerCallee(callee);
  Callee out;
  out.kind = Callee::Kind::Site;
  out.site.kind = CallSite::Kind::Direct;
  out.site.callee = callee.functionKey;
  return out;
}

ConstraintCollector::Callee ConstraintCollector::NamedCallee(const MarkupTree& tree, NodeIndex name,
                                                             NodeIndex list, int line) {
  const bool compound = tree.Child(name, Tag::Name) != kNoIndex;
  // The last member of a compound name: obj.m(..), p->cb(..).
  NodeIndex lastOperator = kNoIndex;
  for (NodeIndex child = tree.FirstChild(name); child != kNoIndex; child = tree.Next(child))
    if (tree.TagAt(child) == Tag::Operator) {
      const std::string op = tree.Spelling(child);
      if (op == "." || op == "->") lastOperator = child;
    }
  const bool indexed = tree.Child(name, Tag::Index) != kNoIndex;
  Value callee;
  if (indexed && lastOperator == kNoIndex) {
    // tbl[i](..): the callee is whatever the element holds.
    callee = Name(tree, name);
  } else if (!compound || lastOperator == kNoIndex) {
    Callee plain = PlainCallee(tree, name, list, line, callee);
    if (plain.kind != Callee::Kind::Unresolved) return plain;
  } else if (cplusplus_) {
    Callee method = MethodCallee(tree, name, lastOperator);
    if (method.kind != Callee::Kind::Unresolved) return method;
  }
  if (!callee.isFunction && callee.place == Value::Place::None && callee.value == kNoNode)
    callee = Name(tree, name);
  return PointerCallee(callee);
}

ConstraintCollector::Callee ConstraintCollector::PlainCallee(const MarkupTree& tree, NodeIndex name,
                                                             NodeIndex list, int line,
                                                             Value& callee) {
  Callee out;
  CallSite& site = out.site;
  const std::string spelled = QualifiedSpelling(tree, name);
  if (Assertion(tree, spelled, list, line)) {
    out.kind = Callee::Kind::Done;
    return out;
  }
  // va_arg, va_start and va_copy as the preprocessor leaves them: calls of the
  // compiler's built-ins. va_arg's second argument is a type, not a value.
  if (IsVariadicOperation(spelled) && function_.nodes != nullptr) {
    out.kind = Callee::Kind::Done;
    const bool arg = spelled == "va_arg" || spelled == "__builtin_va_arg";
    std::vector<Value> arguments;
    for (NodeIndex child = list != kNoIndex ? tree.FirstChild(list) : kNoIndex;
         child != kNoIndex && !(arg && !arguments.empty()); child = tree.Next(child))
      if (tree.TagAt(child) == Tag::Argument) arguments.push_back(Expression(tree, child));
    out.value = VariadicOperation(spelled, arguments);
    return out;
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
      site.self = memory_.Self(*function_.nodes);
    out.kind = Callee::Kind::Site;
    return out;
  }
  if (callee.place == Value::Place::Object && callee.type.base.empty() &&
      !callee.type.MayHoldPointer() && decls_.Global(decls_.Resolve(unit_, spelled)) == nullptr) {
    // Neither declared nor local: an external function.
    bool local = false;
    for (const auto& scope : scopes_) local = local || scope.count(spelled) != 0;
    if (!local) {
      site.kind = CallSite::Kind::Direct;
      site.callee = decls_.Resolve(unit_, spelled);
      out.kind = Callee::Kind::Site;
    }
  }
  return out;
}

ConstraintCollector::Callee ConstraintCollector::MethodCallee(const MarkupTree& tree,
                                                              NodeIndex name,
                                                              NodeIndex lastOperator) {
  // obj.m(..) or p->m(..) where m is a method of some class.
  Callee out;
  NodeIndex member = tree.Next(lastOperator);
  while (member != kNoIndex &&
         (tree.TagAt(member) == Tag::Text || tree.TagAt(member) == Tag::Comment))
    member = tree.Next(member);
  const std::string method =
      member != kNoIndex ? LastComponent(QualifiedSpelling(tree, member)) : std::string();
  if (method.empty() || !IsMethodName(method)) return out;
  // The receiver: the name without its last member.
  Value receiver = CompoundName(tree, name, lastOperator);
  const bool arrow = tree.Spelling(lastOperator) == "->";
  CallSite& site = out.site;
  site.kind = CallSite::Kind::Method;
  site.callee = method;
  site.pointer = arrow ? RValue(receiver) : Address(receiver);
  site.receiverType = receiver.type.base;
  out.kind = site.pointer != kNoNode ? Callee::Kind::Site : Callee::Kind::NoReceiver;
  return out;
}

ConstraintCollector::Callee ConstraintCollector::PointerCallee(Value& callee) {
  Callee out;
  const NodeId pointer = callee.derefOperand != kNoNode ? callee.derefOperand : RValue(callee);
  out.site.kind = CallSite::Kind::Indirect;
  out.site.pointer = pointer;
  out.kind = pointer != kNoNode ? Callee::Kind::Site : Callee::Kind::Unresolved;
  return out;
}

Value ConstraintCollector::BuildCallSite(const MarkupTree& tree, CallSite site, NodeIndex list) {
  site.arguments = Arguments(tree, list);
  if (list != kNoIndex) {
    std::size_t position = 0;
    for (NodeIndex child = tree.FirstChild(list); child != kNoIndex; child = tree.Next(child)) {
      if (tree.TagAt(child) != Tag::Argument) continue;
      if (std::string text; StringLiterals(tree, child, text))
        site.literals.emplace(position, std::move(text));
      ++position;
    }
  }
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
  return RecordCall(std::move(site), resultType, returnsReference);
}

Value ConstraintCollector::StatementExpression(const MarkupTree& tree, NodeIndex block) {
  const int savedLine = line_;
  scopes_.emplace_back();
  statementValue_ = Value();
  VisitStatements(tree, tree.Child(block, Tag::BlockContent));
  Value out = statementValue_;
  RValue(out);  // while the statement's own scope still holds its names
  scopes_.pop_back();
  line_ = savedLine;
  return out;
}

Value ConstraintCollector::CompoundLiteral(const MarkupTree& tree, NodeIndex typeNode,
                                           NodeIndex list) {
  // One object per literal, as for a variable declared there.
  const TypeInfo type = ReadType(tree, typeNode, nullptr, decls_.typedefs);
  Value target;
  target.place = Value::Place::Object;
  target.node = AddVariable("compound@" + file_ + ":" + std::to_string(line_), type, line_);
  target.type = type;
  InitializeAggregate(tree, list, target, type);
  return target;
}

Value ConstraintCollector::NewExpression(const MarkupTree& tree, NodeIndex type,
                                         NodeIndex arguments, int line) {
  TypeInfo allocated;
  if (type != kNoIndex) allocated = ReadType(tree, type, nullptr, decls_.typedefs);
  const NodeId heap = memory_.AddObject(ObjectKind::Heap,
                                        "heap@" + file_ + ":" + std::to_string(line), file_, line);
  const TypeInfo element = allocated;
  graph_.SetType(heap, memory_.GraphType(element));
  if (element.pointers == 0 && memory_.RecordOf(element) != nullptr)
    facts_.objectClass[heap] = element.base;
  Value out;
  out.value = memory_.AddressOfObject(heap);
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

}  // namespace VantorAnalysis
