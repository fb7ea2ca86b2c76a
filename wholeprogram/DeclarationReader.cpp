// DeclarationReader.cpp - the first walk of the whole-program analysis.
#include "wholeprogram/DeclarationReader.hpp"

#include <cstdint>
#include <utility>

namespace VantorAnalysis {

// The line number and hash are plain digits and the file name comes last, so colons inside a path
// cannot blur the parts.
std::string SharedConstructKey(const MarkupTree& tree, const std::string& unitFile) {
  // The emptiness test must come first, as the code below reads node 0. Construct takes an empty
  // key to mean the construct is not shared.
  if (tree.Empty() || tree.File().empty() || tree.File() == unitFile) return std::string();
  // FNV-1a over the text: the same in every run, so keys compare across walks.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : tree.SourceText(0)) {
    // Where char is signed, a byte such as 0xE9 would widen to a negative number and flip the
    // upper 56 bits too; the cast keeps the hash the same on every platform.
    hash ^= static_cast<unsigned char>(c);
    // Unsigned overflow wraps modulo 2^64, which the hash relies on.
    hash *= 1099511628211ull;
  }
  return std::to_string(tree.At(0).line) + ":" + std::to_string(hash) + ":" + tree.File();
}

// Units are numbered from 0 in the order they begin; started_ keeps the first call from advancing
// the number.
void DeclarationReader::UnitBegins(const std::string& filename, const std::string&) {
  if (started_) ++unit_;
  started_ = true;
  unitFile_ = filename;
  file_ = filename;
}

void DeclarationReader::UnitEnds() {}

// Sets file_ and copyOf_ before Visit, because the Read methods depend on both: file_ for
// locations, copyOf_ through Repeat().
void DeclarationReader::Construct(const MarkupTree& tree) {
  file_ = tree.File().empty() ? unitFile_ : tree.File();
  copyOf_ = unit_;
  const std::string shared = SharedConstructKey(tree, unitFile_);
  // emplace leaves an existing entry alone, so the first unit to hold a key keeps it. If units 0
  // and 2 see the same header lines, unit 2 gets copyOf_ 0 and Repeat() is true; a second
  // inclusion within unit 0 gives 0 again and is read normally.
  if (!shared.empty()) copyOf_ = decls_.sharedConstructs.emplace(shared, unit_).first->second;
  Visit(tree, 0, std::string());
}

// With unit_ 2 and copyOf_ 0, the key of `f` in unit 2 is mapped to the static key of `f` for unit
// 0, so both units reach one entry.
void DeclarationReader::ShareStatic(const std::string& name) {
  decls_.sharedStatics[ProgramDeclarations::KeyInUnit(unit_, name)] =
      decls_.StaticKey(copyOf_, name);
}

// Dispatches on the tag and descends only into containers, passing className through unchanged so
// that a method inside a member template still reaches its class. Other tags are ignored.
void DeclarationReader::Visit(const MarkupTree& tree, NodeIndex node,
                              const std::string& className) {
  const Tag tag = tree.TagAt(node);
  if (IsRecordTag(tag)) {
    ReadRecord(tree, node, className);
    return;
  }
  if (IsFunctionTag(tag) || IsFunctionDeclTag(tag)) {
    ReadFunction(tree, node, className);
    return;
  }
  switch (tag) {
    case Tag::DeclStmt:
      ReadVariables(tree, node);
      return;
    case Tag::Typedef:
      ReadTypedef(tree, node);
      return;
    case Tag::Namespace: {
      // The scope has to live through the loop below, since names read there are qualified with
      // the path current at that moment.
      const NamespacePath::Scope scope(namespaces_, tree, node);
      if (scope.Named()) decls_.namespaces.insert(namespaces_.Current());
      for (NodeIndex child = tree.FirstChild(node); child != kNoIndex; child = tree.Next(child))
        Visit(tree, child, className);
      return;
    }
    case Tag::Extern:
    case Tag::Template:
    case Tag::Block:
    case Tag::BlockContent:
      for (NodeIndex child = tree.FirstChild(node); child != kNoIndex; child = tree.Next(child))
        Visit(tree, child, className);
      return;
    default:
      return;
  }
}

