// AstMarkerImpl.hpp - the class behind MarkTranslationUnit: one marking function per kind
// of declaration, statement and expression, all adding spans over byte offsets of the main
// file. Private to the front end: not installed, and in no header set.
//
// Every helper tolerates a location it cannot place (a macro expansion, an
// invalid location): it adds nothing for that part, and the bytes stay text
// inside the enclosing element.
//
// The methods are defined by construct:
//   AstMarker.cpp              the entry point, the helpers over offsets and tokens
//   AstMarkerTypes.cpp         types and names, from their tokens
//   AstMarkerDeclarations.cpp  declarations and declarators, functions and templates,
//                              classes, structs, unions, enums, namespaces and linkage
//   AstMarkerStatements.cpp    statements
//   AstMarkerExpressions.cpp   expressions and macro uses
#ifndef VANTOR_FRONTEND_ASTMARKERIMPL_HPP
#define VANTOR_FRONTEND_ASTMARKERIMPL_HPP

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <clang/AST/ASTContext.h>
#include <clang/AST/Decl.h>
#include <clang/AST/DeclCXX.h>
#include <clang/AST/DeclTemplate.h>
#include <clang/AST/Expr.h>
#include <clang/AST/ExprCXX.h>
#include <clang/AST/Stmt.h>
#include <clang/AST/StmtCXX.h>
#include <clang/AST/TypeLoc.h>
#include <clang/Lex/Lexer.h>

#include "frontend/MarkupSpan.hpp"
#include "frontend/SourceText.hpp"

namespace VantorFrontend {
namespace detail {

using clang::dyn_cast;
using clang::dyn_cast_or_null;
using clang::isa;
using clang::tok::TokenKind;

// The words of a type (AstMarkerTypes.cpp).
bool IsSpecifierWord(std::string_view word);
bool IsTagWord(std::string_view word);
bool IsAttributeWord(std::string_view word);
// Takes a token kind where the three functions above take spelling. Clang's raw lexer reports
// keywords as plain identifiers, so `const` or `struct` can only be told apart by text, while
// punctuators such as `*` and `&` keep a kind of their own.
bool IsModifierKind(TokenKind kind);

// Walks the AST for structure and adds spans by byte offset. The context, text and span list are
// held by reference and must outlive the marker; only the macro names are copied. The reference
// and const members also rule out assignment.
class Marker {
 public:
  // Members are initialised in declaration order, not in the order of this list. That is harmless
  // because sources_ and language_ read the parameter `context`, not the member context_.
  // Duplicate macro names collapse in the set.
  Marker(clang::ASTContext& context, const SourceText& text, MarkupSpanList& spans,
         const std::vector<std::string>& macroNames, bool preprocessed)
      : macroNames_(macroNames.begin(), macroNames.end()),
        preprocessed_(preprocessed),
        context_(context),
        sources_(context.getSourceManager()),
        language_(context.getLangOpts()),
        text_(text),
        spans_(spans) {}

  // The translation unit is the root of Clang's tree and also holds declarations that came from
  // included headers. Nothing is reset here, so a second call would add to the same span list with
  // declaringUses_ as the first call left it.
  void MarkUnit() { MarkDeclContext(context_.getTranslationUnitDecl()); }

