// AstMarkerDeclarations.cpp - declarations: declarator groups, declarators with their
// type, name and initialiser, typedefs and usings; functions with their parameters,
// member initialisers and templates; classes, structs, unions, enums, namespaces and
// linkage specifications. Part of the Marker of AstMarkerImpl.hpp.
#include "frontend/AstMarkerImpl.hpp"

namespace VantorFrontend {
namespace detail {

// ----- declarations -----------------------------------------------------------------------

bool Marker::InMainFile(const clang::Decl* decl) const {
  // The name's location decides, moved to the place where an outermost macro is used. A
  // declaration whose name is built by a macro defined in a header therefore counts as written
  // here when the use stands in the main file.
  const clang::SourceLocation location = decl->getLocation();
  if (location.isInvalid()) return false;
  const clang::SourceLocation written = sources_.getExpansionLoc(location);
  // In preprocessed text the line markers give most declarations the name of another file.
  // isInMainFile follows those markers, whereas comparing file IDs asks which buffer holds the
  // bytes, so header declarations pasted into the main buffer are kept.
  if (preprocessed_) return sources_.getFileID(written) == sources_.getMainFileID();
  return sources_.isInMainFile(written);
}

// True for a struct, union, class or enum whose body is written inside another declaration's type,
// as in `struct S { int a; } s;`. Clang lists S as a declaration of its own just before s, and
// MarkDeclContext uses this test to join the two again. A plain mention such as `struct S *p;`
// fails the definition test.
bool Marker::IsEmbeddedTag(const clang::Decl* decl) {
  const auto* tag = dyn_cast<clang::TagDecl>(decl);
  return tag && tag->isEmbeddedInDeclarator() && tag->isThisDeclarationADefinition();
}

// These kinds can share one statement through commas. TypeAliasDecl is a sibling of TypedefDecl
// and not a subclass, so `using N = T;` fails here and reaches MarkUsing.
bool Marker::IsDeclaratorGroupMember(const clang::Decl* decl) {
  return isa<clang::VarDecl>(decl) || isa<clang::FieldDecl>(decl) || isa<clang::TypedefDecl>(decl);
}

// Marks the declarations written directly in one scope, in source order. It first filters them
// into a flat list, then walks that list by index, joining neighbours that belong to one
// statement. MarkRecord, MarkNamespace and MarkLinkage call it for their contents, which makes the
// walk recursive.
void Marker::MarkDeclContext(const clang::DeclContext* context) {
  std::vector<const clang::Decl*> decls;
  for (const clang::Decl* decl : context->decls()) {
    // Filtering comes before grouping because the loop below compares neighbours: an implicit
    // declaration left in the list could separate a tag from its declarator, or one declarator
    // from the next.
    if (decl->isImplicit() || !InMainFile(decl)) continue;
    // Access labels are left out here because MarkRecord reads them itself to lay out the access
    // regions.
    if (isa<clang::AccessSpecDecl>(decl)) continue;
    decls.push_back(decl);
  }
  for (std::size_t i = 0; i < decls.size();) {
    const clang::Decl* decl = decls[i];
    const clang::TagDecl* embedded = nullptr;
    std::size_t first = i;
    // The tag is held back when a declarator follows it, and first then points at that declarator.
    // With `struct S { int a; } s, t;` the list is S, s, t: i is 0, first is 1, and the group
    // becomes {s, t} with S as embedded. An embedded tag followed by something else, such as a
    // function returning it, falls through to MarkDecl.
    if (IsEmbeddedTag(decl) && i + 1 < decls.size() && IsDeclaratorGroupMember(decls[i + 1])) {
      embedded = dyn_cast<clang::TagDecl>(decl);
      first = i + 1;
    }
    if (first < decls.size() && IsDeclaratorGroupMember(decls[first]) && (embedded || first == i)) {
      std::size_t last = first + 1;
      // Declarators of one statement share the location of their first type word. For `int *p, *q;
      // int r;` p and q both begin at the first `int`, so last stops at 2, the group is {p, q},
      // and r starts a new round at i = 2. The kind is compared too, so a group never mixes
      // fields, variables and typedefs.
      while (last < decls.size() && decls[last]->getKind() == decls[first]->getKind() &&
             decls[last]->getBeginLoc() == decls[first]->getBeginLoc())
        ++last;
      std::vector<const clang::Decl*> group(decls.begin() + first, decls.begin() + last);
      MarkDeclaratorGroup(group, embedded);
      i = last;
      continue;
    }
    MarkDecl(decl);
    ++i;
  }
}

// Sends one declaration to the method for its kind. The templates have their own cases because
// clang wraps the function, class or alias in a template node, and MarkTemplate needs both the
// parameters and the wrapped declaration. A kind that matches no case adds no span.
void Marker::MarkDecl(const clang::Decl* decl) {
  if (const auto* function = dyn_cast<clang::FunctionDecl>(decl)) {
    // Constructors, destructors, conversions and other methods are FunctionDecls as well, so they
    // come this way and MarkFunction tells them apart. The empty begin means that the element
    // starts where clang's own range starts.
    MarkFunction(function, std::nullopt);
  } else if (const auto* functionTemplate = dyn_cast<clang::FunctionTemplateDecl>(decl)) {
    MarkTemplate(functionTemplate->getTemplateParameters(), functionTemplate->getTemplatedDecl(),
                 functionTemplate->getSourceRange());
  } else if (const auto* classTemplate = dyn_cast<clang::ClassTemplateDecl>(decl)) {
    MarkTemplate(classTemplate->getTemplateParameters(), classTemplate->getTemplatedDecl(),
                 classTemplate->getSourceRange());
  } else if (const auto* aliasTemplate = dyn_cast<clang::TypeAliasTemplateDecl>(decl)) {
    MarkTemplate(aliasTemplate->getTemplateParameters(), aliasTemplate->getTemplatedDecl(),
                 aliasTemplate->getSourceRange());
  } else if (const auto* record = dyn_cast<clang::RecordDecl>(decl)) {
    // The true marks a declaration that stands as its own statement, so its semicolon becomes part
    // of the element. A tag inside a declarator group passes false, since that semicolon belongs
    // to the group.
    MarkRecord(record, std::nullopt, true);
  } else if (const auto* enumeration = dyn_cast<clang::EnumDecl>(decl)) {
    MarkEnum(enumeration, std::nullopt, true);
  } else if (const auto* ns = dyn_cast<clang::NamespaceDecl>(decl)) {
    MarkNamespace(ns);
  } else if (const auto* linkage = dyn_cast<clang::LinkageSpecDecl>(decl)) {
    MarkLinkage(linkage);
  } else if (IsDeclaratorGroupMember(decl)) {
    // MarkDeclContext forms its groups before it calls this method, so this case serves a
    // declarator handed over on its own. It becomes a group of one.
    MarkDeclaratorGroup({decl}, nullptr);
  } else if (isa<clang::TypeAliasDecl>(decl) || isa<clang::UsingDecl>(decl) ||
             isa<clang::UsingDirectiveDecl>(decl)) {
    MarkUsing(decl);
  }
}

// `using N = T;`, `using ns::name;` and `using namespace ns;`, each a `using` element
// from the keyword to the semicolon.
void Marker::MarkUsing(const clang::Decl* decl) {
  const std::optional<ByteRange> range = Range(decl->getSourceRange());
  if (!range) return;
  std::size_t end = range->end;
  // Clang's range stops at the last token of the declaration and leaves out the semicolon, which
  // has to be looked up in the text. Several methods below extend their end in the same way.
  if (const std::optional<std::size_t> semicolon = text_.Expect(end, ';')) end = *semicolon + 1;
  const std::vector<RawToken> tokens = Tokens(range->begin, end);
  // An old-style access declaration `Base::f;` is a UsingDecl too but has no keyword, so the first
  // token is checked before anything is added.
  if (tokens.empty() || tokens.front().text != "using") return;
  Add(range->begin, end, "using");
  const std::size_t after = text_.SkipBlank(tokens.front().end);
  // The limit for the inner spans leaves out the semicolon when one was found. For `using N =
  // int;` at offset 0, range->end is 13 and end is 14, so after is 6 and last is 13; the type
  // found below is then 10 to 13.
  const std::size_t last = text_.TrimEnd(after, end == range->end ? end : end - 1);
  if (const auto* alias = dyn_cast<clang::TypeAliasDecl>(decl)) {
    const std::optional<ByteRange> name = TokenAt(alias->getLocation());
    if (!name) return;
    Add(name, "name");
    const std::optional<std::size_t> equals = text_.Expect(name->end, '=');
    if (!equals) return;
    const std::size_t typeBegin = text_.SkipBlank(*equals + 1);
    if (last > typeBegin) {
      Add(typeBegin, last, "type");
      MarkTypeTokens(typeBegin, last);
      // An alias such as `using F = void (*)(int);` has no name inside its type, so the search for
      // the parameter list covers the whole type rather than the text after a name.
      MarkDeclaratorParameters(alias->getTypeSourceInfo(), typeBegin, last);
    }
  } else if (const auto* directive = dyn_cast<clang::UsingDirectiveDecl>(decl)) {
    const std::optional<ByteRange> keyword = TokenAt(directive->getNamespaceKeyLocation());
    if (!keyword || last <= keyword->begin) return;
    // The directive gets a `namespace` element inside the `using` one, from its keyword to the end
    // of the name, and the name is marked within it.
    Add(keyword->begin, last, "namespace");
    MarkNameRange(ByteRange{text_.SkipBlank(keyword->end), last});
  } else if (last > after) {
    // In `using typename Base::type;` the second keyword is not part of the name, so the name
    // starts after it.
    const std::size_t nameBegin =
        tokens.size() > 1 && tokens[1].text == "typename" ? text_.SkipBlank(tokens[1].end) : after;
    MarkNameRange(ByteRange{nameBegin, last});
  }
}

// Declarations sharing one statement (`int *p, *q;`), with a struct or
// enum defined in their type when embedded is set.
void Marker::MarkDeclaratorGroup(const std::vector<const clang::Decl*>& group,
                                 const clang::TagDecl* embedded) {
  // The macro test has to come first: when the name comes out of a macro, the offsets used below
  // do not describe a declarator as written.
  if (MarkDeclaredByMacro(group.front())) return;
  const std::optional<ByteRange> firstRange = Range(group.front()->getSourceRange());
  const std::optional<ByteRange> lastRange = Range(group.back()->getSourceRange());
  if (!firstRange || !lastRange) return;
  // The members share their beginning, so the first gives the start of the statement and the last
  // gives its end. One element then covers the whole comma list and its semicolon.
  std::size_t end = lastRange->end;
  if (const std::optional<std::size_t> semicolon = text_.Expect(end, ';')) end = *semicolon + 1;
  const bool typedefs = isa<clang::TypedefDecl>(group.front());
  Add(firstRange->begin, end, typedefs ? "typedef" : "decl_stmt");
  MarkDeclarators(group, firstRange->begin, embedded);
}

// A declaration whose name comes out of a macro use (`DEFINE_MUTEX(m);`,
// `static LIST_HEAD(l);`): the use is marked as written, the words before it stay text.
bool Marker::MarkDeclaredByMacro(const clang::Decl* decl) {
  // The test looks at the name's location alone. A macro used only in the type, with the name
  // written in the file, leaves the declaration to the normal path.
  const std::optional<ByteRange> use = MacroUseOf(decl->getLocation());
  if (!use) return false;
  MarkMacroUseOnce(*use);
  return true;
}

// One macro use can declare several things; it is marked for the first.
void Marker::MarkMacroUseOnce(ByteRange use) {
  // The start offset identifies a use. The insert fails for a use already seen, and this also
  // holds between variables and functions, because MarkFunctionFromMacro comes through here as
  // well.
  if (!declaringUses_.insert(use.begin).second) return;
  MarkMacroUse(use);
}

// The declarators of a group, the first starting at begin; each later one
// starts after the comma that ends the one before it.
void Marker::MarkDeclarators(const std::vector<const clang::Decl*>& group, std::size_t begin,
                             const clang::TagDecl* embedded) {
  // The stretch of the first type that the embedded tag occupies. It is handed down to
  // MarkTypeTokens along with the type, because MarkRecord or MarkEnum marks that stretch
  // separately below.
  const std::optional<ByteRange> hole = embedded ? Range(embedded->getSourceRange()) : std::nullopt;
  bool first = true;
  for (const clang::Decl* decl : group) {
    std::size_t end = begin;
    if (const auto* declarator = dyn_cast<clang::DeclaratorDecl>(decl)) {
      end = MarkDeclarator(declarator, begin, first, first ? hole : std::nullopt);
    } else if (const auto* alias = dyn_cast<clang::TypedefDecl>(decl)) {
      end = MarkTypedef(alias, begin, first, first ? hole : std::nullopt);
    }
    // The struct defined in the first declarator's type goes inside that
    // type, so it is added after it.
    if (first && embedded) {
      if (const auto* record = dyn_cast<clang::RecordDecl>(embedded))
        MarkRecord(record, std::nullopt, false);
      else if (const auto* enumeration = dyn_cast<clang::EnumDecl>(embedded))
        MarkEnum(enumeration, std::nullopt, false);
    }
    first = false;
    // For `int *p, *q;` at offset 0, p ends at 6, the comma is at 6 and the next declarator begins
    // at 8. Clang's range for q starts at the shared `int`, so the start has to be carried along
    // here. A declarator without a usable range returns begin unchanged, and the loop normally
    // ends for lack of a comma.
    const std::optional<std::size_t> comma = text_.Expect(end, ',');
    if (!comma) break;
    begin = text_.SkipBlank(*comma + 1);
  }
}

// `typedef <type>...</type> <name>N</name>`, inside the typedef element.
std::size_t Marker::MarkTypedef(const clang::TypedefDecl* alias, std::size_t begin, bool first,
                                std::optional<ByteRange> hole) {
  const std::optional<std::size_t> name = Offset(alias->getLocation());
  const std::optional<ByteRange> range = Range(alias->getSourceRange());
  if (!name || !range) return begin;
  std::size_t typeBegin = begin;
  if (first) {
    // The first typedef's text still includes the keyword, which must stay outside the type. Later
    // ones begin after a comma and have no keyword to skip.
    const std::vector<RawToken> head = Tokens(begin, *name);
    for (const RawToken& token : head) {
      if (token.text == "typedef") {
        typeBegin = text_.SkipBlank(token.end);
        break;
      }
    }
  }
  const std::size_t typeEnd = text_.TrimEnd(typeBegin, *name);
  if (typeEnd > typeBegin) {
    Add(typeBegin, typeEnd, "type", first ? "" : " ref=\"prev\"");
    MarkTypeTokens(typeBegin, typeEnd, hole);
  }
  // `typedef int row[4];`: the name holds its brackets, as in a declarator.
  if (const std::optional<ByteRange> name = TokenAt(alias->getLocation())) {
    // Follows the brackets from the outermost array inward, which is the order in which they are
    // written. The walk stops at brackets before the end of the name or beyond the declaration,
    // since those are not the name's own.
    clang::TypeLoc loc = alias->getTypeSourceInfo()->getTypeLoc();
    std::optional<std::size_t> arraysEnd;
    while (const auto array = loc.getAs<clang::ArrayTypeLoc>()) {
      const std::optional<std::size_t> close = TokenEnd(array.getRBracketLoc());
      const std::optional<std::size_t> open = Offset(array.getLBracketLoc());
      if (!open || !close || *open < name->end || *close > range->end) break;
      arraysEnd = close;
      loc = array.getElementLoc();
    }
    // The outer name covers the brackets and is added before the inner one. For `typedef int
    // row[4];` at offset 0 the type is 8 to 11, the outer name 12 to 18 and the inner name 12 to
    // 15; the index from 15 to 18 comes from MarkDeclaratorArrays.
    if (arraysEnd) Add(name->begin, *arraysEnd, "name");
  }
  Add(TokenAt(alias->getLocation()), "name");
  if (const std::optional<std::size_t> nameEnd = TokenEnd(alias->getLocation())) {
    MarkDeclaratorArrays(alias->getTypeSourceInfo(), *nameEnd, range->end);
    MarkDeclaratorParameters(alias->getTypeSourceInfo(), *nameEnd, range->end);
  }
  return range->end;
}

// The function type a declarator such as `(*fp)(int)` or `(*table[4])(void)` ends in:
// reached through pointers, parentheses, arrays and qualifiers.
std::optional<clang::FunctionTypeLoc> Marker::DeclaratorFunction(clang::TypeLoc loc) {
  // Each round peels one layer of the type. For `int (*table[4])(void)` the layers are array,
  // pointer, parentheses and then the function. A named type such as a typedef is not opened, so a
  // variable declared through a function pointer typedef yields nothing: no parameter list is
  // written at that place.
  while (!loc.isNull()) {
    // The first function reached wins. Function types in its own parameters are handled later,
    // when MarkParameterDecls passes each parameter to MarkDeclarator.
    if (const auto function = loc.getAs<clang::FunctionTypeLoc>()) return function;
    if (const auto pointer = loc.getAs<clang::PointerTypeLoc>())
      loc = pointer.getPointeeLoc();
    else if (const auto block = loc.getAs<clang::BlockPointerTypeLoc>())
      loc = block.getPointeeLoc();
    else if (const auto member = loc.getAs<clang::MemberPointerTypeLoc>())
      loc = member.getPointeeLoc();
    else if (const auto reference = loc.getAs<clang::ReferenceTypeLoc>())
      loc = reference.getPointeeLoc();
    else if (const auto paren = loc.getAs<clang::ParenTypeLoc>())
      loc = paren.getInnerLoc();
    else if (const auto array = loc.getAs<clang::ArrayTypeLoc>())
      loc = array.getElementLoc();
    else if (const auto attributed = loc.getAs<clang::AttributedTypeLoc>())
      loc = attributed.getModifiedLoc();
    else if (const auto qualified = loc.getAs<clang::QualifiedTypeLoc>())
      loc = qualified.getUnqualifiedLoc();
    else
      return std::nullopt;
  }
  return std::nullopt;
}

// The parameter list written after the name of a function pointer declarator, when
// it lies within [from, end).
void Marker::MarkDeclaratorParameters(const clang::TypeSourceInfo* info, std::size_t from,
                                      std::size_t end) {
  if (!info) return;
  const std::optional<clang::FunctionTypeLoc> function = DeclaratorFunction(info->getTypeLoc());
  if (!function) return;
  const std::optional<std::size_t> open = Offset(function->getLParenLoc());
  const std::optional<std::size_t> close = TokenEnd(function->getRParenLoc());
  // The parentheses must lie in the caller's window. Without this check a list belonging to
  // another part of the declaration could be added outside the element being marked.
  if (!open || !close || *open < from || *close > end || *close <= *open) return;
  // These parameters declare no variables: each holds its type and name, no `decl`.
  const bool outer = typeOnlyParameters_;
  // The flag is saved and put back rather than cleared, because parameter lists nest. In `void
  // (*f)(void (*)(int), char)` the inner list returns to true, so the `char` parameter still gets
  // no `decl`.
  typeOnlyParameters_ = true;
  MarkParameterDecls(function->getParams(), *open, *close);
  typeOnlyParameters_ = outer;
}

// The brackets written after the `)` of a declarator such as `(*pa)[3]` (a pointer to an
// array), each an `index`, when they lie within [from, end).
void Marker::MarkDeclaratorArrays(const clang::TypeSourceInfo* info, std::size_t from,
                                  std::size_t end) {
  if (!info) return;
  // Walks the same layers as DeclaratorFunction, but marks arrays on the way and gives up at a
  // function type or a named type.
  clang::TypeLoc loc = info->getTypeLoc();
  while (!loc.isNull()) {
    if (const auto array = loc.getAs<clang::ArrayTypeLoc>()) {
      const std::optional<std::size_t> open = Offset(array.getLBracketLoc());
      const std::optional<std::size_t> close = TokenEnd(array.getRBracketLoc());
      // Brackets outside the window are passed over without ending the walk. In `int (*t[2])[3]`
      // the `[2]` lies before the position MarkDeclarator passes as from, having been marked there
      // as part of the name, and the `[3]` after the parenthesis is marked here.
      if (open && close && *open >= from && *close <= end && *close > *open) {
        Add(*open, *close, "index");
        // Empty brackets `[]` have no size expression.
        if (array.getSizeExpr()) MarkExpr(array.getSizeExpr());
      }
      loc = array.getElementLoc();
    } else if (const auto pointer = loc.getAs<clang::PointerTypeLoc>()) {
      loc = pointer.getPointeeLoc();
    } else if (const auto reference = loc.getAs<clang::ReferenceTypeLoc>()) {
      loc = reference.getPointeeLoc();
    } else if (const auto member = loc.getAs<clang::MemberPointerTypeLoc>()) {
      loc = member.getPointeeLoc();
    } else if (const auto paren = loc.getAs<clang::ParenTypeLoc>()) {
      loc = paren.getInnerLoc();
    } else if (const auto attributed = loc.getAs<clang::AttributedTypeLoc>()) {
      loc = attributed.getModifiedLoc();
    } else if (const auto qualified = loc.getAs<clang::QualifiedTypeLoc>()) {
      loc = qualified.getUnqualifiedLoc();
    } else {
      return;
    }
  }
}

// One declarator: `<decl><type>...</type><name>...</name> <init>...</init></decl>`.
// Returns the offset where the declarator ends.
std::size_t Marker::MarkDeclarator(const clang::DeclaratorDecl* decl, std::size_t begin, bool first,
                                   std::optional<ByteRange> hole) {
  const std::optional<ByteRange> range = Range(decl->getSourceRange());
  if (!range) return begin;
  // A later declarator begins after its comma while clang's range begins at the shared type. Only
  // the end is taken from the range, and it is kept from falling before begin.
  const std::size_t end = std::max(range->end, begin);
  if (!typeOnlyParameters_ || !isa<clang::ParmVarDecl>(decl)) Add(begin, end, "decl");

  // Unnamed parameters and unnamed bit-fields have no identifier, and their location does not
  // point at a name. The type then runs to the end of the declarator.
  const bool named = decl->getDeclName().isIdentifier() && decl->getIdentifier();
  const std::optional<std::size_t> name = named ? Offset(decl->getLocation()) : std::nullopt;
  const std::size_t typeLimit = name && *name >= begin ? *name : end;
  const std::size_t typeEnd = text_.TrimEnd(begin, typeLimit);
  if (typeEnd > begin) {
    Add(begin, typeEnd, "type", first ? "" : " ref=\"prev\"");
    MarkTypeTokens(begin, typeEnd, hole);
  } else if (!first) {
    // In `int a, b;` nothing stands between the comma and b, yet b has a type. An empty span at
    // the name records that it is the one written before.
    Add(typeLimit, typeLimit, "type", " ref=\"prev\"");
  }
  if (!name) return end;

  // The name, with the brackets of an array declarator.
  std::size_t nameEnd = TokenEnd(decl->getLocation()).value_or(*name);
  // Collected from the outermost array inward, so front holds the first brackets written and back
  // the last. Arrays behind a pointer or parentheses are not reached here; MarkDeclaratorArrays
  // takes those.
  std::vector<clang::ArrayTypeLoc> arrays;
  if (const clang::TypeSourceInfo* info = decl->getTypeSourceInfo()) {
    clang::TypeLoc loc = info->getTypeLoc();
    while (const auto array = loc.getAs<clang::ArrayTypeLoc>()) {
      arrays.push_back(array);
      loc = array.getElementLoc();
    }
  }
  std::optional<std::size_t> arraysEnd;
  if (!arrays.empty()) {
    const std::optional<std::size_t> open = Offset(arrays.front().getLBracketLoc());
    const std::optional<std::size_t> close = TokenEnd(arrays.back().getRBracketLoc());
    if (open && close && *open >= nameEnd && *close <= end) arraysEnd = close;
  }
  if (arraysEnd) {
    // For `int m[2][3]` at offset 0 the outer name is 4 to 11, the inner name 4 to 5, and the
    // indexes are 5 to 8 and 8 to 11.
    Add(*name, *arraysEnd, "name");
    Add(*name, nameEnd, "name");
    for (const clang::ArrayTypeLoc& array : arrays) {
      const std::optional<std::size_t> open = Offset(array.getLBracketLoc());
      const std::optional<std::size_t> close = TokenEnd(array.getRBracketLoc());
      if (!open || !close) continue;
      Add(*open, *close, "index");
      if (array.getSizeExpr()) MarkExpr(array.getSizeExpr());
    }
    // Moving the end past the brackets matters for what follows: the other brackets, the parameter
    // list, the bit-field colon and the initialiser are looked for from here on.
    nameEnd = *arraysEnd;
  } else {
    Add(*name, nameEnd, "name");
  }
  MarkDeclaratorArrays(decl->getTypeSourceInfo(), nameEnd, end);
  MarkDeclaratorParameters(decl->getTypeSourceInfo(), nameEnd, end);

  // The initialiser is stored in a different place for each kind: a default argument for a
  // parameter, the in-class initialiser for a field, and the plain one for other variables. An
  // uninstantiated default argument is left out because getDefaultArg may not be called for it.
  const auto* variable = dyn_cast<clang::VarDecl>(decl);
  const clang::Expr* init = nullptr;
  if (variable) {
    if (const auto* parameter = dyn_cast<clang::ParmVarDecl>(variable))
      init = parameter->hasDefaultArg() && !parameter->hasUninstantiatedDefaultArg()
                 ? parameter->getDefaultArg()
                 : nullptr;
    else
      init = variable->getInit();
  } else if (const auto* field = dyn_cast<clang::FieldDecl>(decl)) {
    init = field->getInClassInitializer();
    if (field->isBitField()) {
      // For `int f : 3;` at offset 0 the colon is at 6 and the width ends at 9, so the range is 6
      // to 9 and includes the colon.
      if (const std::optional<std::size_t> colon = text_.Expect(nameEnd, ':')) {
        const std::optional<ByteRange> width = Range(field->getBitWidth());
        if (width) Add(*colon, width->end, "range");
        MarkExpr(field->getBitWidth());
      }
    }
  }
  if (!init) return end;
  const std::optional<ByteRange> initRange = Range(init);
  // The text after the name tells which form was written. `T x;` for a class type has a
  // constructor call as its initialiser although nothing is written, and since no `=`, `(` or `{`
  // follows the name, no span is added for it.
  std::optional<std::size_t> equals = text_.Expect(nameEnd, '=');
  if (!equals && initRange && initRange->begin > nameEnd) {
    // `int (*fp)(void) = f`, `int (*pa)[3] = &a`: the `=` follows the
    // declarator's closing parts, right before the initialiser.
    const std::size_t before = text_.TrimEnd(nameEnd, initRange->begin);
    // The same step finds the `=` after a bit-field width. In `int f : 3 = 1` the initialiser
    // begins at 12, trimming gives 11, and the byte at 10 is the `=`.
    if (before > nameEnd && text_.Bytes()[before - 1] == '=') equals = before - 1;
  }
  if (equals) {
    if (initRange && initRange->end <= end) {
      Add(*equals, initRange->end, "init");
      MarkExpr(init);
    }
  } else if (const std::optional<std::size_t> open = text_.Expect(nameEnd, '(')) {
    MarkArgumentList(*open, end, InitArguments(init));
  } else if (text_.Expect(nameEnd, '{')) {
    MarkFlat(init);
  }
  return end;
}

// The arguments written in a direct initialisation `T x(a, b)`.
std::vector<const clang::Expr*> Marker::InitArguments(const clang::Expr* init) const {
  std::vector<const clang::Expr*> arguments;
  // Implicit conversions and temporaries wrap the written expression, so they are peeled off
  // before its kind is tested.
  init = init->IgnoreImplicit();
  // Inside templates the arguments may still be an unresolved list. Once resolved, a class type
  // has a constructor call, and a scalar such as `int n(5)` has just the one expression.
  if (const auto* list = dyn_cast<clang::ParenListExpr>(init)) {
    for (unsigned i = 0; i < list->getNumExprs(); ++i) arguments.push_back(list->getExpr(i));
  } else if (const auto* construct = dyn_cast<clang::CXXConstructExpr>(init)) {
    for (const clang::Expr* argument : construct->arguments())
      if (!isa<clang::CXXDefaultArgExpr>(argument)) arguments.push_back(argument);
  } else {
    arguments.push_back(init);
  }
  return arguments;
}

// `(<argument><expr>...</expr></argument>, ...)` over [open, end).
void Marker::MarkArgumentList(std::size_t open, std::size_t end,
                              const std::vector<const clang::Expr*>& arguments) {
  Add(open, end, "argument_list");
  for (const clang::Expr* argument : arguments) {
    if (isa<clang::CXXDefaultArgExpr>(argument)) continue;
    const std::optional<ByteRange> range = Range(argument);
    // An argument whose range falls outside the parentheses was not written in this list, so
    // marking it would put a span outside its parent.
    if (!range || range->begin < open || range->end > end) continue;
    Add(range, "argument");
    MarkExpr(argument);
  }
}

// ----- functions ---------------------------------------------------------------------------

// A function whose name a macro use writes (`SYSCALL_DEFINE1(close, int, fd) { ... }`):
// the use as written, then the body when it is written in the file.
void Marker::MarkFunctionFromMacro(const clang::FunctionDecl* function, ByteRange use) {
  // getBody can return the body of another redeclaration, so it is asked for only when this
  // declaration has one itself.
  const clang::Stmt* body =
      function->doesThisDeclarationHaveABody() ? function->getBody() : nullptr;
  const std::optional<ByteRange> bodyRange = body ? Range(body) : std::nullopt;
  // A function element needs a body that is written in the file and starts after the macro use. If
  // the macro supplies the body too, or there is none, the use alone is marked.
  if (!body || !bodyRange || !text_.IsWritten(body->getSourceRange()) ||
      bodyRange->begin < use.end) {
    MarkMacroUseOnce(use);
    return;
  }
  // The function is added before the use because it encloses it; the span runs from the macro's
  // name to the end of the body.
  Add(use.begin, bodyRange->end, "function");
  MarkMacroUseOnce(use);
  MarkStatement(body);
}

// Marks a function from the outside in: the whole element, the return type, the name, the
// parameters, member initialisers, trailing words and finally the body. The offsets found on the
// way limit the later steps, so the order matters. A begin is passed by MarkTemplate and
// MarkLinkage, whose own prefix must stay outside the function element.
void Marker::MarkFunction(const clang::FunctionDecl* function, std::optional<std::size_t> begin) {
  if (const std::optional<ByteRange> use = MacroUseOf(function->getLocation())) {
    MarkFunctionFromMacro(function, *use);
    return;
  }
  const std::optional<ByteRange> range = Range(function->getSourceRange());
  if (!range) return;
  const std::size_t start = begin.value_or(range->begin);
  const clang::Stmt* body =
      function->doesThisDeclarationHaveABody() ? function->getBody() : nullptr;
  std::size_t end = range->end;
  if (body) {
    // A definition ends with its body, while a declaration takes in its semicolon when one
    // follows.
    if (const std::optional<ByteRange> bodyRange = Range(body)) end = bodyRange->end;
  } else if (const std::optional<std::size_t> semicolon = text_.Expect(end, ';')) {
    end = *semicolon + 1;
  }
  const bool constructor = isa<clang::CXXConstructorDecl>(function);
  const bool destructor = isa<clang::CXXDestructorDecl>(function);
  const char* element = constructor  ? (body ? "constructor" : "constructor_decl")
                        : destructor ? (body ? "destructor" : "destructor_decl")
                                     : (body ? "function" : "function_decl");
  Add(start, end, element, function->isOverloadedOperator() ? " type=\"operator\"" : "");

  std::optional<ByteRange> name = Range(function->getNameInfo().getSourceRange());
  if (name) {
    // The name info covers only the last part of a qualified name. For `void A::f()` at offset 0
    // it gives 8 to 9; the qualifier moves the start to 5, so that `A::` counts as name and the
    // type ends at 4.
    if (const clang::NestedNameSpecifierLoc qualifier = function->getQualifierLoc())
      if (const std::optional<std::size_t> qualified = Offset(qualifier.getBeginLoc()))
        name->begin = std::min(name->begin, *qualified);
    const std::size_t typeEnd = text_.TrimEnd(start, name->begin);
    if (typeEnd > start) {
      // Words before a constructor, destructor or conversion, such as `explicit` or `virtual`, are
      // not a return type. Their tokens are marked without a `type` element around them.
      if (constructor || destructor || isa<clang::CXXConversionDecl>(function)) {
        MarkTypeTokens(start, typeEnd);
      } else {
        Add(start, typeEnd, "type");
        MarkTypeTokens(start, typeEnd);
      }
    }
    MarkNameRange(name);
  }

  // Where the search for trailing words starts. It stays at the end of the name when the function
  // is declared through a typedef and has no parameter list of its own.
  std::size_t afterParameters = name ? name->end : start;
  if (const clang::FunctionTypeLoc type = function->getFunctionTypeLoc()) {
    const std::optional<std::size_t> open = Offset(type.getLParenLoc());
    const std::optional<std::size_t> close = TokenEnd(type.getRParenLoc());
    if (open && close && *open >= start && *close <= end) {
      MarkParameters(function, *open, *close);
      afterParameters = *close;
      // `int (*f(int))(char)`: the parameters of the function whose pointer f returns
      // follow the `)` that closes the declarator.
      if (const std::optional<clang::FunctionTypeLoc> returned =
              DeclaratorFunction(type.getReturnLoc())) {
        const std::optional<std::size_t> innerOpen = Offset(returned->getLParenLoc());
        const std::optional<std::size_t> innerClose = TokenEnd(returned->getRParenLoc());
        // For `int (*f(int))(char)` at offset 0 the function's own list is 7 to 12 and the
        // returned one 13 to 19. The second must start at or after the end of the first, and
        // afterParameters then moves on to 19.
        if (innerOpen && innerClose && *innerOpen >= *close && *innerClose <= end &&
            *innerClose > *innerOpen) {
          const bool outer = typeOnlyParameters_;
          typeOnlyParameters_ = true;
          MarkParameterDecls(returned->getParams(), *innerOpen, *innerClose);
          typeOnlyParameters_ = outer;
          afterParameters = *innerClose;
        }
      }
    }
  }

  // Trailing words can stand only before the member initialisers or the body. Ending the scan
  // there keeps words inside those parts from being taken for specifiers.
  std::size_t tailEnd = end;
  const auto* ctor = dyn_cast<clang::CXXConstructorDecl>(function);
  std::optional<ByteRange> initializers;
  if (ctor) initializers = MarkMemberInitializers(ctor, afterParameters, end);
  if (initializers)
    tailEnd = initializers->begin;
  else if (body) {
    if (const std::optional<ByteRange> bodyRange = Range(body)) tailEnd = bodyRange->begin;
  }
  MarkTrailingSpecifiers(afterParameters, tailEnd);
  if (body) MarkStatement(body);
}

void Marker::MarkParameters(const clang::FunctionDecl* function, std::size_t open,
                            std::size_t close) {
  MarkParameterDecls(function->parameters(), open, close);
}

// `(<parameter><decl>...</decl></parameter>, ...)` over [open, close).
void Marker::MarkParameterDecls(llvm::ArrayRef<clang::ParmVarDecl*> parameters, std::size_t open,
                                std::size_t close) {
  // The list is added even when it is empty, so `()` is marked as well.
  Add(open, close, "parameter_list");
  if (parameters.empty()) {
    // `(void)`: the word stays marked as a parameter's type.
    const std::size_t inner = text_.SkipBlank(open + 1);
    // close lies just past the `)`, hence the minus one. For `f(void)` at offset 0, open is 1 and
    // close is 7, which gives 2 to 6. The spans below share that range and are added from the
    // outermost to the innermost.
    const std::size_t innerEnd = text_.TrimEnd(inner, close - 1);
    if (innerEnd > inner && text_.Bytes().substr(inner, innerEnd - inner) == "void") {
      Add(inner, innerEnd, "parameter");
      if (!typeOnlyParameters_) Add(inner, innerEnd, "decl");
      Add(inner, innerEnd, "type");
      Add(inner, innerEnd, "name");
    }
    return;
  }
  for (const clang::ParmVarDecl* parameter : parameters) {
    // The parameters of a function type can have null entries.
    if (!parameter) continue;
    const std::optional<ByteRange> range = Range(parameter->getSourceRange());
    if (!range || range->begin < open || range->end > close) continue;
    Add(range, "parameter");
    // Every parameter writes its own type, so each is passed as a first declarator and never
    // refers back to the one before it.
    MarkDeclarator(parameter, range->begin, true, std::nullopt);
  }
}

// `const`, `noexcept`, `override` and the like after the parameter list.
void Marker::MarkTrailingSpecifiers(std::size_t begin, std::size_t end) {
  if (end <= begin) return;
  for (const RawToken& token : Tokens(begin, end)) {
    // The raw lexer reports keywords as plain identifiers, so words are recognised by their text.
    // Other punctuation, such as the `&` of a reference qualifier, is passed over. An `=` ends the
    // scan, so nothing in `= default` or `= 0` is taken for a specifier.
    if (token.kind != clang::tok::raw_identifier) {
      if (token.kind == clang::tok::equal || token.kind == clang::tok::l_brace) break;
      continue;
    }
    if (IsSpecifierWord(token.text) || token.text == "noexcept" || token.text == "override" ||
        token.text == "final")
      Add(token.begin, token.end, "specifier");
  }
}

// `<member_init_list>: <call>...</call>, ...</member_init_list>`.
std::optional<ByteRange> Marker::MarkMemberInitializers(const clang::CXXConstructorDecl* ctor,
                                                        std::size_t from, std::size_t end) {
  std::vector<const clang::CXXCtorInitializer*> written;
  // Clang also lists the initialisers it adds for bases and members that the constructor does not
  // mention; these have no text to mark.
  for (const clang::CXXCtorInitializer* init : ctor->inits())
    if (init->isWritten()) written.push_back(init);
  if (written.empty()) return std::nullopt;
  std::optional<std::size_t> colon;
  for (const RawToken& token : Tokens(from, end)) {
    // The list opens with the first single colon after the parameters; `::` is a different token
    // and does not match.
    if (token.kind == clang::tok::colon) {
      colon = token.begin;
      break;
    }
  }
  const std::optional<ByteRange> last = Range(written.back()->getSourceRange());
  if (!colon || !last) return std::nullopt;
  Add(*colon, last->end, "member_init_list");
  for (const clang::CXXCtorInitializer* init : written) {
    const std::optional<ByteRange> range = Range(init->getSourceRange());
    const std::optional<std::size_t> open = Offset(init->getLParenLoc());
    const std::optional<std::size_t> close = TokenEnd(init->getRParenLoc());
    if (!range || !open || !close) continue;
    Add(range, "call");
    MarkNameRange(ByteRange{range->begin, text_.TrimEnd(range->begin, *open)});
    const clang::Expr* value = init->getInit();
    std::vector<const clang::Expr*> arguments;
    // With braces, as in `a{1, 2}`, the value is one list expression. Its elements are taken out
    // so that each becomes an argument of its own, as with parentheses.
    if (const auto* list = dyn_cast<clang::InitListExpr>(value->IgnoreImplicit())) {
      for (const clang::Expr* element : list->inits()) arguments.push_back(element);
    } else {
      arguments = InitArguments(value);
    }
    MarkArgumentList(*open, *close, arguments);
  }
  // MarkFunction uses the start of this range as the limit for the trailing words, so `noexcept`
  // before the colon is still found.
  return ByteRange{*colon, last->end};
}

// Adds the template element and its parameter list, then passes the wrapped declaration on with a
// start after the `>`. Without both angle brackets nothing is marked, the wrapped declaration
// included.
void Marker::MarkTemplate(const clang::TemplateParameterList* parameters,
                          const clang::Decl* templated, clang::SourceRange whole) {
  const std::optional<ByteRange> range = Range(whole);
  const std::optional<std::size_t> open = Offset(parameters->getLAngleLoc());
  const std::optional<std::size_t> close = TokenEnd(parameters->getRAngleLoc());
  if (!range || !open || !close) return;
  std::size_t end = range->end;
  const auto* function = dyn_cast<clang::FunctionDecl>(templated);
  // A function with a body ends at its closing brace. Everything else wrapped here ends with a
  // semicolon, which the template element takes in too.
  if (!function || !function->doesThisDeclarationHaveABody())
    if (const std::optional<std::size_t> semicolon = text_.Expect(end, ';')) end = *semicolon + 1;
  Add(range->begin, end, "template");
  Add(*open, *close, "parameter_list");
  for (const clang::NamedDecl* parameter : *parameters) {
    const std::optional<ByteRange> parameterRange = Range(parameter->getSourceRange());
    if (!parameterRange) continue;
    Add(parameterRange, "parameter");
    // A value parameter such as `int N` is written like a function parameter and is marked as one.
    // For `typename T` there is no declarator, so the first word stands as the type.
    if (const auto* declarator = dyn_cast<clang::DeclaratorDecl>(parameter)) {
      MarkDeclarator(declarator, parameterRange->begin, true, std::nullopt);
      continue;
    }
    const std::vector<RawToken> tokens = Tokens(parameterRange->begin, parameterRange->end);
    if (!tokens.empty()) {
      Add(tokens.front().begin, tokens.front().end, "type");
      Add(tokens.front().begin, tokens.front().end, "name");
    }
    if (parameter->getIdentifier()) Add(TokenAt(parameter->getLocation()), "name");
  }
  // For `template <class T> T id(T v);` at offset 0 the `>` ends at 18, so the inner function
  // starts at 19 and lies inside the template element.
  const std::size_t after = text_.SkipBlank(*close);
  if (function)
    MarkFunction(function, after);
  else if (const auto* recordDecl = dyn_cast<clang::RecordDecl>(templated))
    MarkRecord(recordDecl, after, true);
  else if (isa<clang::TypeAliasDecl>(templated))
    MarkUsing(templated);
}

// ----- classes, structs, unions, enums, namespaces ------------------------------------------

void Marker::MarkRecord(const clang::RecordDecl* record, std::optional<std::size_t> begin,
                        bool standalone) {
  // begin replaces the start of the range when the record follows a template header. standalone
  // says whether the record is a statement of its own and so takes its semicolon.
  const std::optional<ByteRange> range = Range(record->getSourceRange());
  if (!range) return;
  const std::size_t start = begin.value_or(range->begin);
  const char* kind = record->isClass() ? "class" : record->isUnion() ? "union" : "struct";
  std::size_t end = range->end;
  if (standalone)
    if (const std::optional<std::size_t> semicolon = text_.Expect(end, ';')) end = *semicolon + 1;
  // For a mere mention of the tag, the missing semicolon right after the range shows that it is
  // part of some other declaration.
  if (!record->isThisDeclarationADefinition()) {
    // `struct S;` on its own; `struct S *p;` declares S too, inside a type.
    if (!standalone || end == range->end) return;
    const std::string element = std::string(kind) + "_decl";
    spans_.Add(start, end, element);
    Add(TokenAt(record->getLocation()), "name");
    return;
  }
  Add(start, end, kind);
  std::optional<ByteRange> name;
  if (record->getIdentifier()) name = TokenAt(record->getLocation());
  Add(name, "name");

  const std::optional<std::size_t> open = Offset(record->getBraceRange().getBegin());
  // This is the offset of the `}` itself and not the end of the token. The block therefore ends at
  // *close + 1, while the last access region stops at *close.
  const std::optional<std::size_t> close = Offset(record->getBraceRange().getEnd());
  if (!open || !close || *close < *open) return;

  // Records in C are not CXXRecordDecls and have no bases, so the cast fails for them. The name is
  // needed as well, because the colon is looked for right after it.
  const auto* cxx = dyn_cast<clang::CXXRecordDecl>(record);
  if (cxx && cxx->getNumBases() > 0 && name) {
    const std::optional<std::size_t> colon = text_.Expect(name->end, ':');
    const std::optional<ByteRange> lastBase = Range((cxx->bases_end() - 1)->getSourceRange());
    if (colon && lastBase) {
      Add(*colon, lastBase->end, "super_list");
      for (const clang::CXXBaseSpecifier& base : cxx->bases()) {
        const std::optional<ByteRange> baseRange = Range(base.getSourceRange());
        if (!baseRange) continue;
        Add(baseRange, "super");
        MarkTypeTokens(baseRange->begin, baseRange->end);
      }
    }
  }

  Add(*open, *close + 1, "block");
  // Access regions: the default one from the brace, then one per label.
  std::vector<std::pair<std::size_t, clang::AccessSpecifier>> labels;
  for (const clang::Decl* member : record->decls())
    if (const auto* label = dyn_cast<clang::AccessSpecDecl>(member))
      if (const std::optional<std::size_t> at = Offset(label->getAccessSpecifierLoc()))
        labels.emplace_back(*at, label->getAccess());
  // Without labels the default region fills the whole body. For a class with `{` at 8, `public:`
  // at 12, `private:` at 30 and `}` at 45, the regions are a default private one from 9 to 12,
  // public from 12 to 30 and private from 30 to 45.
  const std::size_t firstLabel = labels.empty() ? *close : labels.front().first;
  Add(*open + 1, std::max(*open + 1, firstLabel), record->isClass() ? "private" : "public",
      " type=\"default\"");
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::size_t labelEnd = i + 1 < labels.size() ? labels[i + 1].first : *close;
    const char* access = labels[i].second == clang::AS_public      ? "public"
                         : labels[i].second == clang::AS_protected ? "protected"
                                                                   : "private";
    Add(labels[i].first, labelEnd, access);
  }
  // The members come last because their spans lie inside the access regions added above.
  MarkDeclContext(record);
}

// Follows the same pattern as MarkRecord: begin replaces the start, and standalone takes in the
// semicolon. The enumerators are marked here directly instead of through MarkDeclContext.
void Marker::MarkEnum(const clang::EnumDecl* enumeration, std::optional<std::size_t> begin,
                      bool standalone) {
  const std::optional<ByteRange> range = Range(enumeration->getSourceRange());
  if (!range) return;
  const std::size_t start = begin.value_or(range->begin);
  std::size_t end = range->end;
  if (standalone)
    if (const std::optional<std::size_t> semicolon = text_.Expect(end, ';')) end = *semicolon + 1;
  if (!enumeration->isThisDeclarationADefinition()) {
    // A declaration without a list, such as `enum E : int;`, is marked when its semicolon follows;
    // otherwise it is part of another declaration's type.
    if (!standalone || end == range->end) return;
    Add(start, end, "enum_decl");
    Add(TokenAt(enumeration->getLocation()), "name");
    return;
  }
  Add(start, end, "enum");
  if (enumeration->getIdentifier()) Add(TokenAt(enumeration->getLocation()), "name");
  const std::optional<std::size_t> open = Offset(enumeration->getBraceRange().getBegin());
  const std::optional<std::size_t> close = TokenEnd(enumeration->getBraceRange().getEnd());
  if (!open || !close) return;
  Add(*open, *close, "block");
  for (const clang::EnumConstantDecl* constant : enumeration->enumerators()) {
    const std::optional<ByteRange> constantRange = Range(constant->getSourceRange());
    const std::optional<ByteRange> name = TokenAt(constant->getLocation());
    if (!constantRange || !name) continue;
    Add(constantRange, "decl");
    Add(name, "name");
    // An enumerator without a written value has no expression. In `enum E { A, B = 2 };` at offset
    // 0, A gets a decl and a name only, while B gets a decl from 12 to 17, a name from 12 to 13
    // and an init from 14 to 17.
    if (const clang::Expr* value = constant->getInitExpr()) {
      const std::optional<std::size_t> equals = text_.Expect(name->end, '=');
      if (equals) {
        Add(*equals, constantRange->end, "init");
        MarkExpr(value);
      }
    }
  }
}

// Marks the namespace with its name and block, then the declarations inside. The opening brace is
// searched for among the tokens, since only the closing one is taken from the AST here.
void Marker::MarkNamespace(const clang::NamespaceDecl* ns) {
  const std::optional<ByteRange> range = Range(ns->getSourceRange());
  const std::optional<std::size_t> close = Offset(ns->getRBraceLoc());
  if (!range || !close) return;
  Add(range->begin, *close + 1, "namespace");
  // An unnamed namespace has no name to start from, so the search for the brace begins at the
  // declaration itself.
  std::size_t afterName = range->begin;
  if (ns->getIdentifier()) {
    const std::optional<ByteRange> name = TokenAt(ns->getLocation());
    Add(name, "name");
    if (name) afterName = name->end;
  }
  std::optional<std::size_t> open;
  for (const RawToken& token : Tokens(afterName, *close))
    if (token.kind == clang::tok::l_brace) {
      open = token.begin;
      break;
    }
  if (!open) return;
  Add(*open, *close + 1, "block");
  // The block includes both braces, while its content lies strictly between them.
  Add(*open + 1, *close, "block_content");
  MarkDeclContext(ns);
}

// Handles both forms of `extern "C"`: the one with braces, which holds any number of declarations,
// and the one that prefixes a single declaration. They differ in where the element ends and in how
// the inner declaration is marked.
void Marker::MarkLinkage(const clang::LinkageSpecDecl* linkage) {
  const std::optional<ByteRange> range = Range(linkage->getSourceRange());
  const std::optional<ByteRange> keyword = TokenAt(linkage->getExternLoc());
  if (!range || !keyword) return;
  std::size_t end = range->end;
  if (linkage->hasBraces()) {
    // With braces the element ends at the closing one. Without them it takes in a semicolon if
    // there is one; a function definition has none and keeps its own end.
    if (const std::optional<std::size_t> close = TokenEnd(linkage->getRBraceLoc())) end = *close;
  } else if (const std::optional<std::size_t> semicolon = text_.Expect(end, ';')) {
    end = *semicolon + 1;
  }
  Add(range->begin, end, "extern");
  const std::size_t literal = text_.SkipBlank(keyword->end);
  const std::vector<RawToken> tokens = Tokens(literal, end);
  if (!tokens.empty() && tokens.front().kind == clang::tok::string_literal)
    Add(tokens.front().begin, tokens.front().end, "literal", " type=\"string\"");
  // tokens[0] is the language string, so the brace is expected as the very next token.
  if (linkage->hasBraces() && tokens.size() > 1 && tokens[1].kind == clang::tok::l_brace) {
    Add(tokens[1].begin, end, "block");
    Add(tokens[1].begin + 1, end - 1, "block_content");
  } else if (!linkage->hasBraces() && !tokens.empty()) {
    // `extern "C" int f(int);`: the one declaration starts after the literal; its
    // own range starts at `extern`.
    const std::size_t inner = text_.SkipBlank(tokens.front().end);
    for (const clang::Decl* decl : linkage->decls()) {
      if (decl->isImplicit() || !InMainFile(decl)) continue;
      // For `extern "C" int f(int);` at offset 0 the string is 7 to 10 and the function starts at
      // 11. Returning here keeps MarkDeclContext below from marking the function a second time; a
      // declaration of another kind goes on to that call.
      if (const auto* function = dyn_cast<clang::FunctionDecl>(decl)) {
        MarkFunction(function, inner);
        return;
      }
    }
  }
  MarkDeclContext(linkage);
}

}  // namespace detail

}  // namespace VantorFrontend