void DeclarationReader::ReadVariables(const MarkupTree& tree, NodeIndex statement) {
  for (const Declarator& declarator : ReadDeclarators(tree, statement, decls_.typedefs)) {
    // The record is read before the name is checked, so a definition that declares no variable is
    // still recorded.
    if (declarator.recordDefinition != kNoIndex)
      ReadRecord(tree, declarator.recordDefinition, std::string());
    if (declarator.name.empty()) continue;
    const std::string name = namespaces_.Qualify(declarator.qualifiedName);
    std::string key = name;
    // The earlier unit has already recorded this variable. Only a file-local one needs work, since
    // its key differs from unit to unit.
    if (Repeat()) {
      if (declarator.isStatic || namespaces_.InUnnamed()) ShareStatic(name);
      continue;
    }
    // Keying by unit keeps `static int n` in two units as two variables; members of unnamed
    // namespaces are treated alike.
    if (declarator.isStatic || namespaces_.InUnnamed()) {
      key = decls_.StaticKey(unit_, name);
      decls_.statics.insert(key);
    }
    GlobalDeclaration& global = decls_.globals[key];
    // An empty file marks an entry just created here, or one ReadRecord made for a static field,
    // where only the type is set.
    const bool first = global.file.empty();
    const bool defines = !declarator.isExtern;
    // The first definition wins over earlier extern declarations: `extern int x;` gives x its
    // first location, `int x;` replaces it, and later declarations change nothing.
    if (first || (defines && !global.defined)) {
      global.type = declarator.type;
      global.file = file_;
      global.line = declarator.line;
    }
    // Updated last, because the test above needs the old value.
    global.defined = global.defined || defines;
  }
}

void DeclarationReader::ReadTypedef(const MarkupTree& tree, NodeIndex node) {
  if (Repeat()) return;
  Declarator declarator = ReadDeclarator(tree, node, nullptr, decls_.typedefs);
  if (declarator.recordDefinition != kNoIndex) {
    // `typedef struct { .. } T;`: an anonymous record takes the typedef's name.
    const NodeIndex name = RecordName(tree, declarator.recordDefinition);
    ReadRecord(tree, declarator.recordDefinition, std::string());
    if (name == kNoIndex && !declarator.name.empty()) {
      // ReadRecord filed the anonymous record under the empty name. It is moved to the typedef's
      // name and the empty entry erased, or the next anonymous record would add its fields to this
      // one.
      decls_.records[declarator.name] = decls_.records[std::string()];
      decls_.records.erase(std::string());
      declarator.type.base = declarator.name;
    }
  }
  // `typedef struct S { .. } S;` would only map S to itself.
  if (declarator.name.empty() || declarator.name == declarator.type.base) return;
  declarator.type.array = false;
  decls_.typedefs[declarator.name] = declarator.type;
}

// A forward declaration creates the entry but leaves `defined` false; a later body fills in the
// same entry.
void DeclarationReader::ReadRecord(const MarkupTree& tree, NodeIndex record,
                                   const std::string& outerClass) {
  if (Repeat()) return;
  const NodeIndex nameNode = RecordName(tree, record);
  std::string name = nameNode != kNoIndex ? tree.Spelling(nameNode) : std::string();
  RecordDeclaration& out = decls_.records[name];
  out.isUnion = tree.TagAt(record) == Tag::Union;
  if (const NodeIndex supers = tree.Child(record, Tag::SuperList); supers != kNoIndex) {
    for (NodeIndex super = tree.FirstChild(supers); super != kNoIndex; super = tree.Next(super)) {
      if (tree.TagAt(super) != Tag::Super) continue;
      const NodeIndex base = tree.Child(super, Tag::Name);
      if (base != kNoIndex) out.bases.push_back(LastComponent(QualifiedSpelling(tree, base)));
    }
  }
  const NodeIndex block = tree.Child(record, Tag::Block);
  if (block == kNoIndex) return;
  out.defined = true;
  (void)outerClass;
  // Members sit in access regions (or, for some shapes, in the block itself).
  std::vector<NodeIndex> regions;
  for (NodeIndex child = tree.FirstChild(block); child != kNoIndex; child = tree.Next(child)) {
    const Tag tag = tree.TagAt(child);
    if (tag == Tag::Public || tag == Tag::Private || tag == Tag::Protected ||
        tag == Tag::BlockContent)
      regions.push_back(child);
  }
  if (regions.empty()) regions.push_back(block);
  for (NodeIndex region : regions) {
    for (NodeIndex member = tree.FirstChild(region); member != kNoIndex;
         member = tree.Next(member)) {
      const Tag tag = tree.TagAt(member);
      if (tag == Tag::DeclStmt) {
        for (const Declarator& field : ReadDeclarators(tree, member, decls_.typedefs)) {
          if (field.recordDefinition != kNoIndex) ReadRecord(tree, field.recordDefinition, name);
          if (field.name.empty()) continue;
          RecordDeclaration& record = decls_.records[name];  // ReadRecord may rehash
          // A static field is one object for the whole program, not part of each instance, so it
          // becomes a global such as `S::n`.
          if (field.isStatic) {
            decls_.globals[name + "::" + field.name].type = field.type;
            continue;
          }
          record.fields.push_back({field.name, field.type});
        }
      } else if (IsFunctionTag(tag) || IsFunctionDeclTag(tag)) {
        ReadFunction(tree, member, name);
      } else if (IsRecordTag(tag)) {
        ReadRecord(tree, member, name);
      } else if (tag == Tag::Template) {
        Visit(tree, member, name);
      }
    }
  }
}