 private:
  // ----- small helpers over offsets -------------------------------------------------------
  // (here, but MacroUseOf and Tokens: AstMarker.cpp)
  void Add(std::size_t begin, std::size_t end, const char* name, const char* attributes = "") {
    spans_.Add(begin, end, name, attributes);
  }
  // Lets the result of Range, TokenAt or CharAt be passed straight in: an empty optional adds no
  // span, so callers need no check of their own.
  void Add(const std::optional<ByteRange>& range, const char* name, const char* attributes = "") {
    if (range) spans_.Add(range->begin, range->end, name, attributes);
  }
  std::optional<std::size_t> Offset(clang::SourceLocation location) const {
    return text_.Offset(location);
  }
  std::optional<std::size_t> TokenEnd(clang::SourceLocation location) const {
    return text_.TokenEnd(location);
  }
  // A clang::SourceRange normally ends at the start of its last token. For `a + bcd` at offset 0
  // the end location is 4, while the bytes run to 7, so a raw end location must not be used as the
  // end of a span.
  std::optional<ByteRange> Range(clang::SourceRange range) const { return text_.Range(range); }
  // Accepts null, so absent children such as a missing `else` or an empty `for` initialiser can be
  // passed unchecked.
  std::optional<ByteRange> Range(const clang::Stmt* statement) const {
    return statement ? Range(statement->getSourceRange()) : std::nullopt;
  }
  // Start and end are looked up separately and either may fail; half a range is never returned. A
  // `while` at offset 10 gives 10 to 15, the end being one past the last byte.
  std::optional<ByteRange> TokenAt(clang::SourceLocation location) const {
    const std::optional<std::size_t> begin = Offset(location);
    const std::optional<std::size_t> end = TokenEnd(location);
    if (!begin || !end) return std::nullopt;
    return ByteRange{*begin, *end};
  }
  // The token of a single-character punctuator at location, as a range.
  std::optional<ByteRange> CharAt(clang::SourceLocation location) const {
    // The length is fixed at one byte, not measured. This matters for the `>>` that closes two
    // template argument lists, which the lexer can read as a single token: each `>` still gets its
    // own range. A longer token such as `->` would be covered only in part.
    const std::optional<std::size_t> at = Offset(location);
    if (!at) return std::nullopt;
    return ByteRange{*at, *at + 1};
  }
  std::optional<ByteRange> MacroUseOf(clang::SourceLocation location) const;
  std::vector<RawToken> Tokens(std::size_t begin, std::size_t end) const;

  // ----- types and names from their tokens -------------------------------------------------
  // (AstMarkerTypes.cpp)
  static std::size_t MatchClose(const std::vector<RawToken>& tokens, std::size_t open,
                                std::size_t limit);
  // In the methods that take a token vector, positions are indices into that vector; elsewhere, as
  // in Add, they are byte offsets. Both are std::size_t, so the compiler will not catch a mix-up.
  std::size_t ComponentEnd(const std::vector<RawToken>& tokens, std::size_t i,
                           std::size_t limit) const;
  std::size_t ChainEnd(const std::vector<RawToken>& tokens, std::size_t i, std::size_t limit) const;
  void MarkChainTokens(const std::vector<RawToken>& tokens, std::size_t i, std::size_t end);
  void MarkGenericArguments(const std::vector<RawToken>& tokens, std::size_t open,
                            std::size_t close);
  void MarkTypeSequence(const std::vector<RawToken>& tokens, std::size_t i, std::size_t limit);
  void MarkTypeTokens(std::size_t begin, std::size_t end, std::optional<ByteRange> hole = {});
  void MarkNameRange(std::optional<ByteRange> range);

  // ----- declarations -----------------------------------------------------------------------
  // (AstMarkerDeclarations.cpp)
  bool InMainFile(const clang::Decl* decl) const;
  static bool IsEmbeddedTag(const clang::Decl* decl);
  static bool IsDeclaratorGroupMember(const clang::Decl* decl);
  void MarkDeclContext(const clang::DeclContext* context);
  void MarkDecl(const clang::Decl* decl);
  void MarkUsing(const clang::Decl* decl);
  // Clang has no node for a whole declaration list: `int a = 1, *b;` is two sibling variables
  // whose ranges both start at the same `int`. Marking them one by one would cover the shared
  // specifiers twice. Likewise `struct S { int x; } v;` yields the struct and the variable as
  // siblings.
  void MarkDeclaratorGroup(const std::vector<const clang::Decl*>& group,
                           const clang::TagDecl* embedded);
  bool MarkDeclaredByMacro(const clang::Decl* decl);
  void MarkMacroUseOnce(ByteRange use);
  void MarkDeclarators(const std::vector<const clang::Decl*>& group, std::size_t begin,
                       const clang::TagDecl* embedded);
  std::size_t MarkTypedef(const clang::TypedefDecl* alias, std::size_t begin, bool first,
                          std::optional<ByteRange> hole);
  // The function part may lie below other layers: in `void (*f)(int)` the outermost type is a
  // pointer, then parentheses, then the function. A plain `int x` has none, hence the optional.
  static std::optional<clang::FunctionTypeLoc> DeclaratorFunction(clang::TypeLoc loc);
  void MarkDeclaratorParameters(const clang::TypeSourceInfo* info, std::size_t from,
                                std::size_t end);
  void MarkDeclaratorArrays(const clang::TypeSourceInfo* info, std::size_t from, std::size_t end);
  std::size_t MarkDeclarator(const clang::DeclaratorDecl* decl, std::size_t begin, bool first,
                             std::optional<ByteRange> hole);
  // The returned pointers are not owned; the nodes belong to the ASTContext.
  std::vector<const clang::Expr*> InitArguments(const clang::Expr* init) const;
  void MarkArgumentList(std::size_t open, std::size_t end,
                        const std::vector<const clang::Expr*>& arguments);

