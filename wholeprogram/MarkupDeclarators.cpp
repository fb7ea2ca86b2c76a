// MarkupDeclarators.cpp - reads declarators and function heads from markup trees.
#include "wholeprogram/MarkupDeclarators.hpp"

namespace VantorAnalysis {
namespace {

/// Whether the text holds a character other than blanks and `c`.
bool HasChar(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

/// One more bound on the declarator: an array, or one more dimension of it.
void AddDimension(TypeInfo& type) {
  if (type.array)
    ++type.innerDimensions;
  else
    type.array = true;
}

/// The bounds of `a[2][3]`, a name holding the identifier and its indexes.
void CountDimensions(const MarkupTree& tree, NodeIndex name, TypeInfo& type) {
  for (NodeIndex child = tree.FirstChild(name); child != kNoIndex; child = tree.Next(child))
    if (tree.TagAt(child) == Tag::Index) AddDimension(type);
}

}  // namespace

bool IsRecordTag(Tag tag) { return tag == Tag::Struct || tag == Tag::Class || tag == Tag::Union; }

bool IsFunctionTag(Tag tag) {
  return tag == Tag::Function || tag == Tag::Constructor || tag == Tag::Destructor;
}

bool IsFunctionDeclTag(Tag tag) {
  return tag == Tag::FunctionDecl || tag == Tag::ConstructorDecl || tag == Tag::DestructorDecl;
}

std::string LastComponent(const std::string& qualified) {
  const std::size_t at = qualified.rfind("::");
  return at == std::string::npos ? qualified : qualified.substr(at + 2);
}

std::string Qualifier(const std::string& qualified) {
  const std::size_t at = qualified.rfind("::");
  return at == std::string::npos ? std::string() : qualified.substr(0, at);
}

bool IsFiller(const MarkupTree& tree, NodeIndex node) {
  const Tag tag = tree.TagAt(node);
  return tag == Tag::Comment || (tag == Tag::Text && tree.Spelling(node).empty());
}

std::string QualifiedSpelling(const MarkupTree& tree, NodeIndex name) {
  if (tree.FirstChild(name) == kNoIndex) return std::string();
  std::string out;
  for (NodeIndex child = tree.FirstChild(name); child != kNoIndex; child = tree.Next(child)) {
    switch (tree.TagAt(child)) {
      case Tag::Text:
        for (char c : tree.Text(child))
          if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out.push_back(c);
        break;
      case Tag::Name:
        out += QualifiedSpelling(tree, child);
        break;
      case Tag::Operator:
        out += tree.Spelling(child);
        break;
      default:  // template arguments, index expressions
        break;
    }
  }
  return out;
}

/// The words of the integer types narrower than a pointer, but for the
/// character types (which may view any object's bytes); `long` makes any of
/// them as wide as one.
static bool IsNarrowIntegerWord(std::string_view name) {
  return name == "int" || name == "short" || name == "signed" || name == "unsigned" ||
         name == "_Bool" || name == "bool";
}

static bool IsTypeOf(std::string_view name) {
  return name == "typeof" || name == "__typeof__" || name == "__typeof" || name == "decltype" ||
         name == "typeof_unqual" || name == "__typeof_unqual__";
}

NodeIndex RecordName(const MarkupTree& tree, NodeIndex record) {
  return tree.Child(record, Tag::Name);
}

TypeInfo ReadType(const MarkupTree& tree, NodeIndex type, const TypeInfo* previous,
                  const std::map<std::string, TypeInfo>& typedefs, Declarator* storage) {
  TypeInfo info;
  if (previous != nullptr) {
    // Modifiers written in the first declarator belong to it alone; the
    // levels of the base type (a typedef name's) are shared.
    info.base = previous->base;
    info.pointers = info.basePointers = previous->basePointers;
    info.functionPointer = info.baseFunctionPointer = previous->baseFunctionPointer;
    info.narrowBase = previous->narrowBase;
    info.recordTag = previous->recordTag;
  }
  if (type == kNoIndex) return info;
  // Whether every word of the base type is one of a narrow integer's.
  int integerWords = 0;
  bool otherWords = false;
  bool recordTag = false;
  bool parenthesis = false;
  // `typeof(expression)`: the operand's `*` and `&` are the expression's, and
  // the type it names is not known here.
  bool typeOf = false;
  int operandDepth = 0;
  for (NodeIndex child = tree.FirstChild(type); child != kNoIndex; child = tree.Next(child)) {
    if (operandDepth > 0 || typeOf) {
      if (tree.TagAt(child) == Tag::Text) {
        for (char c : tree.Text(child)) {
          if (c == '(') {
            ++operandDepth;
            typeOf = false;
          } else if (c == ')' && operandDepth > 0) {
            --operandDepth;
          }
        }
      }
      continue;
    }
    switch (tree.TagAt(child)) {
      case Tag::Name:
        if (IsTypeOf(tree.Spelling(child))) {
          typeOf = true;
          otherWords = true;
          if (previous == nullptr) info.base.clear();
          break;
        }
        if (previous == nullptr) {
          info.base = LastComponent(QualifiedSpelling(tree, child));
          if (IsNarrowIntegerWord(info.base))
            ++integerWords;
          else
            otherWords = true;
        }
        break;
      case Tag::Modifier: {
        const std::string modifier = tree.Spelling(child);
        if (modifier == "*")
          ++info.pointers;
        else if (modifier == "&" || modifier == "&&")
          info.reference = true;
        if (parenthesis && modifier == "*") info.functionPointer = true;
        break;
      }
      case Tag::Specifier:
        if (storage != nullptr) {
          const std::string specifier = tree.Spelling(child);
          if (specifier == "static") storage->isStatic = true;
          if (specifier == "extern") storage->isExtern = true;
          if (specifier == "virtual") storage->isVirtual = true;
        }
        break;
      case Tag::Text: {
        const std::string_view text = tree.Text(child);
        if (HasChar(text, '(')) parenthesis = true;
        // `struct S`, `union U`: the name is a record's tag, whatever the
        // headers the markup lacks declare.
        if (previous == nullptr && !otherWords &&
            (text.find("struct") != std::string_view::npos ||
             text.find("union") != std::string_view::npos))
          recordTag = true;
        break;
      }
      default:
        // A type defined in place: `struct s { .. } x;`, `enum e { .. } y;`.
        if (IsRecordTag(tree.TagAt(child)) || tree.TagAt(child) == Tag::Enum) {
          otherWords = true;
          const NodeIndex name = RecordName(tree, child);
          if (name != kNoIndex) info.base = tree.Spelling(name);
          if (storage != nullptr) storage->recordDefinition = child;
        }
        break;
    }
  }
  // A typedef name stands for its type, with the levels written here on top.
  if (previous == nullptr) {
    info.narrowBase = integerWords > 0 && !otherWords;
    info.recordTag = recordTag && integerWords == 0;
    if (const auto found = typedefs.find(info.base); found != typedefs.end()) {
      const TypeInfo& named = found->second;
      info.pointers += named.pointers;
      info.functionPointer = info.functionPointer || named.functionPointer;
      info.basePointers = named.pointers;
      info.baseFunctionPointer = named.functionPointer;
      info.base = named.base;
      info.narrowBase = named.narrowBase;
      info.recordTag = named.recordTag;
    }
  }
  return info;
}

Declarator ReadDeclarator(const MarkupTree& tree, NodeIndex decl, const Declarator* previous,
                          const std::map<std::string, TypeInfo>& typedefs) {
  Declarator out;
  out.node = decl;
  out.line = tree.At(decl).line;
  NodeIndex type = tree.Child(decl, Tag::Type);
  const bool previousType = type != kNoIndex && tree.Text(type) == "prev" && previous != nullptr;
  out.type = ReadType(tree, type, previousType ? &previous->type : nullptr, typedefs, &out);
  if (previousType) {
    out.isStatic = previous->isStatic;
    out.isExtern = previous->isExtern;
  }
  for (NodeIndex child = tree.FirstChild(decl); child != kNoIndex; child = tree.Next(child)) {
    switch (tree.TagAt(child)) {
      case Tag::Name: {
        if (!out.qualifiedName.empty()) break;
        // `a[10]` is a name holding the identifier and its index.
        NodeIndex inner = tree.Child(child, Tag::Name);
        CountDimensions(tree, child, out.type);
        if (inner != kNoIndex && tree.Child(child, Tag::Index) != kNoIndex) {
          out.qualifiedName = QualifiedSpelling(tree, inner);
        } else {
          out.qualifiedName = QualifiedSpelling(tree, child);
        }
        break;
      }
      case Tag::Init:
        out.init = child;
        break;
      case Tag::ArgumentList:
        out.argumentList = child;
        break;
      case Tag::Block:
        out.braceList = child;
        break;
      case Tag::ParameterList:
        // `int (*cb)(int)`: parameters after the name make a function pointer.
        if (out.type.pointers > 0) out.type.functionPointer = true;
        break;
      case Tag::Index:
        AddDimension(out.type);
        break;
      case Tag::Text:
        // `int (*pa)[3]`, `int *(&t)[2]`: the bounds after the parenthesis.
        if (!out.qualifiedName.empty())
          for (char c : tree.Text(child))
            if (c == '[') AddDimension(out.type);
        break;
      default:
        break;
    }
  }
  // A pointer or reference to an array: the declarator holds its address.
  if (out.type.array && tree.Child(decl, Tag::Type) != kNoIndex) {
    const NodeIndex type = tree.Child(decl, Tag::Type);
    bool parenthesis = false;
    for (NodeIndex child = tree.FirstChild(type); child != kNoIndex; child = tree.Next(child))
      if (tree.TagAt(child) == Tag::Text && tree.Text(child).find('(') != std::string_view::npos)
        parenthesis = true;
    if (parenthesis) {
      out.type.functionPointer = false;
      if (!out.type.reference) {
        // (*pa)[3]: one pointer level to an array object of `base`.
        out.type.array = false;
        out.type.pointerToArray = true;
      }
    }
  }
  out.name = LastComponent(out.qualifiedName);
  return out;
}

std::vector<Declarator> ReadDeclarators(const MarkupTree& tree, NodeIndex statement,
                                        const std::map<std::string, TypeInfo>& typedefs) {
  std::vector<Declarator> out;
  for (NodeIndex child = tree.FirstChild(statement); child != kNoIndex; child = tree.Next(child)) {
    if (tree.TagAt(child) != Tag::Decl) continue;
    out.push_back(ReadDeclarator(tree, child, out.empty() ? nullptr : &out.back(), typedefs));
  }
  return out;
}

FunctionDeclaration ReadFunctionHead(const MarkupTree& tree, NodeIndex function,
                                     const std::string& className,
                                     const std::map<std::string, TypeInfo>& typedefs) {
  FunctionDeclaration out;
  out.line = tree.At(function).line;
  Declarator storage;
  const NodeIndex type = tree.Child(function, Tag::Type);
  if (type != kNoIndex) out.returnType = ReadType(tree, type, nullptr, typedefs, &storage);
  out.isStatic = storage.isStatic;
  const NodeIndex name = tree.Child(function, Tag::Name);
  std::string qualified = name != kNoIndex ? QualifiedSpelling(tree, name) : std::string();
  if (!className.empty() && Qualifier(qualified).empty()) qualified = className + "::" + qualified;
  out.name = qualified;
  out.className = Qualifier(qualified);
  if (const NodeIndex list = tree.Child(function, Tag::ParameterList); list != kNoIndex) {
    for (NodeIndex child = tree.FirstChild(list); child != kNoIndex; child = tree.Next(child)) {
      if (tree.TagAt(child) == Tag::Text) {
        if (tree.Text(child).find("...") != std::string_view::npos) out.variadic = true;
        continue;
      }
      if (tree.TagAt(child) != Tag::Parameter) continue;
      const NodeIndex decl = tree.Child(child, Tag::Decl);
      Declarator parameter = decl != kNoIndex ? ReadDeclarator(tree, decl, nullptr, typedefs)
                                              : ReadDeclarator(tree, child, nullptr, typedefs);
      out.prototyped = true;
      if (tree.SourceText(child).find("...") != std::string::npos) {
        out.variadic = true;
        continue;
      }
      // `f(void)` declares no parameter.
      if (parameter.name.empty() && parameter.type.base == "void" && parameter.type.pointers == 0)
        continue;
      // Array parameters are pointers (a reference to an array stays one).
      if (parameter.type.array && !parameter.type.reference) {
        parameter.type.array = false;
        ++parameter.type.pointers;
        // `int *m[][2]` is `int *(*m)[2]`: a pointer to the rows.
        if (parameter.type.innerDimensions > 0) {
          parameter.type.pointerToArray = true;
          parameter.type.innerDimensions = 0;
        }
      }
      out.parameterNames.push_back(parameter.name);
      out.parameterTypes.push_back(parameter.type);
    }
  }
  out.hasBody = tree.Child(function, Tag::Block) != kNoIndex;
  return out;
}

}  // namespace VantorAnalysis
