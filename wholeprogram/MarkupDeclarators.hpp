// MarkupDeclarators.hpp - reads declarators and function heads from markup trees.
//
// Both walks of the whole-program analysis need the same facts from a `decl`,
// a `type` or a function element: the declared name, the base type, pointer
// levels, references, arrays, function pointers, storage specifiers, the
// initialiser, and for functions their parameters and whether they are
// variadic. Declarators that share a statement (`int *p, q;`) pass the
// previous one in, since a later declarator's `type ref="prev"` holds only its
// own modifiers. Analysis layer; the functions borrow the tree they read.
#ifndef VANTOR_WHOLEPROGRAM_MARKUPDECLARATORS_HPP
#define VANTOR_WHOLEPROGRAM_MARKUPDECLARATORS_HPP

#include <map>
#include <string>
#include <vector>

#include "policies/MarkupTree.hpp"
#include "wholeprogram/ProgramDeclarations.hpp"

namespace VantorAnalysis {

using VantorPolicies::kNoIndex;
using VantorPolicies::MarkupTree;
using VantorPolicies::NodeIndex;
using VantorPolicies::Tag;

struct Declarator {
  std::string name;  ///< the identifier; the last part of a qualified name
  std::string qualifiedName;
  TypeInfo type;
  bool isStatic = false;
  bool isExtern = false;
  bool isVirtual = false;
  NodeIndex node = kNoIndex;          ///< the decl (or parameter) element
  NodeIndex init = kNoIndex;          ///< the `init` element, if any
  NodeIndex argumentList = kNoIndex;  ///< constructor arguments: `A a(1)`
  NodeIndex braceList = kNoIndex;     ///< a list without `=`: `A a{1, 2}`
  /// A struct, union or class defined inside the type (`struct S {..} s;`).
  NodeIndex recordDefinition = kNoIndex;
  int line = 0;
};

/// The type of a `type` element; `previous` stands for a `type ref="prev"`.
/// Typedef names found in `typedefs` are replaced by what they name.
TypeInfo ReadType(const MarkupTree& tree, NodeIndex type, const TypeInfo* previous,
                  const std::map<std::string, TypeInfo>& typedefs, Declarator* storage = nullptr);

/// One `decl` element (or a `parameter` without one).
Declarator ReadDeclarator(const MarkupTree& tree, NodeIndex decl, const Declarator* previous,
                          const std::map<std::string, TypeInfo>& typedefs);

/// The declarators of a `decl_stmt`, `typedef` or of a field list, in order.
std::vector<Declarator> ReadDeclarators(const MarkupTree& tree, NodeIndex statement,
                                        const std::map<std::string, TypeInfo>& typedefs);

/// The head of a function, function_decl, constructor or destructor element.
/// `className` is the enclosing class for methods written inside it.
FunctionDeclaration ReadFunctionHead(const MarkupTree& tree, NodeIndex function,
                                     const std::string& className,
                                     const std::map<std::string, TypeInfo>& typedefs);

/// Whether the node stands for nothing in the code: text of blanks only, or a comment.
/// Wherever the markup allows white space between two parts it allows these.
bool IsFiller(const MarkupTree& tree, NodeIndex node);

/// The spelling of a possibly qualified name element ("ns::A::f"), template
/// argument lists left out.
std::string QualifiedSpelling(const MarkupTree& tree, NodeIndex name);
/// The last component of a qualified name: "f" for "ns::A::f".
std::string LastComponent(const std::string& qualified);
/// All but the last component: "ns::A" for "ns::A::f"; "" without "::".
std::string Qualifier(const std::string& qualified);

/// @name Kinds of element
/// @{
/// A struct, class or union.
bool IsRecordTag(Tag tag);
/// A function, constructor or destructor with its body.
bool IsFunctionTag(Tag tag);
/// A function, constructor or destructor declared without a body.
bool IsFunctionDeclTag(Tag tag);
/// @}

/// The name element of a struct, union or class element; kNoIndex if anonymous.
NodeIndex RecordName(const MarkupTree& tree, NodeIndex record);

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_MARKUPDECLARATORS_HPP
