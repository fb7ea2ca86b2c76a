// ConstraintCollector.cpp - the second walk: markup to inclusion constraints.
//
// The walk over declarations and statements; the expressions they hold are
// in ConstraintExpressions.cpp, the nodes they make in MemoryModel.cpp.
#include "wholeprogram/ConstraintCollector.hpp"

#include <utility>

#include "wholeprogram/DeclarationReader.hpp"
#include "wholeprogram/ExpressionReader.hpp"

namespace VantorAnalysis {

ConstraintCollector::ConstraintCollector(const ProgramDeclarations& declarations,
                                         MemoryModel& memory, ConstraintGraph& graph,
                                         ProgramFacts& facts)
    : decls_(declarations), memory_(memory), graph_(graph), facts_(facts) {
  // Indexed by the last component alone, so methods of different classes that share a name share
  // one entry: emplace keeps the first and ignores the rest. That is enough for IsMethodName,
  // which only asks whether the name is present.
  for (const auto& [key, function] : decls_.functions)
    if (!function.className.empty()) methodNames_.emplace(LastComponent(function.name), &function);
}

// Units are numbered from 0 in the order they begin: started_ keeps the first call from advancing
// unit_, so the second unit gets unit_ 1 and facts_.units becomes 2. The number is passed to
// decls_.Resolve and compared with the owners in sharedConstructs, so units have to arrive here in
// the order the declarations counted them.
void ConstraintCollector::UnitBegins(const std::string& filename, const std::string& language) {
  if (started_) ++unit_;
  started_ = true;
  unitFile_ = filename;
  file_ = filename;
  cplusplus_ = language == "C++";
  unitString_ = kNoNode;
  facts_.units = unit_ + 1;
}

// Nothing to close: UnitBegins resets the per-unit state, and Construct resets the function
// context and the scopes for each construct.
void ConstraintCollector::UnitEnds() {}

void ConstraintCollector::Construct(const MarkupTree& tree) {
  // A header's construct an earlier unit held identically was translated there.
  const std::string shared = SharedConstructKey(tree, unitFile_);
  // An empty key means the construct is not shared and is translated. Otherwise only the owning
  // unit goes on: with owner 0, unit 0 translates the construct and unit 2 returns here, before
  // any node or constraint is made.
  if (!shared.empty()) {
    const auto owner = decls_.sharedConstructs.find(shared);
    if (owner != decls_.sharedConstructs.end() && owner->second != unit_) return;
  }
  // Each construct starts outside any function and with no local scopes, so names in a global's
  // initialiser cannot pick up locals of the construct before it.
  function_ = FunctionContext();
  scopes_.clear();
  // Set before the walk because AddVariable and AddPointer attach file_ to what they make. A tree
  // without a file of its own counts as part of the unit's main file.
  file_ = tree.File().empty() ? unitFile_ : tree.File();
  VisitTopLevel(tree, 0, std::string());
}

// ---------------------------------------------------------------------------
// Names and scopes

NodeId ConstraintCollector::AddVariable(const std::string& name, const TypeInfo& type, int line) {
  return memory_.AddVariable(name, type, file_, line);
}

// Prefixes a local with its function's reported name, so `p` in `f` becomes `f:p` and stays apart
// from `p` in `g`. Outside a function the name is returned unchanged.
std::string ConstraintCollector::LocalName(const std::string& name) const {
  if (function_.nodes == nullptr) return name;
  return function_.reportName + ":" + name;
}

// Enters a variable in the list of reported pointers if its type can hold one. The owning function
// is noted before that test, so locals that are not pointers get an owner too. The second half of
// the test lets arrays of pointers through even when MayHoldPointer says no.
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

// Tries the name in the current namespace, then in each enclosing one, and takes the first key
// that a global or a function is declared under. Inside `a::b`, `f` is tried as `a::b::f`, `a::f`
// and `f`. If none is declared, the key of the name as written is returned, so a caller must still
// check that the key names something.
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
// Declarations and statements

void ConstraintCollector::VisitTopLevel(const MarkupTree& tree, NodeIndex node,
                                        const std::string& className) {
  // Recurses through the containers of file scope until it reaches functions and global
  // declarations. `className` is the innermost record around the node and is passed down unchanged
  // through namespaces, templates and blocks.
  const Tag tag = tree.TagAt(node);
  line_ = tree.At(node).line;
  if (IsFunctionTag(tag)) {
    VisitFunction(tree, node, className);
    return;
  }
  // Only the code inside a record matters here: member functions, nested records and templates are
  // followed, while data members are passed over. Members are looked for inside the access regions
  // of the block, not directly beneath it. A nested record passes on its own name, not that of the
  // record around it.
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
      // Must stay alive across the loop: names met inside are qualified with the namespaces that
      // namespaces_ holds at that moment.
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

// Translates one function definition: finds its key, binds the parameters to their nodes, visits
// initialisers and body under a fresh context, then files a FunctionBody with the ranges of nodes,
// constraints and calls made meanwhile. A function without a block is only declared and adds
// nothing.
void ConstraintCollector::VisitFunction(const MarkupTree& tree, NodeIndex node,
                                        const std::string& className) {
  const NodeIndex block = tree.Child(node, Tag::Block);
  if (block == kNoIndex) return;
  const FunctionDeclaration head = ReadFunctionHead(tree, node, className, decls_.typedefs);
  if (head.name.empty()) return;
  std::string key = head.name;
  // PlaceFunction works on a copy, which supplies the qualified name and the class; the parameters
  // below are still read from `head`.
  FunctionDeclaration named = head;
  namespaces_.PlaceFunction(named, className, decls_.namespaces);
  // A free function's key goes through Resolve, which takes the unit into account. A method's
  // placed name already includes its class and is the key as it stands.
  if (named.className.empty())
    key = decls_.Resolve(unit_, named.name);
  else
    key = named.name;
  FunctionBody body;
  body.key = key;
  // The start marks are taken before memory_.Function, so any nodes that call adds fall inside
  // this body's range. The ranges are half open: if 40 nodes exist now and 55 at the end, the body
  // covers nodes 40 to 54.
  body.nodesBegin = static_cast<NodeId>(graph_.NodeCount());
  body.constraintsBegin = graph_.Constraints().size();
  body.callsBegin = facts_.calls.size();
  FunctionNodes& nodes = memory_.Function(key);
  // Has to follow memory_.Function(key), which is relied on to have registered the key. For a
  // missing key, operator[] would insert index 0 and silently select the first function.
  const std::size_t index = facts_.functionIndex[key];
  function_ = FunctionContext();
  function_.nodes = &facts_.functions[index];
  function_.declaration = decls_.Function(key);
  function_.reportName = nodes.name;
  function_.className = named.className;
  scopes_.clear();
  // One scope serves both the parameters and the outermost locals, because the body's block is
  // handed straight to VisitStatements and opens no scope of its own.
  scopes_.emplace_back();
  for (std::size_t i = 0; i < head.parameterNames.size(); ++i) {
    // Unnamed parameters still take their position and type, so later ones keep the index that
    // call arguments are matched by: in `f(int, char *p)`, `p` is parameter 1. Only the symbol and
    // the pointer entry need a name.
    const NodeId parameter = memory_.Parameter(facts_.functions[index], i);
    graph_.SetType(parameter, memory_.GraphType(head.parameterTypes[i]));
    if (head.parameterNames[i].empty()) continue;
    Symbol symbol;
    symbol.node = parameter;
    symbol.type = head.parameterTypes[i];
    scopes_.back()[head.parameterNames[i]] = symbol;
    AddPointer(parameter, LocalName(head.parameterNames[i]), symbol.type, head.line);
    // Only a record held by value has a class known from its declaration; a pointer or a reference
    // may designate some other object.
    if (memory_.RecordOf(symbol.type) != nullptr && symbol.type.pointers == 0 &&
        !symbol.type.reference)
      facts_.objectClass[parameter] = symbol.type.base;
  }
  if (const NodeIndex inits = tree.Child(node, Tag::MemberInitList); inits != kNoIndex)
    MemberInitializers(tree, inits);
  VisitStatements(tree, block);
  scopes_.clear();
  function_ = FunctionContext();
  body.nodesEnd = static_cast<NodeId>(graph_.NodeCount());
  body.constraintsEnd = graph_.Constraints().size();
  body.callsEnd = facts_.calls.size();
  facts_.bodies.push_back(std::move(body));
}

// Translates a constructor's initialiser list, where each entry is marked up as a call. The
// entry's name decides its meaning: a known record is a base class, and otherwise it is a member
// that is constructed, copied, bound or stored to, according to its type.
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
      site.self = memory_.Self(*function_.nodes);
      site.arguments = Arguments(tree, arguments);
      // The arguments have already been read, so calls and assignments inside them are translated
      // even when the base declares no constructor and no site is recorded.
      if (decls_.Function(site.callee) != nullptr) RecordCall(std::move(site), TypeInfo(), false);
      continue;
    }
    Value target = Resolve(member);
    const std::string constructor = target.type.base + "::" + target.type.base;
    if (memory_.IsRecordValue(target.type) && decls_.Function(constructor) != nullptr) {
      // A member object built by its own constructor.
      CallSite site;
      site.kind = CallSite::Kind::Direct;
      site.callee = constructor;
      site.self = Address(target);
      site.arguments = Arguments(tree, arguments);
      RecordCall(std::move(site), TypeInfo(), false);
      continue;
    }
    if (memory_.IsRecordValue(target.type)) {
      const NodeIndex argument =
          arguments != kNoIndex ? tree.Child(arguments, Tag::Argument) : kNoIndex;
      if (argument != kNoIndex) {
        Value source = Expression(tree, argument);
        Assign(target, source);
      }
      continue;
    }
    std::vector<ArgumentValue> values = Arguments(tree, arguments);
    // Goes through `this` to reach the field itself and stores the argument's address there, where
    // an ordinary member below receives the argument's value.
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

// Visits the children of a statement or block in order. Tags not listed are descended into without
// a new scope, which is how the conditions and branches of if, while and the like are reached.
void ConstraintCollector::VisitStatements(const MarkupTree& tree, NodeIndex node) {
  for (NodeIndex child = tree.FirstChild(node); child != kNoIndex; child = tree.Next(child)) {
    const Tag tag = tree.TagAt(child);
    // Nodes without a line keep the previous one, so what they declare is still reported near the
    // right place.
    if (tree.At(child).line != 0) line_ = tree.At(child).line;
    if (tag != Tag::Text && tag != Tag::Comment && tag != Tag::Preprocessor)
      statementValue_ = Value();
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
      case Tag::Label:
      case Tag::Goto:
      case Tag::Using:
        break;
      case Tag::DeclStmt:
        DeclareLocals(tree, child);
        break;
      case Tag::Macro:
        DeclareMacroLocal(tree, child);
        break;
      case Tag::Decl: {
        // A declaration in a condition or a for-loop's init.
        const Declarator declarator = ReadDeclarator(tree, child, nullptr, decls_.typedefs);
        if (declarator.name.empty()) break;
        Symbol symbol;
        symbol.type = declarator.type;
        symbol.node = AddVariable(LocalName(declarator.name), declarator.type,
                                  declarator.line != 0 ? declarator.line : line_);
        // Entered before Initialize runs, since a variable is already in scope within its own
        // initialiser.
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
        statementValue_ = Expression(tree, child);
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
        // The loop needs its own scope so that a variable from its header ends with it and does
        // not hide an outer one of the same name afterwards.
        scopes_.emplace_back();
        VisitStatements(tree, child);
        scopes_.pop_back();
        break;
      case Tag::Control:
        // Only the header is handled by RangeFor. The loop body is a sibling of this node and is
        // visited next by the loop above, with the variable already in scope.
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

// The caller has checked that `control` has a Range child. The range expression is evaluated even
// when no usable declaration follows, so that calls inside it are not lost.
void ConstraintCollector::RangeFor(const MarkupTree& tree, NodeIndex control) {
  // for (T x : range): x takes each element of the range (of an array:
  // its one object's contents; of anything else nothing is known).
  const NodeIndex range = tree.Child(control, Tag::Range);
  const NodeIndex expr = tree.Child(range, Tag::Expr);
  Value element;
  if (expr != kNoIndex) {
    Value whole = Expression(tree, expr);
    Value none;
    element = Index(whole, none, true);
  }
  NodeIndex decl = kNoIndex;
  // The declaration may sit inside an Init node or directly under the control, so both places are
  // tried.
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
  // A reference holds the address of the element, any other variable a copy of its value. With
  // `int *&x` over an array of pointers, `x` points to the array's object; with `int *x` it points
  // to whatever the array holds.
  if (symbol.type.reference) {
    const NodeId address = Address(element);
    if (address != kNoNode) graph_.AddCopy(symbol.node, address);
  } else {
    Assign(target, element);
  }
}

// Every return statement feeds the function's one result node, so callers see the union of them
// all. The expression is evaluated before the context is checked, which keeps its calls even where
// no function is under way.
void ConstraintCollector::Return(const MarkupTree& tree, NodeIndex node) {
  const NodeIndex expr = tree.Child(node, Tag::Expr);
  if (expr == kNoIndex) return;
  Value value = Expression(tree, expr);
  if (function_.nodes == nullptr) return;
  const bool reference =
      function_.declaration != nullptr && function_.declaration->returnType.reference;
  if (function_.declaration != nullptr &&
      memory_.IsRecordValue(function_.declaration->returnType)) {
    // A record is copied field by field, which needs an address on both sides. If the expression
    // has no location but does have a value node, that node is treated as the object to copy from.
    // The ordinary copy below still follows.
    NodeId from = Address(value);
    if (from == kNoNode && value.value != kNoNode) from = memory_.AddressOfObject(value.value);
    memory_.CopyRecord(memory_.AddressOfObject(function_.nodes->result), from,
                       function_.declaration->returnType.base);
  }
  // A function returning `int` or `char` hands back no address: its
  // callers (comparators, hash functions, status codes) share no objects
  // through it, whatever the expression was made of.
  if (function_.declaration != nullptr && function_.declaration->returnType.NarrowInteger()) return;
  // For `T &f() { return x; }` the result receives the address of `x`; for `T f()` it receives
  // what `x` holds.
  const NodeId result = reference ? Address(value) : RValue(value);
  if (result != kNoNode) graph_.AddCopy(function_.nodes->result, result);
}

// Gives each declared name a node, enters it in the innermost scope and then translates its
// initialiser. It needs at least one open scope, which VisitFunction provides.
void ConstraintCollector::DeclareLocals(const MarkupTree& tree, NodeIndex statement) {
  for (const Declarator& declarator : ReadDeclarators(tree, statement, decls_.typedefs)) {
    if (declarator.name.empty()) continue;
    if (declarator.isExtern || declarator.isStatic) {
      // A block-scope static or extern is one object for the whole run.
      Symbol symbol;
      symbol.type = declarator.type;
      // An extern is resolved like a file-scope name, so it shares the object of the global it
      // refers to. A static is keyed by unit and by function, so `static char *buf` in `f` and in
      // `g` are two objects.
      const std::string key =
          declarator.isExtern ? decls_.Resolve(unit_, declarator.name)
                              : ProgramDeclarations::KeyInUnit(unit_, LocalName(declarator.name));
      symbol.node = memory_.Global(
          key, declarator.isExtern ? declarator.name : LocalName(declarator.name), declarator.type);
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
    if (memory_.RecordOf(symbol.type) != nullptr && symbol.type.pointers == 0 &&
        !symbol.type.reference)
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

// Gets or makes the object for each file-scope variable and translates its initialiser. The key,
// not the name, identifies the object, so declarations that resolve to the same key share it.
// Construct has cleared the function context, so the initialiser belongs to no function.
void ConstraintCollector::DeclareGlobals(const MarkupTree& tree, NodeIndex statement) {
  for (const Declarator& declarator : ReadDeclarators(tree, statement, decls_.typedefs)) {
    if (declarator.name.empty()) continue;
    const std::string name = namespaces_.Qualify(declarator.qualifiedName);
    const std::string key = decls_.Resolve(unit_, name);
    Value target;
    target.place = Value::Place::Object;
    target.node = memory_.Global(key, name, declarator.type);
    target.type = declarator.type;
    Initialize(tree, declarator, target);
  }
}

// Chooses between four forms in a fixed order: a brace list without a constructor, constructor or
// direct arguments, `= { ... }`, and `= expression`. `target` must already designate the declared
// object.
void ConstraintCollector::Initialize(const MarkupTree& tree, const Declarator& declarator,
                                     Value& target) {
  const TypeInfo& type = declarator.type;
  const std::string constructor = type.base + "::" + type.base;
  // `S s{a}` is a constructor call if `S::S` is declared and an aggregate otherwise. Arrays are
  // excluded, since their braces list elements, not constructor arguments.
  const bool constructed =
      memory_.IsRecordValue(type) && !type.array && decls_.Function(constructor) != nullptr;
  if (declarator.braceList != kNoIndex && !constructed) {
    InitializeAggregate(tree, declarator.braceList, target, type);
    return;
  }
  // A brace list gets this far only if the type has a declared constructor, so its elements can be
  // read as call arguments.
  const NodeIndex arguments =
      declarator.argumentList != kNoIndex ? declarator.argumentList : declarator.braceList;
  if (arguments != kNoIndex) {
    if (constructed) {
      CallSite site;
      site.kind = CallSite::Kind::Direct;
      site.callee = constructor;
      site.self = memory_.AddressOfObject(target.node);
      site.arguments = Arguments(tree, arguments);
      RecordCall(std::move(site), TypeInfo(), false);
      return;
    }
    if (memory_.IsRecordValue(type)) {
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
    if (type.reference) {
      // Prefers the argument's address. An argument without a location may still yield a value,
      // which is used instead; if it has neither, no constraint is added.
      const NodeId bound =
          values.front().address != kNoNode ? values.front().address : values.front().value;
      if (bound != kNoNode) graph_.AddCopy(target.node, bound);
    } else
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
    // (A value that yields nothing, such as a literal, binds nothing.)
    const NodeId address = Address(value);
    const NodeId bound = address != kNoNode ? address : RValue(value);
    if (bound != kNoNode) graph_.AddCopy(target.node, bound);
    return;
  }
  Assign(target, value);
}

// Assigns each element of a brace list to its slot and recurses for nested lists. For `S a[2] =
// {{p, q}, {r, s}}` the outer call has no record, so both rows use the same slot of type `S`; each
// inner call then starts again at the first field, putting `p` and `r` in one field and `q` and
// `s` in the next.
void ConstraintCollector::InitializeAggregate(const MarkupTree& tree, NodeIndex block,
                                              Value& target, const TypeInfo& type) {
  // Elements of an array all go to its one object; those of a record to
  // its fields in order, or to the field a designator names.
  const RecordDeclaration* record =
      type.array || type.pointers > 0 ? nullptr : memory_.RecordOf(type);
  // Peels one dimension per level. `T m[2][3]` starts with innerDimensions 1: the first level
  // lowers it to 0 and the type stays an array, and the nested list then clears `array` and
  // reaches `T` itself.
  TypeInfo elementType = type;
  if (type.innerDimensions > 0)
    --elementType.innerDimensions;  // the rows of a matrix are the same object
  else
    elementType.array = false;
  std::size_t position = 0;
  for (NodeIndex element = tree.FirstChild(block); element != kNoIndex;
       element = tree.Next(element)) {
    if (tree.TagAt(element) != Tag::Expr) continue;
    // Each element starts again from the whole target, so a designator in one element does not
    // affect where the next begins; only `position` carries over.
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
          // Read before `slot` is replaced, because the lookup needs the type of the enclosing
          // record.
          TypeInfo fieldType = memory_.FieldType(slot.type.base, field);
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
      // An undesignated element of a union goes to its first member. In a record, an element past
      // the last field finds no field and keeps the whole target as its slot.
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
      // Only a block that is the whole value counts as a nested list; if anything follows it, the
      // element is parsed as an expression.
      nested = tree.TagAt(child) == Tag::Block && tree.Next(child) == kNoIndex ? child : kNoIndex;
      break;
    }
    if (nested != kNoIndex) {
      InitializeAggregate(tree, nested, slot, slot.type);
      continue;
    }
    // Parsing starts at valueStart, so the designators already used to choose the slot are not
    // read again as part of the expression.
    ExpressionReader reader(*this, tree, line_);
    Value value = reader.Parse(ExpressionReader::Tokens(tree, element, valueStart));
    Assign(slot, value);
  }
}

}  // namespace VantorAnalysis