void DeclarationReader::ReadFunction(const MarkupTree& tree, NodeIndex node,
                                     const std::string& className) {
  FunctionDeclaration head = ReadFunctionHead(tree, node, className, decls_.typedefs);
  if (head.name.empty()) return;
  // Must precede the tests below, which depend on the class and name settled here.
  namespaces_.PlaceFunction(head, className, decls_.namespaces);
  // Done before the Repeat() branch, so that functions of unnamed namespaces are shared like other
  // statics.
  if (namespaces_.InUnnamed() && head.className.empty()) head.isStatic = true;
  if (Repeat()) {
    // A static method is not local to its unit, so it needs no shared key.
    if (head.isStatic && head.className.empty()) ShareStatic(head.name);
    return;
  }
  head.file = file_;
  const Tag tag = tree.TagAt(node);
  bool isVirtual = false;
  if (const NodeIndex type = tree.Child(node, Tag::Type); type != kNoIndex) {
    Declarator storage;
    ReadType(tree, type, nullptr, decls_.typedefs, &storage);
    isVirtual = storage.isVirtual;
  }
  // `virtual` or `override` may also stand as a specifier directly under the function, outside its
  // type.
  for (NodeIndex child = tree.FirstChild(node); child != kNoIndex; child = tree.Next(child))
    if (tree.TagAt(child) == Tag::Specifier) {
      const std::string specifier = tree.Spelling(child);
      if (specifier == "override" || specifier == "virtual") isVirtual = true;
    }
  if (!head.className.empty()) {
    RecordDeclaration& record = decls_.records[head.className];
    const std::string method = LastComponent(head.name);
    if (tag != Tag::Constructor && tag != Tag::ConstructorDecl) record.methods.insert(method);
    // The mark is only ever added, so a definition outside the class, which does not repeat
    // `virtual`, leaves it in place.
    if (isVirtual) record.virtualMethods.insert(method);
  }
  std::string key = head.name;
  if (head.isStatic && head.className.empty()) {
    key = decls_.StaticKey(unit_, head.name);
    decls_.statics.insert(key);
  } else if (head.className.empty()) {
    // A definition after a static prototype in the same unit stays static.
    const std::string own = decls_.StaticKey(unit_, head.name);
    if (decls_.statics.count(own) != 0) {
      key = own;
      head.isStatic = true;
    }
  }
  auto found = decls_.functions.find(key);
  if (found == decls_.functions.end()) {
    decls_.functions.emplace(std::move(key), std::move(head));
    return;
  }
  FunctionDeclaration& known = found->second;
  // The first body replaces a bare prototype. Both flags are saved beforehand because the move
  // overwrites them, and what the prototype established must survive.
  if (head.hasBody && !known.hasBody) {
    const bool wasStatic = known.isStatic;
    const bool wasPrototyped = known.prototyped;
    known = std::move(head);
    known.isStatic = known.isStatic || wasStatic;
    known.prototyped = known.prototyped || wasPrototyped;
  } else {
    // A further prototype or a second body leaves the known entry as it is, apart from this flag.
    known.prototyped = known.prototyped || head.prototyped;
  }
}

}  // namespace VantorAnalysis