  // ----- functions ---------------------------------------------------------------------------
  // (AstMarkerDeclarations.cpp)
  void MarkFunctionFromMacro(const clang::FunctionDecl* function, ByteRange use);
  void MarkFunction(const clang::FunctionDecl* function, std::optional<std::size_t> begin);
  void MarkParameters(const clang::FunctionDecl* function, std::size_t open, std::size_t close);
  // Takes the bare parameter list because a function pointer type has parameters but no
  // FunctionDecl to read them from.
  void MarkParameterDecls(llvm::ArrayRef<clang::ParmVarDecl*> parameters, std::size_t open,
                          std::size_t close);
  void MarkTrailingSpecifiers(std::size_t begin, std::size_t end);
  std::optional<ByteRange> MarkMemberInitializers(const clang::CXXConstructorDecl* ctor,
                                                  std::size_t from, std::size_t end);
  // The templated declaration's own range starts after the parameter list, at `class` for
  // instance, so the range beginning at `template` is passed separately.
  void MarkTemplate(const clang::TemplateParameterList* parameters, const clang::Decl* templated,
                    clang::SourceRange whole);

  // ----- classes, structs, unions, enums, namespaces ------------------------------------------
  // (AstMarkerDeclarations.cpp)
  void MarkRecord(const clang::RecordDecl* record, std::optional<std::size_t> begin,
                  bool standalone);
  void MarkEnum(const clang::EnumDecl* enumeration, std::optional<std::size_t> begin,
                bool standalone);
  void MarkNamespace(const clang::NamespaceDecl* ns);
  void MarkLinkage(const clang::LinkageSpecDecl* linkage);

  // ----- statements ----------------------------------------------------------------------------
  // (AstMarkerStatements.cpp)
  std::optional<std::size_t> StatementEnd(const clang::Stmt* statement) const;
  std::optional<std::size_t> StatementMacroUse(const clang::Stmt* statement) const;
  void MarkBody(const clang::Stmt* body);
  // For `if (int n = f())` Clang keeps the variable apart from the condition, which is then just
  // an implicit read of `n`. Both are passed so that the written declaration is not lost.
  void MarkCondition(clang::SourceLocation open, clang::SourceLocation close,
                     const clang::Expr* condition, const clang::VarDecl* variable);
  void MarkConditionContent(const clang::Expr* condition, const clang::VarDecl* variable);
  // An `else if` is an IfStmt nested in the else branch and starts at its own `if`. With `else` at
  // 20 and `if` at 25, the node alone gives only 25.
  void MarkIf(const clang::IfStmt* branch, std::optional<std::size_t> elseBegin);
  void MarkFor(const clang::ForStmt* loop);
  // Clang adds hidden range, begin and end variables to this loop, so visiting all its children
  // would reach nodes that nobody wrote.
  void MarkRangeFor(const clang::CXXForRangeStmt* loop);
  void MarkLoopVariable(const clang::VarDecl* variable, std::size_t begin, std::size_t end);
  bool MarkMacroStatement(const clang::Stmt* statement);
  bool MarkMacroIf(const clang::IfStmt* branch);
  bool MarkStatementInsideMacro(const clang::Stmt* statement);
  // The range of an expression statement leaves out the semicolon: for `f();` it stops at the `)`.
  // The statement's end therefore needs StatementEnd rather than Range.
  void MarkStatement(const clang::Stmt* statement);
  void Keyword(clang::SourceLocation keyword, const clang::Stmt* statement, const char* element);
  void MarkCaseLabel(clang::SourceLocation keyword, clang::SourceLocation colon,
                     const char* element);
  void MarkDeclStatement(const clang::DeclStmt* statement);

  // ----- expressions -------------------------------------------------------------------------
  // (AstMarkerExpressions.cpp)
  static const clang::Expr* Strip(const clang::Expr* expression);
  void MarkExpr(const clang::Expr* expression);
  void Operator(clang::SourceLocation location);
  bool MarkMacroUse(std::optional<ByteRange> range);
  static bool Chainable(const clang::Expr* expression);
  // The tree is nested against reading order: in `a.b().c[0]` the outermost node is the subscript
  // and `a` is the innermost. Source order is reached by going down to the base first.
  void MarkChain(const clang::Expr* expression);
  void MarkChainParts(const clang::Expr* expression);
  std::optional<ByteRange> MemberNameRange(const clang::MemberExpr* member) const;
  void MarkIndex(const clang::ArraySubscriptExpr* subscript);
  // Clang's argument list includes defaulted arguments: `f(1)` calling `void f(int, int = 2)` has
  // two, of which one is written.
  void MarkCall(const clang::Expr* call, const clang::Expr* callee,
                const std::vector<const clang::Expr*>& arguments, clang::SourceLocation rparen);
  void MarkLiteral(const clang::Expr* expression, const char* type);
  void MarkFlat(const clang::Expr* expression);
  void MarkFlatByKind(const clang::Expr* expression);
  void MarkMemberOrSubscript(const clang::Expr* expression);
  void MarkCStyleCast(const clang::CStyleCastExpr* cast);
  // Clang can keep two forms of a list, one as written and one completed with implicit values, so
  // the number of elements may exceed what the source shows.
  void MarkInitList(const clang::InitListExpr* list);
  void MarkDelete(const clang::CXXDeleteExpr* release);
  // Operands are call arguments here, the left one first even for member operators. Postfix `x++`
  // carries an additional dummy integer that has no text of its own.
  void MarkOperatorCall(const clang::CXXOperatorCallExpr* call);
  void MarkNamedCast(const clang::CXXNamedCastExpr* cast);
  // The operand is either a type, as in `sizeof(int)`, or an expression, as in `sizeof x`; the
  // expression may be fetched only in the second case.
  void MarkSizeof(const clang::UnaryExprOrTypeTraitExpr* trait);
  void MarkConstructorCall(const clang::Expr* expression, clang::SourceRange parens,
                           const std::vector<const clang::Expr*>& arguments);
  // The captures of a LambdaExpr include implicit ones, so `[=]` can list variables that are not
  // named between the brackets.
  void MarkLambda(const clang::LambdaExpr* lambda);
  void MarkDesignatedInit(const clang::DesignatedInitExpr* designated);
  void MarkNew(const clang::CXXNewExpr* allocation);
  void MarkCompoundLiteral(const clang::CompoundLiteralExpr* literal);
  bool MarkVaArg(const clang::VAArgExpr* argument);

  // The transparent comparator std::less<> allows lookup by std::string_view without building a
  // temporary string.
  const std::set<std::string, std::less<>> macroNames_;  // names the caller says are macros
  // State of the whole marker, not of one call, so it stays in force through nested marking.
  // Function pointer parameters can nest, so code that sets it should put back the previous value.
  bool typeOnlyParameters_ = false;  // marking the parameters of a function pointer type
  /// The main file is preprocessed text: its line markers name other files, but
  /// every declaration in it is marked.
  bool preprocessed_ = false;
  // One macro use can expand to several declarations, which all lead back to the same start
  // offset. The set lets the second one find that offset already present. The start alone is
  // enough, as two uses cannot begin at the same byte.
  std::set<std::size_t> declaringUses_;  // starts of the macro uses marked for a declaration
  clang::ASTContext& context_;
  const clang::SourceManager& sources_;
  const clang::LangOptions& language_;
  const SourceText& text_;
  // Const methods cannot call Add, but constness does not reach through a reference: a direct
  // spans_.Add in a const method would still compile.
  MarkupSpanList& spans_;
};

}  // namespace detail
}  // namespace VantorFrontend

#endif  // VANTOR_FRONTEND_ASTMARKERIMPL_HPP
