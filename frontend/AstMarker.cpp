// AstMarker.cpp - one marking function per kind of declaration, statement
// and expression, all adding spans over byte offsets of the main file.
//
// Every helper tolerates a location it cannot place (a macro expansion, an
// invalid location): it adds nothing for that part, and the bytes stay text
// inside the enclosing element.
#include "frontend/AstMarker.hpp"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <clang/AST/Decl.h>
#include <clang/AST/DeclCXX.h>
#include <clang/AST/DeclTemplate.h>
#include <clang/AST/Expr.h>
#include <clang/AST/ExprCXX.h>
#include <clang/AST/Stmt.h>
#include <clang/AST/StmtCXX.h>
#include <clang/AST/TypeLoc.h>
#include <clang/Lex/Lexer.h>

namespace VantorFrontend {

namespace {

using clang::dyn_cast;
using clang::dyn_cast_or_null;
using clang::isa;
using clang::tok::TokenKind;

// Keywords reach this code as raw identifiers, so they are recognised by their spelling, with an
// exact match. The answer is used in three ways: MarkTypeSequence marks such a word as a
// specifier, ChainEnd refuses it as part of a name, and MarkTrailingSpecifiers looks for it after
// a parameter list. The access words are listed because MarkRecord passes each base, such as
// `public Base`, through MarkTypeTokens.
bool IsSpecifierWord(std::string_view word) {
  static const std::string_view kWords[] = {
      "static",   "extern",       "const",         "volatile",     "inline",     "register",
      "mutable",  "constexpr",    "consteval",     "constinit",    "virtual",    "explicit",
      "friend",   "thread_local", "_Thread_local", "restrict",     "__restrict", "__restrict__",
      "__inline", "__inline__",   "_Noreturn",     "__volatile__", "__const",    "public",
      "private",  "protected",    "_Atomic"};
  // A linear scan over a short fixed table. The views point at string literals, so the static
  // table needs no lifetime care.
  for (const std::string_view known : kWords)
    if (known == word) return true;
  return false;
}

// These words introduce a type but get no element of their own. MarkTypeSequence steps over them,
// so `struct node` gives one name for `node` and leaves `struct` as text, and ChainEnd stops at
// them.
bool IsTagWord(std::string_view word) {
  return word == "struct" || word == "class" || word == "union" || word == "enum" ||
         word == "typename";
}

// Words that take a parenthesised argument and say nothing about the type's shape.
bool IsAttributeWord(std::string_view word) {
  // The word alone is matched here. Skipping the argument in parentheses is left to
  // MarkTypeSequence, which calls MatchClose on the `(` that follows.
  return word == "__attribute__" || word == "__attribute" || word == "__declspec" ||
         word == "alignas" || word == "_Alignas" || word == "__asm__" || word == "asm" ||
         word == "__asm";
}

// The raw lexer delivers `&&` as one token, so `T &&` gets a single modifier over both characters
// and not two.
bool IsModifierKind(TokenKind kind) {
  return kind == clang::tok::star || kind == clang::tok::amp || kind == clang::tok::ampamp;
}

// Walks the AST from the translation unit down and adds one span for each element. AST nodes say
// what a construct is, and the token helpers find the parts that have no location of their own. An
// enclosing element is added before the elements inside it, also where both cover the same bytes,
// as with `argument` and `expr`, so keep that order when changing a method. The two mutable
// members carry state between calls: which macro uses are already marked, and whether parameters
// are being marked as types only.
class Marker {
 public:
  // The macro names are copied into a set for lookup. The context, the text and the span list are
  // kept as references, so they must outlive the marker.
  Marker(clang::ASTContext& context, const SourceText& text, MarkupSpanList& spans,
         const std::vector<std::string>& macroNames)
      : macroNames_(macroNames.begin(), macroNames.end()),
        context_(context),
        sources_(context.getSourceManager()),
        language_(context.getLangOpts()),
        text_(text),
        spans_(spans) {}

  // The translation unit also holds the declarations of included headers. MarkDeclContext filters
  // those out, so starting at the top is enough.
  void MarkUnit() { MarkDeclContext(context_.getTranslationUnitDecl()); }

 private:
  // ----- small helpers over offsets -------------------------------------------------------

  void Add(std::size_t begin, std::size_t end, const char* name, const char* attributes = "") {
    spans_.Add(begin, end, name, attributes);
  }
  // Takes the result of a lookup directly, so a caller can write Add(TokenAt(location), "name")
  // without a test: an empty range adds nothing.
  void Add(const std::optional<ByteRange>& range, const char* name, const char* attributes = "") {
    if (range) spans_.Add(range->begin, range->end, name, attributes);
  }
  std::optional<std::size_t> Offset(clang::SourceLocation location) const {
    return text_.Offset(location);
  }
  std::optional<std::size_t> TokenEnd(clang::SourceLocation location) const {
    return text_.TokenEnd(location);
  }
  std::optional<ByteRange> Range(clang::SourceRange range) const { return text_.Range(range); }
  // Accepts a null statement and answers with nothing, so optional children can be passed without
  // a check by the caller.
  std::optional<ByteRange> Range(const clang::Stmt* statement) const {
    return statement ? Range(statement->getSourceRange()) : std::nullopt;
  }
  // Needs both ends: a token whose start can be placed but whose end cannot is treated as not
  // placed at all.
  std::optional<ByteRange> TokenAt(clang::SourceLocation location) const {
    const std::optional<std::size_t> begin = Offset(location);
    const std::optional<std::size_t> end = TokenEnd(location);
    if (!begin || !end) return std::nullopt;
    return ByteRange{*begin, *end};
  }
  // The token of a single-character punctuator at location, as a range.
  std::optional<ByteRange> CharAt(clang::SourceLocation location) const {
    // No lexing takes place: the range is simply one byte from the location. Use it where the
    // character is known to be a single one, such as the `;` of an empty statement or the default
    // sigil of a lambda capture.
    const std::optional<std::size_t> at = Offset(location);
    if (!at) return std::nullopt;
    return ByteRange{*at, *at + 1};
  }

  // The macro use as written that location was expanded from (the outermost one), or
  // nothing for a location written in the file.
  std::optional<ByteRange> MacroUseOf(clang::SourceLocation location) const {
    // Callers read an empty result as "written in the file" and go on with the normal marking, so
    // this test decides which path a declaration or statement takes.
    if (location.isInvalid() || !location.isMacroID()) return std::nullopt;
    // The expansion range is expressed in file locations, even when the location lies several
    // macros deep. That is why the result covers the outermost use.
    const clang::CharSourceRange use = sources_.getExpansionRange(location);
    const std::optional<std::size_t> begin = Offset(use.getBegin());
    // In a token range the end location is the start of the last token, so the token's length has
    // to be added. In a character range the end already lies past the last character.
    const std::optional<std::size_t> end =
        use.isTokenRange() ? TokenEnd(use.getEnd()) : Offset(use.getEnd());
    // A use that is empty or runs backwards is dropped here, so callers can rely on end being
    // greater than begin.
    if (!begin || !end || *end <= *begin) return std::nullopt;
    return ByteRange{*begin, *end};
  }

  std::vector<RawToken> Tokens(std::size_t begin, std::size_t end) const {
    std::vector<RawToken> tokens;
    text_.Lex(begin, end, [&](const RawToken& token) {
      if (token.kind != clang::tok::comment && token.end <= end) tokens.push_back(token);
    });
    return tokens;
  }

  // ----- types and names from their tokens -------------------------------------------------

  // Index just past the token that closes the bracket opened at tokens[open].
  static std::size_t MatchClose(const std::vector<RawToken>& tokens, std::size_t open,
                                std::size_t limit) {
    // Angle brackets are counted apart from round, square and curly ones, because a raw `<` may be
    // a bracket or a comparison, and the two groups must not cancel each other out.
    int angles = 0;
    int parens = 0;
    for (std::size_t i = open; i < limit; ++i) {
      switch (tokens[i].kind) {
        case clang::tok::less:
          ++angles;
          break;
        case clang::tok::greater:
          --angles;
          break;
        // The raw lexer gives `>>` as one token, which closes two levels. For
        // `vector<vector<int>>`, starting at the first `<`, the count goes 1, 2, 0 and the result
        // is the index after `>>`.
        case clang::tok::greatergreater:
          angles -= 2;
          break;
        case clang::tok::l_paren:
        case clang::tok::l_square:
        case clang::tok::l_brace:
          ++parens;
          break;
        case clang::tok::r_paren:
        case clang::tok::r_square:
        case clang::tok::r_brace:
          --parens;
          break;
        default:
          break;
      }
      // The kind of the opening token decides which counter is the main one, but both must be back
      // at zero or below. In `<(a), b>` the `)` brings the round count to 0 while the angle count
      // is still 1, so the scan goes on to the `>`.
      const bool angleOpen = tokens[open].kind == clang::tok::less;
      if ((angleOpen ? angles : parens) <= 0 && (angleOpen ? parens : angles) <= 0 && i > open)
        return i + 1;
    }
    // With no closing token the limit itself is returned. The result therefore stays within the
    // caller's range and can be used as an end index.
    return limit;
  }

  // One component of a name: an identifier, `~X`, or `operator` and its symbol.
  std::size_t ComponentEnd(const std::vector<RawToken>& tokens, std::size_t i,
                           std::size_t limit) const {
    // `~X` is taken as one component of two tokens, so a destructor's name is marked as a whole. A
    // `~` with no identifier after it falls through to the last return and counts as one token.
    if (tokens[i].kind == clang::tok::tilde && i + 1 < limit &&
        tokens[i + 1].kind == clang::tok::raw_identifier)
      return i + 2;
    if (tokens[i].kind == clang::tok::raw_identifier && tokens[i].text == "operator") {
      // For `operator+` the component is two tokens, the word and its symbol. For `operator()` and
      // `operator[]` it is three, because the brackets arrive as two separate tokens. The min
      // keeps the result inside the range when the closing one is cut off.
      std::size_t j = i + 1;
      if (j < limit &&
          (tokens[j].kind == clang::tok::l_paren || tokens[j].kind == clang::tok::l_square))
        j = std::min(limit, j + 2);  // operator() and operator[]
      else if (j < limit)
        ++j;
      return j;
    }
    return i + 1;
  }

  // The end of the name chain starting at tokens[i]: components joined by `::`,
  // each with an optional generic argument list.
  std::size_t ChainEnd(const std::vector<RawToken>& tokens, std::size_t i,
                       std::size_t limit) const {
    // Returns an index one past the chain. For the tokens of `std::vector<int>::iterator` that is
    // 8: std, `::`, vector, `<`, int, `>`, `::` and iterator. When no name starts at i the result
    // is i itself, which callers use to see that there is no chain.
    std::size_t j = i;
    // A leading `::`, as in `::ns::f`, belongs to the chain although no component stands before
    // it.
    if (j < limit && tokens[j].kind == clang::tok::coloncolon) ++j;
    while (j < limit) {
      const RawToken& token = tokens[j];
      const bool component =
          token.kind == clang::tok::raw_identifier || token.kind == clang::tok::tilde;
      // Raw tokens do not tell keywords from names, so words such as `const` or `struct` have to
      // be refused by their text. Otherwise they would be marked as names.
      if (!component || (token.kind == clang::tok::raw_identifier &&
                         (IsSpecifierWord(token.text) || IsTagWord(token.text))))
        break;
      j = ComponentEnd(tokens, j, limit);
      // A `<` after a name opens generic arguments only in C++. In C it can only be a comparison,
      // so the chain ends before it.
      if (language_.CPlusPlus && j < limit && tokens[j].kind == clang::tok::less)
        j = MatchClose(tokens, j, limit);
      // The chain goes on only if something follows the `::`. A trailing `::` at the limit is left
      // outside the chain.
      if (j < limit && tokens[j].kind == clang::tok::coloncolon && j + 1 < limit) {
        ++j;
        continue;
      }
      break;
    }
    return j;
  }

  // Marks the tokens [i, end), a chain whose end came from ChainEnd. `std::max` gives a name over
  // the whole, then the name `std`, the operator `::` and the name `max`. A single identifier
  // gives just one name.
  void MarkChainTokens(const std::vector<RawToken>& tokens, std::size_t i, std::size_t end) {
    // The outer name is added only when there is more than one part. `~X` has two tokens but is
    // one component, and a chain that begins with `operator` gets its name from the loop below, so
    // neither receives a second enclosing name here.
    const bool compound = end - i > 1 && !(tokens[i].kind == clang::tok::tilde && end - i == 2);
    if (compound && tokens[i].text != "operator") Add(tokens[i].begin, tokens[end - 1].end, "name");
    std::size_t j = i;
    while (j < end) {
      const RawToken& token = tokens[j];
      if (token.kind == clang::tok::coloncolon) {
        Add(token.begin, token.end, "operator");
        ++j;
      } else if (token.kind == clang::tok::less) {
        // The loop is bounded by this chain's end, so MatchClose cannot run into tokens that
        // belong to something else. The arguments are marked from here, and the scan then
        // continues after the closing bracket.
        const std::size_t close = MatchClose(tokens, j, end);
        MarkGenericArguments(tokens, j, close);
        j = close;
      } else {
        const std::size_t componentEnd = ComponentEnd(tokens, j, end);
        Add(token.begin, tokens[componentEnd - 1].end, "name");
        // For an operator function the symbol gets its own name inside the name of the component:
        // `operator==` is marked as a whole, and `==` again within it.
        if (token.text == "operator" && componentEnd > j + 1)
          Add(tokens[j + 1].begin, tokens[componentEnd - 1].end, "name");
        j = componentEnd;
      }
    }
  }

  // `<` ... `>` with one argument per top-level comma.
  void MarkGenericArguments(const std::vector<RawToken>& tokens, std::size_t open,
                            std::size_t close) {
    // The close index is one past the closing bracket, as MatchClose returns it, hence the `close
    // - 1` here and below.
    Add(tokens[open].begin, tokens[close - 1].end, "argument_list", " type=\"generic\"");
    std::size_t first = open + 1;
    // Depth counts nested `<` and `(`, so a comma inside them does not split. In `map<int, pair<a,
    // b> >` the first comma is at depth 0 and ends `int`. The second is at depth 1 and is passed
    // over, which gives two arguments: `int` and `pair<a, b>`.
    int depth = 0;
    const std::size_t last = close - 1;  // the closing `>`
    for (std::size_t i = open + 1; i <= last; ++i) {
      const TokenKind kind = tokens[i].kind;
      if (kind == clang::tok::less || kind == clang::tok::l_paren) ++depth;
      if ((kind == clang::tok::greater || kind == clang::tok::r_paren) && depth > 0 && i != last)
        --depth;
      // The closing bracket ends the last argument just as a comma ends the ones before it, so one
      // branch serves both.
      if ((kind == clang::tok::comma && depth == 0) || i == last) {
        // With no tokens between the separators nothing is added, so `<>` gives an argument list
        // without arguments.
        if (i > first) {
          Add(tokens[first].begin, tokens[i - 1].end, "argument");
          Add(tokens[first].begin, tokens[i - 1].end, "expr");
          // Each argument is read as a type. In `array<int, 4>` the `4` is neither an identifier
          // nor a modifier, so it stays plain text inside its `expr`.
          MarkTypeSequence(tokens, first, i);
        }
        first = i + 1;
      }
    }
  }

  // Specifiers, names and modifiers of a type, from its tokens.
  void MarkTypeSequence(const std::vector<RawToken>& tokens, std::size_t i, std::size_t limit) {
    // Reads the tokens from left to right and moves i forward in every branch, so the loop ends.
    // `const struct node *` gives the specifier `const`, no element for `struct`, the name `node`
    // and the modifier `*`.
    while (i < limit) {
      const RawToken& token = tokens[i];
      if (token.kind == clang::tok::raw_identifier) {
        if (IsSpecifierWord(token.text)) {
          Add(token.begin, token.end, "specifier");
          ++i;
          continue;
        }
        if (IsTagWord(token.text)) {
          ++i;
          continue;
        }
        // The word and its parenthesised argument are both skipped. Without this, the names inside
        // `__attribute__((packed))` would be marked as parts of the type.
        if (IsAttributeWord(token.text)) {
          ++i;
          if (i < limit && tokens[i].kind == clang::tok::l_paren) i = MatchClose(tokens, i, limit);
          continue;
        }
      }
      // Must come after the tests for special words, since those are raw identifiers too. A
      // leading `::` is accepted so that `::ns::T` is marked as one chain.
      if (token.kind == clang::tok::raw_identifier || token.kind == clang::tok::coloncolon) {
        const std::size_t end = ChainEnd(tokens, i, limit);
        if (end > i) {
          MarkChainTokens(tokens, i, end);
          i = end;
          continue;
        }
      }
      // Tokens that are not modifiers, such as brackets and numbers, get no element and remain
      // text of the enclosing type.
      if (IsModifierKind(token.kind)) Add(token.begin, token.end, "modifier");
      ++i;
    }
  }

  // Marks the type tokens of [begin, end), skipping the bytes of hole (a
  // struct defined inside the type, marked on its own).
  void MarkTypeTokens(std::size_t begin, std::size_t end, std::optional<ByteRange> hole = {}) {
    // Tokens that touch the hole are dropped before the sequence is read. In `struct S { int a; }
    // *p` the type runs up to `p` and the hole covers the struct, so only the `*` is left to be
    // marked here.
    std::vector<RawToken> tokens;
    for (const RawToken& token : Tokens(begin, end))
      if (!hole || token.end <= hole->begin || token.begin >= hole->end) tokens.push_back(token);
    MarkTypeSequence(tokens, 0, tokens.size());
  }

  // A name as written: a plain identifier, or a compound of `::` and generic arguments.
  void MarkNameRange(std::optional<ByteRange> range) {
    // Takes an optional range so that failed lookups can be passed straight in. A missing, empty
    // or reversed range marks nothing.
    if (!range || range->end <= range->begin) return;
    const std::vector<RawToken> tokens = Tokens(range->begin, range->end);
    if (tokens.empty()) return;
    std::size_t end = ChainEnd(tokens, 0, tokens.size());
    if (end == 0) {
      // `this`, a keyword used as a name, or something unusual: one name for all of it.
      Add(range->begin, range->end, "name");
      return;
    }
    // The chain did not use up all the tokens, so its parts cannot be told apart reliably and the
    // whole range becomes one name. `operator new[]` is such a case: the chain ends after two of
    // its four tokens.
    if (end < tokens.size()) {
      Add(range->begin, range->end, "name");
      return;
    }
    MarkChainTokens(tokens, 0, end);
  }

  // ----- declarations -----------------------------------------------------------------------

  bool InMainFile(const clang::Decl* decl) const {
    // A declaration that comes from a macro is judged by the place where the macro is used, not by
    // where it is defined. A macro from a header used in the main file therefore still counts as
    // being in the main file.
    const clang::SourceLocation location = decl->getLocation();
    if (location.isInvalid()) return false;
    return sources_.isInMainFile(sources_.getExpansionLoc(location));
  }

  // True for the struct in `struct S { int a; } *p;`, which defines a type in the middle of
  // another declaration. The mention in `struct S *p;` is not a definition and needs no marking of
  // its own.
  static bool IsEmbeddedTag(const clang::Decl* decl) {
    const auto* tag = dyn_cast<clang::TagDecl>(decl);
    return tag && tag->isEmbeddedInDeclarator() && tag->isThisDeclarationADefinition();
  }

  // The kinds of declaration that can share one statement through commas. Parameters pass this
  // test as well, since a ParmVarDecl is a VarDecl. An alias written with `using` does not, and
  // goes to MarkUsing.
  static bool IsDeclaratorGroupMember(const clang::Decl* decl) {
    return isa<clang::VarDecl>(decl) || isa<clang::FieldDecl>(decl) ||
           isa<clang::TypedefDecl>(decl);
  }

  // Works in two passes: first it keeps the declarations that are written in the main file, then
  // it joins neighbours that come from one statement. Clang has a separate node for each
  // declarator, so `int *p, *q;` arrives as two variables that must end up in one element.
  void MarkDeclContext(const clang::DeclContext* context) {
    std::vector<const clang::Decl*> decls;
    for (const clang::Decl* decl : context->decls()) {
      if (decl->isImplicit() || !InMainFile(decl)) continue;
      // Access labels are left out so that they do not stand between members. MarkRecord reads
      // them on its own to build the access regions.
      if (isa<clang::AccessSpecDecl>(decl)) continue;
      decls.push_back(decl);
    }
    for (std::size_t i = 0; i < decls.size();) {
      const clang::Decl* decl = decls[i];
      const clang::TagDecl* embedded = nullptr;
      std::size_t first = i;
      // Clang lists a struct defined inside a declaration just before the variables declared with
      // it. It is held back here and marked together with the group, because its bytes lie inside
      // the type of the first declarator.
      if (IsEmbeddedTag(decl) && i + 1 < decls.size() && IsDeclaratorGroupMember(decls[i + 1])) {
        embedded = dyn_cast<clang::TagDecl>(decl);
        first = i + 1;
      }
      if (first < decls.size() && IsDeclaratorGroupMember(decls[first]) &&
          (embedded || first == i)) {
        std::size_t last = first + 1;
        // Declarators of one statement share their beginning, the start of the common type. In
        // `int a, b; int c;` the first two begin at the same `int` and form a group, while `c`
        // begins at another and starts the next one.
        while (last < decls.size() && decls[last]->getKind() == decls[first]->getKind() &&
               decls[last]->getBeginLoc() == decls[first]->getBeginLoc())
          ++last;
        std::vector<const clang::Decl*> group(decls.begin() + first, decls.begin() + last);
        MarkDeclaratorGroup(group, embedded);
        i = last;
        continue;
      }
      // Reached by declarations that cannot be grouped, and by an embedded definition that no
      // suitable declarator follows.
      MarkDecl(decl);
      ++i;
    }
  }

  // Chooses the marking method by node class. Methods, constructors and destructors are
  // FunctionDecls and take the first branch. A template is passed on as its parameters plus the
  // declaration it wraps. A kind that is not listed adds nothing, and its bytes stay text in the
  // enclosing element.
  void MarkDecl(const clang::Decl* decl) {
    if (const auto* function = dyn_cast<clang::FunctionDecl>(decl)) {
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
      // No begin override and standalone set: the record starts at its own keyword and takes the
      // semicolon after it into its element.
      MarkRecord(record, std::nullopt, true);
    } else if (const auto* enumeration = dyn_cast<clang::EnumDecl>(decl)) {
      MarkEnum(enumeration, std::nullopt, true);
    } else if (const auto* ns = dyn_cast<clang::NamespaceDecl>(decl)) {
      MarkNamespace(ns);
    } else if (const auto* linkage = dyn_cast<clang::LinkageSpecDecl>(decl)) {
      MarkLinkage(linkage);
    } else if (IsDeclaratorGroupMember(decl)) {
      MarkDeclaratorGroup({decl}, nullptr);
    } else if (isa<clang::TypeAliasDecl>(decl) || isa<clang::UsingDecl>(decl) ||
               isa<clang::UsingDirectiveDecl>(decl)) {
      MarkUsing(decl);
    }
  }

  // `using N = T;`, `using ns::name;` and `using namespace ns;`, each a `using` element
  // from the keyword to the semicolon.
  void MarkUsing(const clang::Decl* decl) {
    const std::optional<ByteRange> range = Range(decl->getSourceRange());
    if (!range) return;
    std::size_t end = range->end;
    // The range of the declaration ends before the semicolon, so the semicolon is looked for in
    // the text and added to the element when it is there.
    if (const std::optional<std::size_t> semicolon = text_.Expect(end, ';')) end = *semicolon + 1;
    const std::vector<RawToken> tokens = Tokens(range->begin, end);
    // Checks the written word before anything is added, so that a range which does not start with
    // `using` gets no element.
    if (tokens.empty() || tokens.front().text != "using") return;
    Add(range->begin, end, "using");
    const std::size_t after = text_.SkipBlank(tokens.front().end);
    // The end of the content, without the semicolon. If one was found, end lies one past it, so
    // `end - 1` is the offset of the `;`, and trimming removes blanks before it.
    const std::size_t last = text_.TrimEnd(after, end == range->end ? end : end - 1);
    if (const auto* alias = dyn_cast<clang::TypeAliasDecl>(decl)) {
      const std::optional<ByteRange> name = TokenAt(alias->getLocation());
      if (!name) return;
      Add(name, "name");
      // The alias's type has to be located by text: it starts after the `=` that follows the name
      // and runs to the trimmed end.
      const std::optional<std::size_t> equals = text_.Expect(name->end, '=');
      if (!equals) return;
      const std::size_t typeBegin = text_.SkipBlank(*equals + 1);
      if (last > typeBegin) {
        Add(typeBegin, last, "type");
        MarkTypeTokens(typeBegin, last);
        // For an alias such as `using F = void (*)(int);` the parameter list lies inside the type
        // itself, so the bounds passed are those of the type and not of a declarator after a name.
        MarkDeclaratorParameters(alias->getTypeSourceInfo(), typeBegin, last);
      }
    } else if (const auto* directive = dyn_cast<clang::UsingDirectiveDecl>(decl)) {
      const std::optional<ByteRange> keyword = TokenAt(directive->getNamespaceKeyLocation());
      if (!keyword || last <= keyword->begin) return;
      // The inner element runs from the word `namespace` to the end of the name. It nests in the
      // `using` element, which starts earlier.
      Add(keyword->begin, last, "namespace");
      MarkNameRange(ByteRange{text_.SkipBlank(keyword->end), last});
    } else if (last > after) {
      // In `using typename B::t;` the second token is a keyword, so the name starts after it. In
      // `using ns::name;` it starts right after `using`.
      const std::size_t nameBegin = tokens.size() > 1 && tokens[1].text == "typename"
                                        ? text_.SkipBlank(tokens[1].end)
                                        : after;
      MarkNameRange(ByteRange{nameBegin, last});
    }
  }

  // Declarations sharing one statement (`int *p, *q;`), with a struct or
  // enum defined in their type when embedded is set.
  void MarkDeclaratorGroup(const std::vector<const clang::Decl*>& group,
                           const clang::TagDecl* embedded) {
    // Must come first: when a macro writes the name, the declarator's parts are not in the file
    // and could not be placed one by one.
    if (MarkDeclaredByMacro(group.front())) return;
    // The element runs from the start of the first declarator to the end of the last. Both have to
    // be placed, or the statement is left as text.
    const std::optional<ByteRange> firstRange = Range(group.front()->getSourceRange());
    const std::optional<ByteRange> lastRange = Range(group.back()->getSourceRange());
    if (!firstRange || !lastRange) return;
    std::size_t end = lastRange->end;
    if (const std::optional<std::size_t> semicolon = text_.Expect(end, ';')) end = *semicolon + 1;
    // The group holds declarations of one kind, so looking at the first is enough to choose the
    // element for all.
    const bool typedefs = isa<clang::TypedefDecl>(group.front());
    Add(firstRange->begin, end, typedefs ? "typedef" : "decl_stmt");
    MarkDeclarators(group, firstRange->begin, embedded);
  }

  // A declaration whose name comes out of a macro use (`DEFINE_MUTEX(m);`,
  // `static LIST_HEAD(l);`): the use is marked as written, the words before it stay text.
  bool MarkDeclaredByMacro(const clang::Decl* decl) {
    const std::optional<ByteRange> use = MacroUseOf(decl->getLocation());
    // The return value tells the caller whether to stop. It is also true when this use was marked
    // earlier, since the declaration then needs nothing more.
    if (!use) return false;
    MarkMacroUseOnce(*use);
    return true;
  }

  // One macro use can declare several things; it is marked for the first.
  void MarkMacroUseOnce(ByteRange use) {
    // The start offset identifies a use. insert reports whether the offset is new, so testing and
    // recording happen in one step. MarkStatementInsideMacro uses the same set, so a use already
    // marked for a declaration is not marked again for a statement.
    if (!declaringUses_.insert(use.begin).second) return;
    MarkMacroUse(use);
  }

  // The declarators of a group, the first starting at begin; each later one
  // starts after the comma that ends the one before it.
  void MarkDeclarators(const std::vector<const clang::Decl*>& group, std::size_t begin,
                       const clang::TagDecl* embedded) {
    // The hole is the range of the embedded definition. It is passed with the first declarator
    // only, because the definition stands in the type that this declarator spells out.
    const std::optional<ByteRange> hole =
        embedded ? Range(embedded->getSourceRange()) : std::nullopt;
    bool first = true;
    for (const clang::Decl* decl : group) {
      // If the declaration is neither kind handled below, end stays at begin, and the search for a
      // comma starts from there.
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
      // In `int *p, *q;` the first declarator runs from `int` to the end of `p`. The comma
      // follows, and the next one begins at `*q`. When no comma follows, the list has ended.
      const std::optional<std::size_t> comma = text_.Expect(end, ',');
      if (!comma) break;
      begin = text_.SkipBlank(*comma + 1);
    }
  }

  // `typedef <type>...</type> <name>N</name>`, inside the typedef element.
  std::size_t MarkTypedef(const clang::TypedefDecl* alias, std::size_t begin, bool first,
                          std::optional<ByteRange> hole) {
    const std::optional<std::size_t> name = Offset(alias->getLocation());
    const std::optional<ByteRange> range = Range(alias->getSourceRange());
    // Returning begin tells MarkDeclarators that no progress was made, so it looks for the next
    // comma from the same place.
    if (!name || !range) return begin;
    std::size_t typeBegin = begin;
    // Only the first declarator has the keyword in front of it. The keyword is searched for among
    // the tokens, not assumed at the start, since other words may be written before it.
    if (first) {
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
      // A later declarator carries only its own modifiers and refers back to the earlier type. In
      // `typedef int A, *B;` the type element of `B` holds just the `*`.
      Add(typeBegin, typeEnd, "type", first ? "" : " ref=\"prev\"");
      MarkTypeTokens(typeBegin, typeEnd, hole);
    }
    // `typedef int row[4];`: the name holds its brackets, as in a declarator.
    if (const std::optional<ByteRange> name = TokenAt(alias->getLocation())) {
      // Each array layer is peeled from the outside in, which for `typedef int m[2][3];` visits
      // `[2]` and then `[3]`. arraysEnd thus finishes at the last bracket, and the name covers
      // `m[2][3]`.
      clang::TypeLoc loc = alias->getTypeSourceInfo()->getTypeLoc();
      std::optional<std::size_t> arraysEnd;
      while (const auto array = loc.getAs<clang::ArrayTypeLoc>()) {
        const std::optional<std::size_t> close = TokenEnd(array.getRBracketLoc());
        const std::optional<std::size_t> open = Offset(array.getLBracketLoc());
        // Brackets that lie before the name or past the declaration do not belong to this name, so
        // the walk stops at them.
        if (!open || !close || *open < name->end || *close > range->end) break;
        arraysEnd = close;
        loc = array.getElementLoc();
      }
      if (arraysEnd) Add(name->begin, *arraysEnd, "name");
    }
    // The plain name is added after the one with brackets, so it nests inside it. Without brackets
    // it is the only name.
    Add(TokenAt(alias->getLocation()), "name");
    if (const std::optional<std::size_t> nameEnd = TokenEnd(alias->getLocation())) {
      // The search starts after the name, so brackets and parameters are marked only if they are
      // written there. Each `[...]` becomes an index within the outer name added above.
      MarkDeclaratorArrays(alias->getTypeSourceInfo(), *nameEnd, range->end);
      MarkDeclaratorParameters(alias->getTypeSourceInfo(), *nameEnd, range->end);
    }
    return range->end;
  }

  // The function type a declarator such as `(*fp)(int)` or `(*table[4])(void)` ends in:
  // reached through pointers, parentheses, arrays and qualifiers.
  static std::optional<clang::FunctionTypeLoc> DeclaratorFunction(clang::TypeLoc loc) {
    // Removes one layer on each pass until a function type shows up. For `void (*table[4])(void)`
    // the walk goes through array, pointer and parentheses to the function. A plain type such as
    // `int` matches no layer and ends the walk with nothing.
    while (!loc.isNull()) {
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
  void MarkDeclaratorParameters(const clang::TypeSourceInfo* info, std::size_t from,
                                std::size_t end) {
    if (!info) return;
    const std::optional<clang::FunctionTypeLoc> function = DeclaratorFunction(info->getTypeLoc());
    if (!function) return;
    const std::optional<std::size_t> open = Offset(function->getLParenLoc());
    const std::optional<std::size_t> close = TokenEnd(function->getRParenLoc());
    // The list is used only if it lies wholly inside the caller's bounds, so a parameter list that
    // belongs to another part of the declaration is not marked here.
    if (!open || !close || *open < from || *close > end || *close <= *open) return;
    // These parameters declare no variables: each holds its type and name, no `decl`.
    const bool outer = typeOnlyParameters_;
    // The old value is put back afterwards instead of false, because calls can nest: a parameter
    // may itself be a function pointer, and its return must not switch the mode off for the
    // parameters that remain.
    typeOnlyParameters_ = true;
    MarkParameterDecls(function->getParams(), *open, *close);
    typeOnlyParameters_ = outer;
  }

  // The brackets written after the `)` of a declarator such as `(*pa)[3]` (a pointer to an
  // array), each an `index`, when they lie within [from, end).
  void MarkDeclaratorArrays(const clang::TypeSourceInfo* info, std::size_t from, std::size_t end) {
    // Walks the type as DeclaratorFunction does, but continues past each array to its element
    // type, so all the dimensions are visited. `int (*pa)[3]` is reached through pointer and
    // parentheses.
    if (!info) return;
    clang::TypeLoc loc = info->getTypeLoc();
    while (!loc.isNull()) {
      if (const auto array = loc.getAs<clang::ArrayTypeLoc>()) {
        const std::optional<std::size_t> open = Offset(array.getLBracketLoc());
        const std::optional<std::size_t> close = TokenEnd(array.getRBracketLoc());
        // The lower bound prevents double marking: MarkDeclarator moves its position past the
        // brackets it has handled itself, so those open before `from` and fail this test.
        if (open && close && *open >= from && *close <= end && *close > *open) {
          Add(*open, *close, "index");
          // An array written as `[]` has no size expression, so its index element stays empty.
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
  std::size_t MarkDeclarator(const clang::DeclaratorDecl* decl, std::size_t begin, bool first,
                             std::optional<ByteRange> hole) {
    const std::optional<ByteRange> range = Range(decl->getSourceRange());
    if (!range) return begin;
    // The end is kept from falling before begin, since for later declarators begin is worked out
    // from the text and not taken from this range.
    const std::size_t end = std::max(range->end, begin);
    if (!typeOnlyParameters_ || !isa<clang::ParmVarDecl>(decl)) Add(begin, end, "decl");

    // Unnamed parameters and declarations with special names have no identifier. They get a type
    // but no name, and the function returns after the type.
    const bool named = decl->getDeclName().isIdentifier() && decl->getIdentifier();
    const std::optional<std::size_t> name = named ? Offset(decl->getLocation()) : std::nullopt;
    // The type runs up to the name. Without a name it fills the whole declarator, so in `void
    // f(int)` the parameter's `int` is all type.
    const std::size_t typeLimit = name && *name >= begin ? *name : end;
    const std::size_t typeEnd = text_.TrimEnd(begin, typeLimit);
    if (typeEnd > begin) {
      Add(begin, typeEnd, "type", first ? "" : " ref=\"prev\"");
      MarkTypeTokens(begin, typeEnd, hole);
    } else if (!first) {
      // For `int a, b;` nothing is written between the comma and `b`, so `b` gets an empty type
      // element at its name. It still records that the type comes from the declarator before.
      Add(typeLimit, typeLimit, "type", " ref=\"prev\"");
    }
    if (!name) return end;

    // The name, with the brackets of an array declarator.
    std::size_t nameEnd = TokenEnd(decl->getLocation()).value_or(*name);
    // Collects the array layers that sit directly on the name, from the outermost inwards: `int
    // m[2][3]` gives `[2]` and `[3]`. A pointer to an array has the pointer on the outside, so the
    // list stays empty and MarkDeclaratorArrays handles its brackets below.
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
      // The first `[` and the last `]` must lie between the name and the end of the declarator. If
      // they do not, the name is marked without brackets.
      if (open && close && *open >= nameEnd && *close <= end) arraysEnd = close;
    }
    if (arraysEnd) {
      // Two nested names: the outer one takes in the brackets, the inner one is the bare
      // identifier. For `a[4]` that is a name over `a[4]` holding the name `a` and the index
      // `[4]`.
      Add(*name, *arraysEnd, "name");
      Add(*name, nameEnd, "name");
      for (const clang::ArrayTypeLoc& array : arrays) {
        const std::optional<std::size_t> open = Offset(array.getLBracketLoc());
        const std::optional<std::size_t> close = TokenEnd(array.getRBracketLoc());
        if (!open || !close) continue;
        Add(*open, *close, "index");
        if (array.getSizeExpr()) MarkExpr(array.getSizeExpr());
      }
      // From here on, "after the name" means after the brackets. The searches for `=`, `(`, `{`
      // and `:` below depend on it.
      nameEnd = *arraysEnd;
    } else {
      Add(*name, nameEnd, "name");
    }
    MarkDeclaratorArrays(decl->getTypeSourceInfo(), nameEnd, end);
    MarkDeclaratorParameters(decl->getTypeSourceInfo(), nameEnd, end);

    const auto* variable = dyn_cast<clang::VarDecl>(decl);
    const clang::Expr* init = nullptr;
    if (variable) {
      // A default argument that has not been instantiated yet cannot be read through
      // getDefaultArg, so such a parameter is treated as having no initialiser.
      if (const auto* parameter = dyn_cast<clang::ParmVarDecl>(variable))
        init = parameter->hasDefaultArg() && !parameter->hasUninstantiatedDefaultArg()
                   ? parameter->getDefaultArg()
                   : nullptr;
      else
        init = variable->getInit();
    } else if (const auto* field = dyn_cast<clang::FieldDecl>(decl)) {
      init = field->getInClassInitializer();
      if (field->isBitField()) {
        // For `int f : 3;` the range element runs from the colon to the end of the width, and the
        // width is marked as an expression inside it.
        if (const std::optional<std::size_t> colon = text_.Expect(nameEnd, ':')) {
          const std::optional<ByteRange> width = Range(field->getBitWidth());
          if (width) Add(*colon, width->end, "range");
          MarkExpr(field->getBitWidth());
        }
      }
    }
    if (!init) return end;
    const std::optional<ByteRange> initRange = Range(init);
    // The form of the initialiser is decided by the character after the name: `=`, `(` or `{`. A
    // variable declared as `T x;` can still have an initialiser in the AST, the default
    // constructor call, but none of the three characters follows, so nothing is marked.
    std::optional<std::size_t> equals = text_.Expect(nameEnd, '=');
    if (!equals && initRange && initRange->begin > nameEnd) {
      // `int (*fp)(void) = f`, `int (*pa)[3] = &a`: the `=` follows the
      // declarator's closing parts, right before the initialiser.
      const std::size_t before = text_.TrimEnd(nameEnd, initRange->begin);
      if (before > nameEnd && text_.Bytes()[before - 1] == '=') equals = before - 1;
    }
    if (equals) {
      if (initRange && initRange->end <= end) {
        Add(*equals, initRange->end, "init");
        MarkExpr(init);
      }
    } else if (const std::optional<std::size_t> open = text_.Expect(nameEnd, '(')) {
      // The declarator ends with the closing parenthesis, so its end also serves as the end of the
      // argument list.
      MarkArgumentList(*open, end, InitArguments(init));
    } else if (text_.Expect(nameEnd, '{')) {
      // MarkFlat and not MarkExpr: the braces get their block directly inside the declarator,
      // without an `expr` around them.
      MarkFlat(init);
    }
    return end;
  }

  // The arguments written in a direct initialisation `T x(a, b)`.
  std::vector<const clang::Expr*> InitArguments(const clang::Expr* init) const {
    std::vector<const clang::Expr*> arguments;
    // Conversions added by the compiler can wrap the constructor call. They have to go first, or
    // the tests below would not recognise it and would treat the whole as one argument.
    init = init->IgnoreImplicit();
    if (const auto* list = dyn_cast<clang::ParenListExpr>(init)) {
      for (unsigned i = 0; i < list->getNumExprs(); ++i) arguments.push_back(list->getExpr(i));
    } else if (const auto* construct = dyn_cast<clang::CXXConstructExpr>(init)) {
      // Parameters filled in from their defaults appear in the call's argument list although
      // nobody wrote them, so they are left out.
      for (const clang::Expr* argument : construct->arguments())
        if (!isa<clang::CXXDefaultArgExpr>(argument)) arguments.push_back(argument);
    } else {
      // Anything else is a plain value, as in `int x(5)`, and counts as the single argument.
      arguments.push_back(init);
    }
    return arguments;
  }

  // `(<argument><expr>...</expr></argument>, ...)` over [open, end).
  void MarkArgumentList(std::size_t open, std::size_t end,
                        const std::vector<const clang::Expr*>& arguments) {
    Add(open, end, "argument_list");
    for (const clang::Expr* argument : arguments) {
      if (isa<clang::CXXDefaultArgExpr>(argument)) continue;
      const std::optional<ByteRange> range = Range(argument);
      // An argument that cannot be placed, or lies outside the parentheses, is skipped so that no
      // child reaches beyond the list.
      if (!range || range->begin < open || range->end > end) continue;
      Add(range, "argument");
      MarkExpr(argument);
    }
  }

  // ----- functions ---------------------------------------------------------------------------

  // A function whose name a macro use writes (`SYSCALL_DEFINE1(close, int, fd) { ... }`):
  // the use as written, then the body when it is written in the file.
  void MarkFunctionFromMacro(const clang::FunctionDecl* function, ByteRange use) {
    const clang::Stmt* body =
        function->doesThisDeclarationHaveABody() ? function->getBody() : nullptr;
    const std::optional<ByteRange> bodyRange = body ? Range(body) : std::nullopt;
    // The function element is built only if the body is written in the file and stands after the
    // macro use. In any other case the use alone is marked, once, even when it declares several
    // functions.
    if (!body || !bodyRange || !text_.IsWritten(body->getSourceRange()) ||
        bodyRange->begin < use.end) {
      MarkMacroUseOnce(use);
      return;
    }
    // The function element starts at the macro use, since the return type and the name come from
    // inside it. It is added before the use and the body so that it encloses both.
    Add(use.begin, bodyRange->end, "function");
    MarkMacroUseOnce(use);
    MarkStatement(body);
  }

  // The optional begin replaces the start that clang reports. MarkTemplate passes the offset after
  // the `>`, and MarkLinkage the offset after the language string, so that those words are not
  // taken as part of the return type.
  void MarkFunction(const clang::FunctionDecl* function, std::optional<std::size_t> begin) {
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
    // A definition ends with its body. A declaration has no body, so the semicolon is looked up
    // and included.
    if (body) {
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

    // The name info does not include a qualifier, so for `A::f` the start is moved back to `A`.
    // The text before it then ends where the return type ends.
    std::optional<ByteRange> name = Range(function->getNameInfo().getSourceRange());
    if (name) {
      if (const clang::NestedNameSpecifierLoc qualifier = function->getQualifierLoc())
        if (const std::optional<std::size_t> qualified = Offset(qualifier.getBeginLoc()))
          name->begin = std::min(name->begin, *qualified);
      const std::size_t typeEnd = text_.TrimEnd(start, name->begin);
      if (typeEnd > start) {
        // Constructors, destructors and conversion functions have no return type. Words before the
        // name, such as `explicit`, are still marked, but without a type element around them.
        if (constructor || destructor || isa<clang::CXXConversionDecl>(function)) {
          MarkTypeTokens(start, typeEnd);
        } else {
          Add(start, typeEnd, "type");
          MarkTypeTokens(start, typeEnd);
        }
      }
      MarkNameRange(name);
    }

    // Tracks how far the declarator has been marked. It moves to the `)` of the parameter list,
    // and further if the returned function pointer has a list of its own. Trailing specifiers and
    // member initialisers are searched for from here.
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
          // The second list has to open at or after the `)` of the first, which holds when its
          // parentheses are written around the function's own declarator.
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

    // Trailing specifiers are searched up to the member initialisers if there are any, else up to
    // the body, else to the end. This keeps words inside the initialisers and the body from being
    // marked as specifiers.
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
    // Comes last, so the body's elements are added after those of the function's head.
    if (body) MarkStatement(body);
  }

  void MarkParameters(const clang::FunctionDecl* function, std::size_t open, std::size_t close) {
    MarkParameterDecls(function->parameters(), open, close);
  }

  // `(<parameter><decl>...</decl></parameter>, ...)` over [open, close).
  void MarkParameterDecls(llvm::ArrayRef<clang::ParmVarDecl*> parameters, std::size_t open,
                          std::size_t close) {
    Add(open, close, "parameter_list");
    if (parameters.empty()) {
      // `(void)`: the word stays marked as a parameter's type.
      const std::size_t inner = text_.SkipBlank(open + 1);
      const std::size_t innerEnd = text_.TrimEnd(inner, close - 1);
      // Only the exact spelling `void` is accepted here. A list written as `()` has no inner bytes
      // and gives an empty parameter_list.
      if (innerEnd > inner && text_.Bytes().substr(inner, innerEnd - inner) == "void") {
        Add(inner, innerEnd, "parameter");
        if (!typeOnlyParameters_) Add(inner, innerEnd, "decl");
        Add(inner, innerEnd, "type");
        Add(inner, innerEnd, "name");
      }
      return;
    }
    for (const clang::ParmVarDecl* parameter : parameters) {
      // Parameter lists taken from a type location can hold null entries, so each is tested before
      // use.
      if (!parameter) continue;
      const std::optional<ByteRange> range = Range(parameter->getSourceRange());
      if (!range || range->begin < open || range->end > close) continue;
      Add(range, "parameter");
      // Each parameter spells out its own type, so it is marked as a first declarator and never
      // refers back to the one before.
      MarkDeclarator(parameter, range->begin, true, std::nullopt);
    }
  }

  // `const`, `noexcept`, `override` and the like after the parameter list.
  void MarkTrailingSpecifiers(std::size_t begin, std::size_t end) {
    if (end <= begin) return;
    for (const RawToken& token : Tokens(begin, end)) {
      if (token.kind != clang::tok::raw_identifier) {
        // Stops at `=` or `{`, so for `= default` or a body nothing after that point is read.
        // Other punctuation, such as the parentheses after `noexcept`, is passed over.
        if (token.kind == clang::tok::equal || token.kind == clang::tok::l_brace) break;
        continue;
      }
      if (IsSpecifierWord(token.text) || token.text == "noexcept" || token.text == "override" ||
          token.text == "final")
        Add(token.begin, token.end, "specifier");
    }
  }

  // `<member_init_list>: <call>...</call>, ...</member_init_list>`.
  std::optional<ByteRange> MarkMemberInitializers(const clang::CXXConstructorDecl* ctor,
                                                  std::size_t from, std::size_t end) {
    // Clang also records initialisers for bases and members that the source does not mention. Only
    // the written ones have a place in the text.
    std::vector<const clang::CXXCtorInitializer*> written;
    for (const clang::CXXCtorInitializer* init : ctor->inits())
      if (init->isWritten()) written.push_back(init);
    if (written.empty()) return std::nullopt;
    std::optional<std::size_t> colon;
    for (const RawToken& token : Tokens(from, end)) {
      // The lexer gives `::` as a token of its own, so a qualified name between the parameter list
      // and the initialisers is not mistaken for this colon.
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
      // The name of the member or base is what stands before the opening bracket, without the
      // blanks in between.
      MarkNameRange(ByteRange{range->begin, text_.TrimEnd(range->begin, *open)});
      const clang::Expr* value = init->getInit();
      std::vector<const clang::Expr*> arguments;
      // With braces, as in `m{1, 2}`, the value is an initialiser list, and its elements are
      // passed as separate arguments. The parenthesised form goes through InitArguments.
      if (const auto* list = dyn_cast<clang::InitListExpr>(value->IgnoreImplicit())) {
        for (const clang::Expr* element : list->inits()) arguments.push_back(element);
      } else {
        arguments = InitArguments(value);
      }
      MarkArgumentList(*open, *close, arguments);
    }
    // The caller uses the start of this range as the end of its search for trailing specifiers.
    return ByteRange{*colon, last->end};
  }

  void MarkTemplate(const clang::TemplateParameterList* parameters, const clang::Decl* templated,
                    clang::SourceRange whole) {
    const std::optional<ByteRange> range = Range(whole);
    const std::optional<std::size_t> open = Offset(parameters->getLAngleLoc());
    const std::optional<std::size_t> close = TokenEnd(parameters->getRAngleLoc());
    if (!range || !open || !close) return;
    std::size_t end = range->end;
    const auto* function = dyn_cast<clang::FunctionDecl>(templated);
    // Only a function with a body ends without a semicolon here. Classes, aliases and function
    // declarations take the one that follows into the template element.
    if (!function || !function->doesThisDeclarationHaveABody())
      if (const std::optional<std::size_t> semicolon = text_.Expect(end, ';')) end = *semicolon + 1;
    Add(range->begin, end, "template");
    Add(*open, *close, "parameter_list");
    for (const clang::NamedDecl* parameter : *parameters) {
      const std::optional<ByteRange> parameterRange = Range(parameter->getSourceRange());
      if (!parameterRange) continue;
      Add(parameterRange, "parameter");
      // A parameter such as `int N` is a declarator with a type and a name, so it is marked like a
      // variable.
      if (const auto* declarator = dyn_cast<clang::DeclaratorDecl>(parameter)) {
        MarkDeclarator(declarator, parameterRange->begin, true, std::nullopt);
        continue;
      }
      const std::vector<RawToken> tokens = Tokens(parameterRange->begin, parameterRange->end);
      // For `typename T` the first token becomes the type, with a name inside it, and `T` is added
      // after it as the parameter's name. An unnamed parameter keeps only the type.
      if (!tokens.empty()) {
        Add(tokens.front().begin, tokens.front().end, "type");
        Add(tokens.front().begin, tokens.front().end, "name");
      }
      if (parameter->getIdentifier()) Add(TokenAt(parameter->getLocation()), "name");
    }
    // The wrapped declaration starts after the `>`, so its element lies inside the template
    // element and does not take in the parameter list again.
    const std::size_t after = text_.SkipBlank(*close);
    if (function)
      MarkFunction(function, after);
    else if (const auto* recordDecl = dyn_cast<clang::RecordDecl>(templated))
      MarkRecord(recordDecl, after, true);
    else if (isa<clang::TypeAliasDecl>(templated))
      MarkUsing(templated);
  }

  // ----- classes, structs, unions, enums, namespaces ------------------------------------------

  void MarkRecord(const clang::RecordDecl* record, std::optional<std::size_t> begin,
                  bool standalone) {
    // With standalone set, the record is a statement of its own and takes the semicolon with it.
    // Without it, the record sits in the type of a declarator, and the semicolon belongs to the
    // enclosing statement.
    const std::optional<ByteRange> range = Range(record->getSourceRange());
    if (!range) return;
    const std::size_t start = begin.value_or(range->begin);
    const char* kind = record->isClass() ? "class" : record->isUnion() ? "union" : "struct";
    std::size_t end = range->end;
    if (standalone)
      if (const std::optional<std::size_t> semicolon = text_.Expect(end, ';')) end = *semicolon + 1;
    if (!record->isThisDeclarationADefinition()) {
      // `struct S;` on its own; `struct S *p;` declares S too, inside a type.
      if (!standalone || end == range->end) return;
      // The element name is built from the kind, so `struct S;` becomes `struct_decl`.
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
    const std::optional<std::size_t> close = Offset(record->getBraceRange().getEnd());
    // Without both braces no block can be built, so the record keeps only the elements added so
    // far and its members are not visited.
    if (!open || !close || *close < *open) return;

    const auto* cxx = dyn_cast<clang::CXXRecordDecl>(record);
    // The list of bases is found through the colon after the name, so a record without a name gets
    // no super_list.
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

    // The closing brace is one byte wide, hence the `+ 1`. Here close is the offset of the brace
    // itself, which the access regions below use as their end.
    Add(*open, *close + 1, "block");
    // Access regions: the default one from the brace, then one per label.
    std::vector<std::pair<std::size_t, clang::AccessSpecifier>> labels;
    for (const clang::Decl* member : record->decls())
      if (const auto* label = dyn_cast<clang::AccessSpecDecl>(member))
        if (const std::optional<std::size_t> at = Offset(label->getAccessSpecifierLoc()))
          labels.emplace_back(*at, label->getAccess());
    const std::size_t firstLabel = labels.empty() ? *close : labels.front().first;
    // The default region is added even when it is empty. In `class A { int x; public: int y; };`
    // it is private and holds `int x;`, and the public region then runs from its label to the
    // closing brace.
    Add(*open + 1, std::max(*open + 1, firstLabel), record->isClass() ? "private" : "public",
        " type=\"default\"");
    for (std::size_t i = 0; i < labels.size(); ++i) {
      // A region ends where the next label starts, and the last one at the closing brace, so the
      // regions touch without overlapping.
      const std::size_t labelEnd = i + 1 < labels.size() ? labels[i + 1].first : *close;
      const char* access = labels[i].second == clang::AS_public      ? "public"
                           : labels[i].second == clang::AS_protected ? "protected"
                                                                     : "private";
      Add(labels[i].first, labelEnd, access);
    }
    // Visits the members only after the regions have been added, because each member belongs
    // inside one of them.
    MarkDeclContext(record);
  }

  void MarkEnum(const clang::EnumDecl* enumeration, std::optional<std::size_t> begin,
                bool standalone) {
    const std::optional<ByteRange> range = Range(enumeration->getSourceRange());
    if (!range) return;
    const std::size_t start = begin.value_or(range->begin);
    std::size_t end = range->end;
    if (standalone)
      if (const std::optional<std::size_t> semicolon = text_.Expect(end, ';')) end = *semicolon + 1;
    // A declaration without a body is marked only as its own statement with a semicolon. A mention
    // of the enum inside another type adds nothing.
    if (!enumeration->isThisDeclarationADefinition()) {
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
      // An enumerator has an initialiser only when a value was written. The init element then runs
      // from the `=` to the end of the enumerator.
      if (const clang::Expr* value = constant->getInitExpr()) {
        const std::optional<std::size_t> equals = text_.Expect(name->end, '=');
        if (equals) {
          Add(*equals, constantRange->end, "init");
          MarkExpr(value);
        }
      }
    }
  }

  void MarkNamespace(const clang::NamespaceDecl* ns) {
    const std::optional<ByteRange> range = Range(ns->getSourceRange());
    const std::optional<std::size_t> close = Offset(ns->getRBraceLoc());
    if (!range || !close) return;
    Add(range->begin, *close + 1, "namespace");
    // The search for the opening brace starts after the name. For an unnamed namespace it starts
    // at the beginning of the declaration.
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
    // block covers the braces and block_content what lies between them. Function bodies and
    // language linkage blocks use the same pair.
    Add(*open + 1, *close, "block_content");
    MarkDeclContext(ns);
  }

  void MarkLinkage(const clang::LinkageSpecDecl* linkage) {
    const std::optional<ByteRange> range = Range(linkage->getSourceRange());
    const std::optional<ByteRange> keyword = TokenAt(linkage->getExternLoc());
    if (!range || !keyword) return;
    std::size_t end = range->end;
    // Three forms end differently: the braced one at its `}`, the single declaration at its
    // semicolon, and one whose range already reaches its end, such as a function with a body, at
    // that range.
    if (linkage->hasBraces()) {
      if (const std::optional<std::size_t> close = TokenEnd(linkage->getRBraceLoc())) end = *close;
    } else if (const std::optional<std::size_t> semicolon = text_.Expect(end, ';')) {
      end = *semicolon + 1;
    }
    Add(range->begin, end, "extern");
    const std::size_t literal = text_.SkipBlank(keyword->end);
    // The first token should be the language string and the second, in the braced form, the `{`.
    // Both are checked by kind before they are used.
    const std::vector<RawToken> tokens = Tokens(literal, end);
    if (!tokens.empty() && tokens.front().kind == clang::tok::string_literal)
      Add(tokens.front().begin, tokens.front().end, "literal", " type=\"string\"");
    if (linkage->hasBraces() && tokens.size() > 1 && tokens[1].kind == clang::tok::l_brace) {
      Add(tokens[1].begin, end, "block");
      Add(tokens[1].begin + 1, end - 1, "block_content");
    } else if (!linkage->hasBraces() && !tokens.empty()) {
      // `extern "C" int f(int);`: the one declaration starts after the literal; its
      // own range starts at `extern`.
      const std::size_t inner = text_.SkipBlank(tokens.front().end);
      for (const clang::Decl* decl : linkage->decls()) {
        if (decl->isImplicit() || !InMainFile(decl)) continue;
        if (const auto* function = dyn_cast<clang::FunctionDecl>(decl)) {
          // Passes the offset after the string as the beginning, so that `extern "C"` does not end
          // up in the function's type. The return keeps MarkDeclContext from marking the same
          // function a second time.
          MarkFunction(function, inner);
          return;
        }
      }
    }
    MarkDeclContext(linkage);
  }

  // ----- statements ----------------------------------------------------------------------------

  // Where a statement ends, its semicolon included.
  std::optional<std::size_t> StatementEnd(const clang::Stmt* statement) const {
    // Works by recursion into the last part of a statement. For `if (a) x = 1; else y = 2;` the
    // end is that of the else branch, after its semicolon. The result is empty when that last part
    // cannot be placed, and the callers then add no element.
    if (!statement) return std::nullopt;
    if (const auto* compound = dyn_cast<clang::CompoundStmt>(statement))
      return TokenEnd(compound->getRBracLoc());
    if (const auto* branch = dyn_cast<clang::IfStmt>(statement))
      return StatementEnd(branch->getElse() ? branch->getElse() : branch->getThen());
    if (const auto* loop = dyn_cast<clang::WhileStmt>(statement))
      return StatementEnd(loop->getBody());
    if (const auto* loop = dyn_cast<clang::ForStmt>(statement))
      return StatementEnd(loop->getBody());
    if (const auto* loop = dyn_cast<clang::CXXForRangeStmt>(statement))
      return StatementEnd(loop->getBody());
    if (const auto* choice = dyn_cast<clang::SwitchStmt>(statement))
      return StatementEnd(choice->getBody());
    if (const auto* label = dyn_cast<clang::LabelStmt>(statement))
      return StatementEnd(label->getSubStmt());
    if (const auto* label = dyn_cast<clang::SwitchCase>(statement))
      return StatementEnd(label->getSubStmt());
    if (const auto* declaration = dyn_cast<clang::DeclStmt>(statement))
      return TokenEnd(declaration->getEndLoc());
    if (const auto* empty = dyn_cast<clang::NullStmt>(statement))
      return TokenEnd(empty->getSemiLoc());
    // What remains are mostly expressions and jumps such as `return x;`, whose ranges stop before
    // the semicolon. If none follows, the range's own end is used.
    const std::optional<ByteRange> range = Range(statement);
    if (!range) return std::nullopt;
    if (const std::optional<std::size_t> semicolon = text_.Expect(range->end, ';'))
      return *semicolon + 1;
    return range->end;
  }

  // A body: a block as written, or a pseudo block around a single statement.
  void MarkBody(const clang::Stmt* body) {
    if (!body) return;
    // A single statement without braces gets the same two nested elements as a block, told apart
    // by the pseudo type, so the structure below a loop or branch is the same in both cases.
    if (!isa<clang::CompoundStmt>(body)) {
      const std::optional<ByteRange> range = Range(body);
      const std::optional<std::size_t> end = StatementEnd(body);
      if (range && end) {
        Add(range->begin, *end, "block", " type=\"pseudo\"");
        Add(range->begin, *end, "block_content");
      }
    }
    MarkStatement(body);
  }

  // `(<expr>...</expr>)` or a declaration in a condition.
  void MarkCondition(clang::SourceLocation open, clang::SourceLocation close,
                     const clang::Expr* condition, const clang::VarDecl* variable) {
    const std::optional<std::size_t> begin = Offset(open);
    const std::optional<std::size_t> end = TokenEnd(close);
    // The parentheses and their contents are independent: the expression is marked even if the
    // parentheses cannot be placed.
    if (begin && end) Add(*begin, *end, "condition");
    MarkConditionContent(condition, variable);
  }

  void MarkConditionContent(const clang::Expr* condition, const clang::VarDecl* variable) {
    // In `if (int n = f())` the condition expression is derived from the variable. Marking the
    // variable covers the written text, so the expression must not be marked as well.
    if (variable) {
      if (const std::optional<ByteRange> range = Range(variable->getSourceRange()))
        MarkDeclarator(variable, range->begin, true, std::nullopt);
    } else if (condition) {
      MarkExpr(condition);
    }
  }

  // Marks one link of an if chain. For `if (a) x(); else if (b) y(); else z();` one if_stmt covers
  // everything. Inside it lie an `if` up to `x();`, an `if` of type elseif from the first `else`
  // to `y();`, and an `else` for the rest.
  void MarkIf(const clang::IfStmt* branch, std::optional<std::size_t> elseBegin) {
    const std::optional<std::size_t> begin = Offset(branch->getIfLoc());
    const std::optional<std::size_t> end = StatementEnd(branch);
    const std::optional<std::size_t> thenEnd = StatementEnd(branch->getThen());
    if (!begin || !end || !thenEnd) return;
    // A chained if starts at the `else` before it and adds no if_stmt, because the first link has
    // already added one around the whole chain.
    if (elseBegin) {
      Add(*elseBegin, *thenEnd, "if", " type=\"elseif\"");
    } else {
      Add(*begin, *end, "if_stmt");
      Add(*begin, *thenEnd, "if");
    }
    MarkCondition(branch->getLParenLoc(), branch->getRParenLoc(), branch->getCond(),
                  branch->getConditionVariable());
    MarkBody(branch->getThen());
    const clang::Stmt* otherwise = branch->getElse();
    if (!otherwise) return;
    const std::optional<std::size_t> elseAt = Offset(branch->getElseLoc());
    if (!elseAt) return;
    if (const auto* chained = dyn_cast<clang::IfStmt>(otherwise)) {
      // The offset of the `else` makes the nested if a sibling of this one, although the AST holds
      // it as a child.
      MarkIf(chained, elseAt);
      return;
    }
    if (const std::optional<std::size_t> elseEnd = StatementEnd(otherwise))
      Add(*elseAt, *elseEnd, "else");
    MarkBody(otherwise);
  }

  void MarkFor(const clang::ForStmt* loop) {
    const std::optional<std::size_t> begin = Offset(loop->getForLoc());
    const std::optional<std::size_t> end = StatementEnd(loop);
    const std::optional<std::size_t> open = Offset(loop->getLParenLoc());
    const std::optional<std::size_t> close = Offset(loop->getRParenLoc());
    if (!begin || !end || !open || !close) return;
    Add(*begin, *end, "for");
    Add(*open, *close + 1, "control");
    // The header is split at its semicolons, which have no location in the AST. Each part finds
    // the semicolon after it, and the next part starts its search from there.
    std::optional<std::size_t> firstSemicolon;
    if (const auto* declaration = dyn_cast_or_null<clang::DeclStmt>(loop->getInit())) {
      const std::optional<ByteRange> range = Range(declaration);
      if (range) {
        Add(range, "init");
        std::vector<const clang::Decl*> group(declaration->decl_begin(), declaration->decl_end());
        MarkDeclarators(group, range->begin, nullptr);
        // The range of a declaration statement includes its semicolon, so the semicolon is its
        // last byte. The range of an expression does not, so there it has to be looked for.
        firstSemicolon = range->end - 1;
      }
    } else if (const auto* expression = dyn_cast_or_null<clang::Expr>(loop->getInit())) {
      const std::optional<ByteRange> range = Range(expression);
      if (range) firstSemicolon = text_.Expect(range->end, ';');
      if (range && firstSemicolon) {
        Add(range->begin, *firstSemicolon + 1, "init");
        MarkExpr(expression);
      }
    } else {
      firstSemicolon = text_.Expect(*open + 1, ';');
      // An empty part still gets its element, holding just the semicolon. In `for (;;)` both init
      // and condition are one `;`, and incr is an empty element at the closing parenthesis.
      if (firstSemicolon) Add(*firstSemicolon, *firstSemicolon + 1, "init");
    }
    if (!firstSemicolon) return;
    std::optional<std::size_t> secondSemicolon;
    const clang::Expr* condition = loop->getCond();
    const clang::VarDecl* variable = loop->getConditionVariable();
    // A variable declared in the condition takes precedence over the expression, as in
    // MarkConditionContent, so that the semicolon is searched for after the whole declaration.
    const std::optional<ByteRange> conditionRange = variable    ? Range(variable->getSourceRange())
                                                    : condition ? Range(condition)
                                                                : std::nullopt;
    if (conditionRange) {
      secondSemicolon = text_.Expect(conditionRange->end, ';');
      if (secondSemicolon) Add(conditionRange->begin, *secondSemicolon + 1, "condition");
      MarkConditionContent(condition, variable);
    } else {
      secondSemicolon = text_.Expect(*firstSemicolon + 1, ';');
      if (secondSemicolon) Add(*secondSemicolon, *secondSemicolon + 1, "condition");
    }
    if (const clang::Expr* increment = loop->getInc()) {
      if (const std::optional<ByteRange> range = Range(increment)) {
        Add(range, "incr");
        MarkExpr(increment);
      }
    } else {
      // There is no semicolon after the third part, so an absent increment becomes an element of
      // zero length just before the `)`.
      Add(*close, *close, "incr");
    }
    MarkBody(loop->getBody());
  }

  // `for (<init><decl>...</decl></init> : <range><expr>...</expr></range>)`.
  void MarkRangeFor(const clang::CXXForRangeStmt* loop) {
    const std::optional<std::size_t> begin = Offset(loop->getForLoc());
    const std::optional<std::size_t> end = StatementEnd(loop);
    const std::optional<std::size_t> colon = Offset(loop->getColonLoc());
    const std::optional<std::size_t> close = Offset(loop->getRParenLoc());
    const std::optional<std::size_t> keywordEnd = TokenEnd(loop->getForLoc());
    if (!begin || !end || !colon || !close || !keywordEnd) return;
    Add(*begin, *end, "for");
    // The opening parenthesis is found in the text after the keyword. It must come before the
    // colon, or the header cannot be split.
    const std::optional<std::size_t> open = text_.Expect(*keywordEnd, '(');
    if (!open || *open > *colon) return;
    Add(*open, *close + 1, "control");
    if (const clang::Stmt* init = loop->getInit()) MarkStatement(init);
    const clang::VarDecl* variable = loop->getLoopVariable();
    const std::optional<ByteRange> variableRange =
        variable ? Range(variable->getSourceRange()) : std::nullopt;
    if (variableRange && variableRange->begin < *colon) {
      // The loop variable ends at the colon. Its end is taken from the text because the variable
      // has an implicit initialiser that is not written there.
      const std::size_t declEnd = text_.TrimEnd(variableRange->begin, *colon);
      Add(variableRange->begin, declEnd, "init");
      MarkLoopVariable(variable, variableRange->begin, declEnd);
    }
    const std::size_t rangeBegin = text_.SkipBlank(*colon + 1);
    // The range expression is what stands between the colon and the closing parenthesis, without
    // the blanks at either side.
    const std::size_t rangeEnd = text_.TrimEnd(rangeBegin, *close);
    if (rangeEnd > rangeBegin) {
      Add(rangeBegin, rangeEnd, "range");
      MarkExpr(loop->getRangeInit());
    }
    MarkBody(loop->getBody());
  }

  // The variable of a range-for: its type and name (its initialiser is implicit).
  void MarkLoopVariable(const clang::VarDecl* variable, std::size_t begin, std::size_t end) {
    Add(begin, end, "decl");
    const std::optional<ByteRange> name = TokenAt(variable->getLocation());
    // A name outside the given bounds means the declaration is not the simple form of a type
    // followed by a name. Only the decl element is kept then.
    if (!name || name->begin < begin || name->end > end) return;
    const std::size_t typeEnd = text_.TrimEnd(begin, name->begin);
    if (typeEnd > begin) {
      Add(begin, typeEnd, "type");
      MarkTypeTokens(begin, typeEnd);
    }
    Add(name, "name");
  }

  // A loop or branch that a macro use writes, with the body written after it
  // (`list_for_each(pos, head) { ... }`): the use as written, then the body.
  bool MarkMacroStatement(const clang::Stmt* statement) {
    const clang::Stmt* body = nullptr;
    if (const auto* loop = dyn_cast<clang::ForStmt>(statement))
      body = loop->getBody();
    else if (const auto* loop = dyn_cast<clang::WhileStmt>(statement))
      body = loop->getBody();
    else if (const auto* loop = dyn_cast<clang::CXXForRangeStmt>(statement))
      body = loop->getBody();
    else if (const auto* choice = dyn_cast<clang::SwitchStmt>(statement))
      body = choice->getBody();
    else if (const auto* branch = dyn_cast<clang::IfStmt>(statement))
      return MarkMacroIf(branch);
    // False means "not handled": MarkStatement then tries MarkStatementInsideMacro and after that
    // the normal marking.
    if (!body) return false;
    const std::optional<ByteRange> use = MacroUseOf(statement->getBeginLoc());
    const std::optional<ByteRange> bodyRange = Range(body);
    // All of this must hold: the statement begins in a macro use, its body is written in the file,
    // and the body starts after the use. If the body were an argument of the macro, it would lie
    // inside the use and be marked twice.
    if (!use || !bodyRange || !text_.IsWritten(body->getSourceRange()) ||
        bodyRange->begin < use->end)
      return false;
    MarkMacroUse(use);
    MarkBody(body);
    return true;
  }

  // An if whose head a macro use writes (`IF_ON(x) a(); else b();`): an `if_stmt` whose
  // `if` holds the use as written and the body, with the `else` written after it.
  bool MarkMacroIf(const clang::IfStmt* branch) {
    const clang::Stmt* then = branch->getThen();
    const std::optional<ByteRange> use = MacroUseOf(branch->getBeginLoc());
    const std::optional<ByteRange> thenRange = Range(then);
    // The same conditions as for the loops, applied to the branch that runs when the condition
    // holds.
    if (!use || !then || !thenRange || !text_.IsWritten(then->getSourceRange()) ||
        thenRange->begin < use->end)
      return false;
    const std::optional<std::size_t> end = StatementEnd(branch);
    const std::optional<std::size_t> thenEnd = StatementEnd(then);
    // The ends are checked before the first Add, so a false result leaves no spans behind and the
    // caller can try another way.
    if (!end || !thenEnd) return false;
    Add(use->begin, *end, "if_stmt");
    Add(use->begin, *thenEnd, "if");
    MarkMacroUse(use);
    MarkBody(then);
    const clang::Stmt* otherwise = branch->getElse();
    const std::optional<std::size_t> elseAt =
        otherwise ? Offset(branch->getElseLoc()) : std::nullopt;
    // Without an `else` in the file the statement is complete, and the result is still true
    // because the head and body have been marked.
    if (!elseAt) return true;
    if (const auto* chained = dyn_cast<clang::IfStmt>(otherwise)) {
      MarkIf(chained, elseAt);
      return true;
    }
    if (const std::optional<std::size_t> elseEnd = StatementEnd(otherwise))
      Add(*elseAt, *elseEnd, "else");
    MarkBody(otherwise);
    return true;
  }

  // A statement that one macro use writes whole (`LOCK_ALL(m);`, a `do { } while (0)`
  // from a macro): the use as written; one use writing several statements is marked once.
  bool MarkStatementInsideMacro(const clang::Stmt* statement) {
    if (isa<clang::Expr>(statement)) return false;  // marked as an expression statement
    const clang::SourceRange range = statement->getSourceRange();
    // Both ends have to come from a macro, and from the same use. A statement that starts in one
    // use and ends in another, or in plain text, is not written by a single use.
    if (!range.getBegin().isMacroID() || !range.getEnd().isMacroID() ||
        sources_.getExpansionLoc(range.getBegin()) != sources_.getExpansionLoc(range.getEnd()))
      return false;
    const std::optional<ByteRange> use = MacroUseOf(range.getBegin());
    if (!use) return false;
    // Returning true here is what marks a use once: the first of its statements adds the span, and
    // the later ones are reported as handled without adding anything.
    if (!declaringUses_.insert(use->begin).second) return true;
    MarkMacroUse(use);
    return true;
  }

  // Dispatches on the kind of statement and recurses into the parts. An element is added before
  // its children are visited, so the spans arrive from the outside in.
  void MarkStatement(const clang::Stmt* statement) {
    if (!statement) return;
    // The macro checks come first, because a statement that starts in a macro has no keyword in
    // the file from which the branches below could place its element.
    if (statement->getBeginLoc().isMacroID() &&
        (MarkMacroStatement(statement) || MarkStatementInsideMacro(statement)))
      return;
    if (const auto* compound = dyn_cast<clang::CompoundStmt>(statement)) {
      const std::optional<std::size_t> open = Offset(compound->getLBracLoc());
      const std::optional<std::size_t> close = Offset(compound->getRBracLoc());
      // The block is skipped when its braces cannot be placed, but the children are visited in any
      // case, so statements written in the file still get their marks.
      if (open && close && *close >= *open) {
        Add(*open, *close + 1, "block");
        Add(*open + 1, *close, "block_content");
      }
      for (const clang::Stmt* child : compound->body()) MarkStatement(child);
    } else if (const auto* declaration = dyn_cast<clang::DeclStmt>(statement)) {
      MarkDeclStatement(declaration);
    } else if (const auto* result = dyn_cast<clang::ReturnStmt>(statement)) {
      Keyword(result->getReturnLoc(), statement, "return");
      if (result->getRetValue()) MarkExpr(result->getRetValue());
    } else if (const auto* branch = dyn_cast<clang::IfStmt>(statement)) {
      MarkIf(branch, std::nullopt);
    } else if (const auto* loop = dyn_cast<clang::WhileStmt>(statement)) {
      Keyword(loop->getWhileLoc(), statement, "while");
      MarkCondition(loop->getLParenLoc(), loop->getRParenLoc(), loop->getCond(),
                    loop->getConditionVariable());
      MarkBody(loop->getBody());
    } else if (const auto* loop = dyn_cast<clang::DoStmt>(statement)) {
      Keyword(loop->getDoLoc(), statement, "do");
      MarkBody(loop->getBody());
      if (const std::optional<std::size_t> whileEnd = TokenEnd(loop->getWhileLoc())) {
        // A do loop's condition has its opening parenthesis located by text after the `while`. Its
        // end comes from the AST.
        const std::optional<std::size_t> open = text_.Expect(*whileEnd, '(');
        const std::optional<std::size_t> close = TokenEnd(loop->getRParenLoc());
        if (open && close) Add(*open, *close, "condition");
      }
      MarkExpr(loop->getCond());
    } else if (const auto* loop = dyn_cast<clang::ForStmt>(statement)) {
      MarkFor(loop);
    } else if (const auto* loop = dyn_cast<clang::CXXForRangeStmt>(statement)) {
      MarkRangeFor(loop);
    } else if (const auto* choice = dyn_cast<clang::SwitchStmt>(statement)) {
      Keyword(choice->getSwitchLoc(), statement, "switch");
      MarkCondition(choice->getLParenLoc(), choice->getRParenLoc(), choice->getCond(),
                    choice->getConditionVariable());
      MarkBody(choice->getBody());
    } else if (const auto* label = dyn_cast<clang::CaseStmt>(statement)) {
      // The label element covers only `case X:`, and the statement after it is marked beside it.
      // In the AST `case 1: case 2: f();` is nested. The recursion turns it into two labels and a
      // statement in a row.
      MarkCaseLabel(label->getKeywordLoc(), label->getColonLoc(), "case");
      if (label->getLHS()) MarkExpr(label->getLHS());
      MarkStatement(label->getSubStmt());
    } else if (const auto* label = dyn_cast<clang::DefaultStmt>(statement)) {
      MarkCaseLabel(label->getKeywordLoc(), label->getColonLoc(), "default");
      MarkStatement(label->getSubStmt());
    } else if (isa<clang::BreakStmt>(statement)) {
      Keyword(statement->getBeginLoc(), statement, "break");
    } else if (isa<clang::ContinueStmt>(statement)) {
      Keyword(statement->getBeginLoc(), statement, "continue");
    } else if (const auto* jump = dyn_cast<clang::GotoStmt>(statement)) {
      Keyword(jump->getGotoLoc(), statement, "goto");
      Add(TokenAt(jump->getLabelLoc()), "name");
    } else if (const auto* label = dyn_cast<clang::LabelStmt>(statement)) {
      const std::optional<ByteRange> name = TokenAt(label->getIdentLoc());
      if (name)
        if (const std::optional<std::size_t> colon = text_.Expect(name->end, ':')) {
          Add(name->begin, *colon + 1, "label");
          Add(name, "name");
        }
      MarkStatement(label->getSubStmt());
    } else if (const auto* empty = dyn_cast<clang::NullStmt>(statement)) {
      Add(CharAt(empty->getSemiLoc()), "empty_stmt");
    } else if (const auto* expression = dyn_cast<clang::Expr>(statement)) {
      const std::optional<ByteRange> range = Range(expression);
      const std::optional<std::size_t> end = StatementEnd(statement);
      // The end includes the semicolon, while the `expr` that MarkExpr adds inside covers the
      // expression alone.
      if (range && end) Add(range->begin, *end, "expr_stmt");
      MarkExpr(expression);
    }
  }

  // A statement element from its keyword to its end, semicolon included.
  void Keyword(clang::SourceLocation keyword, const clang::Stmt* statement, const char* element) {
    const std::optional<std::size_t> begin = Offset(keyword);
    const std::optional<std::size_t> end = StatementEnd(statement);
    // The keyword gives the start, since that is where the element has to begin, and StatementEnd
    // gives the end. If either cannot be placed, no element is added, but the caller still marks
    // the parts.
    if (begin && end && *end >= *begin) Add(*begin, *end, element);
  }

  void MarkCaseLabel(clang::SourceLocation keyword, clang::SourceLocation colon,
                     const char* element) {
    const std::optional<std::size_t> begin = Offset(keyword);
    const std::optional<std::size_t> end = TokenEnd(colon);
    if (begin && end) Add(*begin, *end, element);
  }

  // The counterpart of MarkDeclContext for local declarations. Here clang already keeps the
  // declarators of one statement together, so no comparison of start locations is needed, only a
  // sorting into embedded type, declarators and the rest.
  void MarkDeclStatement(const clang::DeclStmt* statement) {
    const std::optional<ByteRange> range = Range(statement);
    if (!range) return;
    std::vector<const clang::Decl*> declarators;
    const clang::TagDecl* embedded = nullptr;
    for (const clang::Decl* decl : statement->decls()) {
      if (IsEmbeddedTag(decl))
        embedded = dyn_cast<clang::TagDecl>(decl);
      else if (IsDeclaratorGroupMember(decl))
        declarators.push_back(decl);
      else
        MarkDecl(decl);
    }
    // With no declarators to carry it, an embedded record is marked as a statement of its own.
    // Other declarations were handled in the loop.
    if (declarators.empty()) {
      if (const auto* record = dyn_cast_or_null<clang::RecordDecl>(embedded))
        MarkRecord(record, std::nullopt, true);
      return;
    }
    if (MarkDeclaredByMacro(declarators.front())) return;
    const bool typedefs = isa<clang::TypedefDecl>(declarators.front());
    // Unlike in MarkDeclaratorGroup, no semicolon has to be looked for: the range of a declaration
    // statement includes it.
    Add(range, typedefs ? "typedef" : "decl_stmt");
    MarkDeclarators(declarators, range->begin, embedded);
  }

  // ----- expressions -------------------------------------------------------------------------

  static const clang::Expr* Strip(const clang::Expr* expression) {
    // Removes nodes that have no text of their own, such as implicit conversions, so that the
    // tests by class see what was written. Null is passed through.
    return expression ? expression->IgnoreUnlessSpelledInSource() : nullptr;
  }

  // `<expr>` around a whole expression, its parts flat inside.
  void MarkExpr(const clang::Expr* expression) {
    // Both forms are needed. The stripped one gives the range and the check for default arguments,
    // and the original goes on to MarkFlat, which must see a macro use before stripping steps
    // inside it.
    const clang::Expr* written = expression;
    expression = Strip(expression);
    if (!expression || isa<clang::CXXDefaultArgExpr>(expression)) return;
    std::optional<ByteRange> range = Range(expression);
    if (!range) range = Range(written);
    if (!range || range->end <= range->begin) return;
    Add(range, "expr");
    MarkFlat(written);
  }

  void Operator(clang::SourceLocation location) { Add(TokenAt(location), "operator"); }

  // A macro use as written: `<name>` for an object-like use, `<macro>` with
  // its arguments as text for a call-like one. False when the range is not a
  // single macro use.
  bool MarkMacroUse(std::optional<ByteRange> range) {
    if (!range) return false;
    const std::vector<RawToken> tokens = Tokens(range->begin, range->end);
    if (tokens.empty() || tokens.front().kind != clang::tok::raw_identifier) return false;
    // One token means an object-like use such as `NULL`, which is marked as a plain name.
    if (tokens.size() == 1) {
      Add(range, "name");
      return true;
    }
    if (tokens[1].kind != clang::tok::l_paren || tokens.back().kind != clang::tok::r_paren)
      return false;
    // The parenthesis opened after the name must be closed by the last token. In `F(a)(b)` it
    // closes at the fourth of seven tokens, so the range is more than one macro use and the result
    // is false.
    if (MatchClose(tokens, 1, tokens.size()) != tokens.size()) return false;
    Add(range, "macro");
    Add(tokens[0].begin, tokens[0].end, "name");
    Add(tokens[1].begin, range->end, "argument_list");
    // Arguments start after the name and the `(`. In `F(a, g(b, c))` the comma inside `g` is at
    // depth 1 and is passed over, so there are two arguments. In `F()` the closing token comes
    // first, nothing lies before it, and no argument is added.
    std::size_t first = 2;
    int depth = 0;
    for (std::size_t i = 2; i < tokens.size(); ++i) {
      const TokenKind kind = tokens[i].kind;
      const bool last = i + 1 == tokens.size();
      if (!last && (kind == clang::tok::l_paren || kind == clang::tok::l_square ||
                    kind == clang::tok::l_brace))
        ++depth;
      if (!last && (kind == clang::tok::r_paren || kind == clang::tok::r_square ||
                    kind == clang::tok::r_brace))
        --depth;
      if ((kind == clang::tok::comma && depth == 0) || last) {
        if (i > first) Add(tokens[first].begin, tokens[i - 1].end, "argument");
        first = i + 1;
      }
    }
    return true;
  }

  // True when the expression is built from names, member accesses and subscripts only, so that it
  // can be one compound name. `a.b[2].c` qualifies. `f().x` does not, because its base is a call.
  static bool Chainable(const clang::Expr* expression) {
    expression = Strip(expression);
    if (!expression) return false;
    if (isa<clang::DeclRefExpr>(expression) || isa<clang::CXXThisExpr>(expression)) return true;
    if (const auto* member = dyn_cast<clang::MemberExpr>(expression))
      return member->isImplicitAccess() || Chainable(member->getBase());
    if (const auto* subscript = dyn_cast<clang::ArraySubscriptExpr>(expression))
      return Chainable(subscript->getBase());
    return false;
  }

  // A name made of parts: `s.m`, `p->next`, `a[i]`, `a.b[2].c`.
  void MarkChain(const clang::Expr* expression) {
    expression = Strip(expression);
    const auto* member = dyn_cast<clang::MemberExpr>(expression);
    // Only an expression of several parts gets the enclosing name. A plain variable, or a member
    // written without an object, would otherwise be wrapped in two names with the same range.
    const bool compound =
        (member && !member->isImplicitAccess()) || isa<clang::ArraySubscriptExpr>(expression);
    // For `p->next` this adds the name over the whole. MarkChainParts then adds the name `p`, the
    // operator `->` and the name `next`.
    if (compound) Add(Range(expression), "name");
    MarkChainParts(expression);
  }

  void MarkChainParts(const clang::Expr* expression) {
    // Tested before stripping, as in MarkFlat. A part of the chain that a macro writes is marked
    // as that use and not taken apart further.
    if (!text_.IsWritten(expression->getSourceRange()) && MarkMacroUse(Range(expression))) return;
    expression = Strip(expression);
    if (const auto* member = dyn_cast<clang::MemberExpr>(expression)) {
      // For a member used without an object the AST still has an implicit `this` as its base.
      // Nothing is written for it, so only the member's name is marked.
      if (!member->isImplicitAccess()) {
        MarkChainParts(member->getBase());
        Operator(member->getOperatorLoc());
      }
      MarkNameRange(MemberNameRange(member));
    } else if (const auto* subscript = dyn_cast<clang::ArraySubscriptExpr>(expression)) {
      // The base goes first, so the parts of a chain are added from left to right.
      MarkChainParts(subscript->getBase());
      MarkIndex(subscript);
    } else if (isa<clang::CXXThisExpr>(expression)) {
      Add(Range(expression), "name");
    } else {
      MarkNameRange(Range(expression));
    }
  }

  // The member's name as written, with its qualifier: `m`, `B::m`, `p->B::m`.
  std::optional<ByteRange> MemberNameRange(const clang::MemberExpr* member) const {
    // The name info covers the last part only. If a qualifier is written, the start moves back to
    // it, so `p->B::m` yields the range of `B::m`.
    std::optional<ByteRange> name = Range(member->getMemberNameInfo().getSourceRange());
    if (!name) return name;
    if (const clang::NestedNameSpecifierLoc qualifier = member->getQualifierLoc())
      if (const std::optional<std::size_t> begin = Offset(qualifier.getBeginLoc()))
        if (*begin < name->begin) name->begin = *begin;
    return name;
  }

  void MarkIndex(const clang::ArraySubscriptExpr* subscript) {
    const std::optional<ByteRange> base = Range(Strip(subscript->getBase()));
    const std::optional<std::size_t> close = TokenEnd(subscript->getRBracketLoc());
    if (!base || !close) return;
    // The `[` is found as the next character after the base, while the `]` has a location in the
    // AST. If either is missing, no index is added.
    const std::optional<std::size_t> open = text_.Expect(base->end, '[');
    if (!open) return;
    Add(*open, *close, "index");
    MarkExpr(subscript->getIdx());
  }

  void MarkCall(const clang::Expr* call, const clang::Expr* callee,
                const std::vector<const clang::Expr*>& arguments, clang::SourceLocation rparen) {
    const std::optional<ByteRange> range = Range(call);
    // The callee as written, its parentheses included: `(*fp)`, `(obj.*pm)`.
    std::optional<ByteRange> calleeRange = Range(callee->IgnoreImplicit());
    if (!calleeRange) calleeRange = Range(Strip(callee));
    const std::optional<std::size_t> close = TokenEnd(rparen);
    // If the call itself cannot be placed, its arguments are still marked, as they may be written
    // in the file.
    if (!range || !calleeRange || !close) {
      for (const clang::Expr* argument : arguments) MarkFlat(argument);
      return;
    }
    // A name the caller declared a macro: its call is a macro use as written, whatever
    // clang made of it (a missing header leaves an implicit function, for example).
    if (!macroNames_.empty())
      if (const auto* name = dyn_cast<clang::DeclRefExpr>(Strip(callee)))
        if (name->getNameInfo().getName().isIdentifier() && !name->hasQualifier() &&
            macroNames_.count(name->getNameInfo().getAsString()) && MarkMacroUse(range))
          return;
    // For `s.draw(1)` the call encloses a compound name for `s.draw`, followed by an argument list
    // with one argument. A callee that is not a chain, such as the result of another call, is
    // marked by its parts instead.
    Add(range, "call");
    if (Chainable(callee))
      MarkChain(callee);
    else
      MarkFlat(callee);
    if (const std::optional<std::size_t> open = text_.Expect(calleeRange->end, '('))
      MarkArgumentList(*open, *close, arguments);
    else
      for (const clang::Expr* argument : arguments) MarkFlat(argument);
  }

  void MarkLiteral(const clang::Expr* expression, const char* type) {
    Add(Range(expression), "literal", type);
  }

  // Marks the parts of an expression without an `expr` around it, so operands and operators lie
  // side by side: `a + 1` gives the name `a`, the operator `+` and the literal `1`. MarkExpr adds
  // the wrapper where one is wanted, around arguments, conditions and initialisers. Kinds without
  // a branch of their own are handled through their children.
  void MarkFlat(const clang::Expr* expression) {
    // va_arg is a macro whose arguments are worth marking.
    if (const auto* argument = dyn_cast_or_null<clang::VAArgExpr>(Strip(expression)))
      if (MarkVaArg(argument)) return;
    // A macro use is recognised before implicit nodes and parentheses are
    // stripped: stripping can step inside the expansion.
    if (expression && !text_.IsWritten(expression->getSourceRange()) &&
        MarkMacroUse(Range(expression)))
      return;
    expression = Strip(expression);
    if (!expression || isa<clang::CXXDefaultArgExpr>(expression) ||
        isa<clang::CXXDefaultInitExpr>(expression))
      return;
    // The second chance for a macro use: stripping may have uncovered an inner expression whose
    // range is a single use, although the range of the outer one was not.
    if (!text_.IsWritten(expression->getSourceRange())) {
      if (MarkMacroUse(Range(expression))) return;
      const clang::SourceRange written = expression->getSourceRange();
      if (written.getBegin().isMacroID() && written.getEnd().isMacroID() &&
          sources_.getExpansionLoc(written.getBegin()) ==
              sources_.getExpansionLoc(written.getEnd()))
        return;  // entirely inside one macro use
    }

    if (isa<clang::DeclRefExpr>(expression) || isa<clang::DependentScopeDeclRefExpr>(expression) ||
        isa<clang::UnresolvedLookupExpr>(expression)) {
      MarkNameRange(Range(expression));
    } else if (isa<clang::MemberExpr>(expression) || isa<clang::ArraySubscriptExpr>(expression)) {
      // A chain becomes one compound name. The two branches below serve a base that is not a name,
      // as in `f().x`: the base is marked by its kind, followed by the operator and name or by the
      // index.
      if (Chainable(expression)) {
        MarkChain(expression);
      } else if (const auto* member = dyn_cast<clang::MemberExpr>(expression)) {
        MarkFlat(member->getBase());
        Operator(member->getOperatorLoc());
        MarkNameRange(MemberNameRange(member));
      } else {
        const auto* subscript = dyn_cast<clang::ArraySubscriptExpr>(expression);
        MarkFlat(subscript->getBase());
        MarkIndex(subscript);
      }
    } else if (const auto* operatorCall = dyn_cast<clang::CXXOperatorCallExpr>(expression)) {
      // CXXOperatorCallExpr is derived from CallExpr, so it has to be tested first. Otherwise `a +
      // b` on class types would be marked as a call.
      MarkOperatorCall(operatorCall);
    } else if (const auto* call = dyn_cast<clang::CallExpr>(expression)) {
      std::vector<const clang::Expr*> arguments(call->arg_begin(), call->arg_end());
      MarkCall(call, call->getCallee(), arguments, call->getRParenLoc());
    } else if (const auto* binary = dyn_cast<clang::BinaryOperator>(expression)) {
      // Compound assignments such as `+=` are binary operators too and take this branch. Left
      // side, operator and right side are added in the order of the text.
      MarkFlat(binary->getLHS());
      Operator(binary->getOperatorLoc());
      MarkFlat(binary->getRHS());
    } else if (const auto* unary = dyn_cast<clang::UnaryOperator>(expression)) {
      // The operator is added on the side where it is written, so the spans of `i++` and `++i`
      // follow the text.
      if (unary->isPostfix()) {
        MarkFlat(unary->getSubExpr());
        Operator(unary->getOperatorLoc());
      } else {
        Operator(unary->getOperatorLoc());
        MarkFlat(unary->getSubExpr());
      }
    } else if (const auto* conditional = dyn_cast<clang::ConditionalOperator>(expression)) {
      MarkFlat(conditional->getCond());
      Operator(conditional->getQuestionLoc());
      MarkFlat(conditional->getTrueExpr());
      Operator(conditional->getColonLoc());
      MarkFlat(conditional->getFalseExpr());
    } else if (const auto* paren = dyn_cast<clang::ParenExpr>(expression)) {
      MarkFlat(paren->getSubExpr());
    } else if (const auto* cast = dyn_cast<clang::CStyleCastExpr>(expression)) {
      const std::optional<std::size_t> open = Offset(cast->getLParenLoc());
      const std::optional<std::size_t> close = Offset(cast->getRParenLoc());
      const std::optional<ByteRange> range = Range(expression);
      if (open && close && range) {
        Add(*open, range->end, "cast", " type=\"c\"");
        const std::size_t typeBegin = text_.SkipBlank(*open + 1);
        const std::size_t typeEnd = text_.TrimEnd(typeBegin, *close);
        if (typeEnd > typeBegin) {
          Add(typeBegin, typeEnd, "type");
          MarkTypeTokens(typeBegin, typeEnd);
        }
      }
      // The operand as written leaves out conversions that the compiler placed between the cast
      // and its operand. It is marked even if the cast's parentheses could not be placed.
      MarkFlat(cast->getSubExprAsWritten());
    } else if (const auto* named = dyn_cast<clang::CXXNamedCastExpr>(expression)) {
      MarkNamedCast(named);
    } else if (isa<clang::IntegerLiteral>(expression) || isa<clang::FloatingLiteral>(expression) ||
               isa<clang::ImaginaryLiteral>(expression) ||
               isa<clang::FixedPointLiteral>(expression)) {
      MarkLiteral(expression, " type=\"number\"");
    } else if (isa<clang::CharacterLiteral>(expression)) {
      MarkLiteral(expression, " type=\"char\"");
    } else if (const auto* string = dyn_cast<clang::StringLiteral>(expression)) {
      // Adjacent strings such as `"a" "b"` form one literal in the AST. Each piece gets its own
      // element, so the blanks between them stay outside.
      for (unsigned i = 0; i < string->getNumConcatenated(); ++i)
        Add(TokenAt(string->getStrTokenLoc(i)), "literal", " type=\"string\"");
    } else if (isa<clang::CXXBoolLiteralExpr>(expression)) {
      MarkLiteral(expression, " type=\"boolean\"");
    } else if (isa<clang::CXXNullPtrLiteralExpr>(expression)) {
      MarkLiteral(expression, " type=\"null\"");
    } else if (isa<clang::CXXThisExpr>(expression)) {
      Add(Range(expression), "name");
    } else if (const auto* trait = dyn_cast<clang::UnaryExprOrTypeTraitExpr>(expression)) {
      MarkSizeof(trait);
    } else if (const auto* list = dyn_cast<clang::InitListExpr>(expression)) {
      // Clang can keep two versions of an initialiser list. The semantic one may hold elements
      // filled in by the compiler, so the syntactic one is used when it exists, because it matches
      // the text.
      const clang::InitListExpr* written =
          list->isSemanticForm() && list->getSyntacticForm() ? list->getSyntacticForm() : list;
      const std::optional<std::size_t> open = Offset(written->getLBraceLoc());
      const std::optional<std::size_t> close = TokenEnd(written->getRBraceLoc());
      if (open && close) Add(*open, *close, "block");
      for (const clang::Expr* element : written->inits()) MarkExpr(element);
    } else if (const auto* construct = dyn_cast<clang::CXXTemporaryObjectExpr>(expression)) {
      MarkConstructorCall(expression, construct->getParenOrBraceRange(), InitArguments(construct));
    } else if (const auto* functional = dyn_cast<clang::CXXFunctionalCastExpr>(expression)) {
      // `T(x)` with one argument is a cast in the AST but is written like a constructor call, so
      // it gets the same elements.
      MarkConstructorCall(
          expression, clang::SourceRange(functional->getLParenLoc(), functional->getRParenLoc()),
          {functional->getSubExprAsWritten()});
    } else if (const auto* allocation = dyn_cast<clang::CXXNewExpr>(expression)) {
      MarkNew(allocation);
    } else if (const auto* lambda = dyn_cast<clang::LambdaExpr>(expression)) {
      MarkLambda(lambda);
    } else if (const auto* designated = dyn_cast<clang::DesignatedInitExpr>(expression)) {
      MarkDesignatedInit(designated);
    } else if (const auto* literal = dyn_cast<clang::CompoundLiteralExpr>(expression)) {
      MarkCompoundLiteral(literal);
    } else if (const auto* release = dyn_cast<clang::CXXDeleteExpr>(expression)) {
      const std::optional<ByteRange> range = Range(expression);
      if (range) {
        const std::vector<RawToken> tokens = Tokens(range->begin, range->end);
        // The keyword is searched for because the expression may start with `::`. The loop stops
        // at the first match, so only this operator is marked.
        for (std::size_t i = 0; i < tokens.size(); ++i) {
          if (tokens[i].text != "delete") continue;
          // `delete[]` is one operator, its brackets included.
          const bool array = release->isArrayForm() && i + 2 < tokens.size() &&
                             tokens[i + 1].kind == clang::tok::l_square &&
                             tokens[i + 2].kind == clang::tok::r_square;
          Add(tokens[i].begin, tokens[array ? i + 2 : i].end, "operator");
          break;
        }
      }
      MarkFlat(release->getArgument());
    } else {
      // The fallback for other kinds: their own tokens stay text, and the children are visited so
      // that names and calls inside them are still marked.
      for (const clang::Stmt* child : expression->children()) {
        if (const auto* childExpression = dyn_cast_or_null<clang::Expr>(child))
          MarkFlat(childExpression);
        else if (child)
          MarkStatement(child);
      }
    }
  }

  // Restores the written form of an overloaded operator. The AST stores the operands as call
  // arguments, with the object first when the operator is a member.
  void MarkOperatorCall(const clang::CXXOperatorCallExpr* call) {
    const clang::OverloadedOperatorKind kind = call->getOperator();
    const unsigned count = call->getNumArgs();
    if (kind == clang::OO_Call && count >= 1) {
      // For a call on an object, argument 0 is the object itself and acts as the callee. The
      // written arguments begin at index 1.
      std::vector<const clang::Expr*> arguments(call->arg_begin() + 1, call->arg_end());
      MarkCall(call, call->getArg(0), arguments, call->getRParenLoc());
      return;
    }
    if (kind == clang::OO_Subscript && count == 2) {
      MarkFlat(call->getArg(0));
      // The opening bracket is found after the object. For this operator the call's closing
      // location is that of the `]`, so it ends the index.
      const std::optional<ByteRange> base = Range(Strip(call->getArg(0)));
      const std::optional<std::size_t> close = TokenEnd(call->getRParenLoc());
      if (base && close)
        if (const std::optional<std::size_t> open = text_.Expect(base->end, '[')) {
          Add(*open, *close, "index");
          MarkExpr(call->getArg(1));
        }
      return;
    }
    if (count == 2) {
      MarkFlat(call->getArg(0));
      Operator(call->getOperatorLoc());
      MarkFlat(call->getArg(1));
      return;
    }
    if (count == 1) {
      const std::optional<std::size_t> at = Offset(call->getOperatorLoc());
      const std::optional<ByteRange> operand = Range(Strip(call->getArg(0)));
      // Offsets tell on which side the operator stands. In `*it` it comes before the end of the
      // operand and is marked first. An operator at or after that end is marked once the operand
      // is done.
      const bool postfix = at && operand && *at >= operand->end;
      if (!postfix) Operator(call->getOperatorLoc());
      MarkFlat(call->getArg(0));
      if (postfix) Operator(call->getOperatorLoc());
    }
  }

  // `static_cast<T>(e)`: the keyword, the generic argument and the operand.
  void MarkNamedCast(const clang::CXXNamedCastExpr* cast) {
    const std::optional<ByteRange> range = Range(cast);
    const std::optional<std::size_t> open = Offset(cast->getAngleBrackets().getBegin());
    const std::optional<std::size_t> close = TokenEnd(cast->getAngleBrackets().getEnd());
    const std::optional<std::size_t> paren = close ? text_.Expect(*close, '(') : std::nullopt;
    // If a bracket or parenthesis cannot be placed, the operand alone is marked and no cast
    // element is added.
    if (!range || !open || !close || !paren) {
      MarkFlat(cast->getSubExprAsWritten());
      return;
    }
    const std::string_view name = cast->getCastName();
    // The type attribute is the part of the keyword before the underscore: `static_cast` gives
    // `static` and `reinterpret_cast` gives `reinterpret`.
    const std::string type = " type=\"" + std::string(name.substr(0, name.find('_'))) + "\"";
    spans_.Add(range->begin, range->end, "cast", type);
    Add(*open, *close, "argument_list", " type=\"generic\"");
    const std::size_t typeBegin = text_.SkipBlank(*open + 1);
    // The close offset is one past the `>`, so one byte is taken off before the blanks are
    // trimmed.
    const std::size_t typeEnd = text_.TrimEnd(typeBegin, *close - 1);
    if (typeEnd > typeBegin) {
      Add(typeBegin, typeEnd, "argument");
      Add(typeBegin, typeEnd, "expr");
      MarkTypeTokens(typeBegin, typeEnd);
    }
    MarkArgumentList(*paren, range->end, {cast->getSubExprAsWritten()});
  }

  void MarkSizeof(const clang::UnaryExprOrTypeTraitExpr* trait) {
    // Traits other than these two have no element name. Their operands are still marked by the
    // code below.
    const char* element = trait->getKind() == clang::UETT_SizeOf    ? "sizeof"
                          : trait->getKind() == clang::UETT_AlignOf ? "alignof"
                                                                    : nullptr;
    const std::optional<ByteRange> range = Range(trait);
    if (!range) return;
    if (element) Add(range, element);
    const std::optional<std::size_t> keywordEnd = TokenEnd(trait->getOperatorLoc());
    if (!keywordEnd) return;
    // A type operand has no expression node, so it is located between the parentheses and marked
    // from its tokens, as an argument holding an `expr`.
    if (trait->isArgumentType()) {
      const std::optional<std::size_t> open = text_.Expect(*keywordEnd, '(');
      const std::optional<std::size_t> close = TokenEnd(trait->getRParenLoc());
      if (!open || !close) return;
      Add(*open, *close, "argument_list");
      const std::size_t typeBegin = text_.SkipBlank(*open + 1);
      const std::size_t typeEnd = text_.TrimEnd(typeBegin, *close - 1);
      if (typeEnd <= typeBegin) return;
      Add(typeBegin, typeEnd, "argument");
      Add(typeBegin, typeEnd, "expr");
      MarkTypeTokens(typeBegin, typeEnd);
      return;
    }
    const clang::Expr* argument = trait->getArgumentExpr();
    // `sizeof(x)` holds a parenthesised expression, which is turned into an argument list so that
    // it looks like the form with a type. `sizeof x` has no parentheses and becomes a plain
    // `expr`.
    if (const auto* paren = dyn_cast<clang::ParenExpr>(argument)) {
      const std::optional<ByteRange> parens = Range(paren);
      if (parens) MarkArgumentList(parens->begin, parens->end, {paren->getSubExpr()});
      return;
    }
    MarkExpr(argument);
  }

  // `T(a, b)` or `T{a, b}` written as an expression.
  void MarkConstructorCall(const clang::Expr* expression, clang::SourceRange parens,
                           const std::vector<const clang::Expr*>& arguments) {
    const std::optional<ByteRange> range = Range(expression);
    const std::optional<std::size_t> open = Offset(parens.getBegin());
    const std::optional<std::size_t> close = TokenEnd(parens.getEnd());
    // All the offsets are checked before the first Add, so an expression that cannot be placed
    // adds nothing here.
    if (!range || !open || !close || *open < range->begin) return;
    Add(range, "call");
    MarkNameRange(ByteRange{range->begin, text_.TrimEnd(range->begin, *open)});
    MarkArgumentList(*open, *close, arguments);
  }

  // `<lambda><capture>[...]</capture><parameter_list>(...)</parameter_list>
  // <block>...</block></lambda>`.
  void MarkLambda(const clang::LambdaExpr* lambda) {
    const std::optional<ByteRange> range = Range(lambda);
    const std::optional<ByteRange> introducer = Range(lambda->getIntroducerRange());
    if (!range || !introducer) return;
    Add(range, "lambda");
    Add(introducer, "capture");
    // `[=]`, `[&]`, `[&, n]`: the default is an argument holding its sigil as a modifier.
    if (lambda->getCaptureDefault() != clang::LCD_None) {
      const std::optional<ByteRange> sigil = CharAt(lambda->getCaptureDefaultLoc());
      // The sigil must lie strictly between the brackets, which rules out a location on the `[` or
      // the `]`.
      if (sigil && sigil->begin > introducer->begin && sigil->end < introducer->end) {
        Add(sigil, "argument");
        Add(sigil, "modifier");
      }
    }
    for (const clang::LambdaCapture& capture : lambda->explicit_captures()) {
      const std::optional<ByteRange> at = TokenAt(capture.getLocation());
      if (!at || at->begin < introducer->begin || at->end > introducer->end) continue;
      // `&x` and `=`: the sigil stays text beside the name.
      Add(at, "argument");
      // An explicit capture is always an argument, but gets a name only if it refers to a variable
      // or to `this`.
      if (capture.capturesVariable() || capture.capturesThis()) Add(at, "name");
    }
    const clang::CXXMethodDecl* call = lambda->getCallOperator();
    // A lambda written as `[] { ... }` has a call operator without a written parameter list, so no
    // parameter_list is added for it.
    if (call && lambda->hasExplicitParameters())
      if (const clang::FunctionTypeLoc type = call->getFunctionTypeLoc()) {
        const std::optional<std::size_t> open = Offset(type.getLParenLoc());
        const std::optional<std::size_t> close = TokenEnd(type.getRParenLoc());
        if (open && close && *open >= introducer->end && *close <= range->end)
          MarkParameterDecls(call->parameters(), *open, *close);
      }
    MarkStatement(lambda->getBody());
  }

  // `.field = value` and `[index] = value` inside an initialiser list: each designator in
  // `designator`, the value marked as any expression.
  void MarkDesignatedInit(const clang::DesignatedInitExpr* designated) {
    // One value can follow several designators, as in `.a.b = 1`. Each gets its own element, and
    // the value is marked once after the loop.
    for (const clang::DesignatedInitExpr::Designator& designator : designated->designators()) {
      if (designator.isFieldDesignator()) {
        const std::optional<std::size_t> dot = Offset(designator.getDotLoc());
        const std::optional<ByteRange> field = TokenAt(designator.getFieldLoc());
        if (!field) continue;
        // In the older form `field: value` there is no dot, so the designator starts at the field
        // name.
        Add(dot.value_or(field->begin), field->end, "designator");
        Add(field, "name");
      } else {
        const std::optional<std::size_t> open = Offset(designator.getLBracketLoc());
        const std::optional<std::size_t> close = TokenEnd(designator.getRBracketLoc());
        if (!open || !close) continue;
        Add(*open, *close, "designator");
        Add(*open, *close, "index");
        // `[2]` holds one index expression, while `[1 ... 3]` holds two, the first and the last of
        // the range.
        if (designator.isArrayDesignator())
          MarkExpr(designated->getArrayIndex(designator));
        else if (designator.isArrayRangeDesignator()) {
          MarkExpr(designated->getArrayRangeStart(designator));
          MarkExpr(designated->getArrayRangeEnd(designator));
        }
      }
    }
    MarkFlat(designated->getInit());
  }

  // `new (place) T[n](args)`: the operator, the placement arguments, the type, the
  // array size as an index and the initialiser's arguments.
  void MarkNew(const clang::CXXNewExpr* allocation) {
    const std::optional<ByteRange> range = Range(allocation);
    if (!range) return;
    std::optional<std::size_t> afterNew;
    // The keyword is searched for because `::new` starts with another token. Its end is where the
    // search for placement arguments begins.
    for (const RawToken& token : Tokens(range->begin, range->end)) {
      if (token.text == "new") {
        Add(token.begin, token.end, "operator");
        afterNew = token.end;
        break;
      }
    }
    if (afterNew && allocation->getNumPlacementArgs() > 0) {
      const std::optional<std::size_t> open = text_.Expect(*afterNew, '(');
      const std::optional<ByteRange> last =
          Range(allocation->getPlacementArg(allocation->getNumPlacementArgs() - 1));
      // The `)` is looked for after the last placement argument. It must lie inside the
      // expression, or the list is not marked.
      const std::optional<std::size_t> close = last ? text_.Expect(last->end, ')') : std::nullopt;
      if (open && close && *close < range->end) {
        std::vector<const clang::Expr*> placement;
        for (unsigned i = 0; i < allocation->getNumPlacementArgs(); ++i)
          placement.push_back(allocation->getPlacementArg(i));
        MarkArgumentList(*open, *close + 1, placement);
      }
    }
    std::optional<ByteRange> type;
    if (const clang::TypeSourceInfo* info = allocation->getAllocatedTypeSourceInfo()) {
      type = Range(info->getTypeLoc().getSourceRange());
      if (type) {
        Add(type, "type");
        MarkTypeTokens(type->begin, type->end);
      }
    }
    // Tracks where the type, including an array size, ends. The test for a brace initialiser at
    // the end of the function starts from here.
    std::size_t afterType = type ? type->end : range->end;
    if (allocation->isArray() && type) {
      const llvm::Optional<const clang::Expr*> size = allocation->getArraySize();
      // The size is an optional that may also hold a null pointer, so both are tested before it is
      // read.
      const std::optional<ByteRange> sizeRange = size && *size ? Range(Strip(*size)) : std::nullopt;
      const std::optional<std::size_t> open = text_.Expect(type->end, '[');
      const std::optional<std::size_t> close =
          sizeRange ? text_.Expect(sizeRange->end, ']') : std::nullopt;
      if (open && close && *close < range->end) {
        Add(*open, *close + 1, "index");
        MarkExpr(*size);
        // Moves past the `]`, so that in `new int[2]{1, 2}` the brace is found after the size and
        // not looked for right after `int`.
        afterType = *close + 1;
      }
    }
    const clang::Expr* initializer = allocation->getInitializer();
    if (!initializer) return;
    const clang::SourceRange direct = allocation->getDirectInitRange();
    // A valid range here means the initialiser has its brackets recorded, so it is marked as an
    // argument list. Otherwise a `{` after the type decides whether there is a written initialiser
    // at all. An implicit constructor call has neither and adds nothing.
    if (direct.isValid()) {
      const std::optional<std::size_t> open = Offset(direct.getBegin());
      const std::optional<std::size_t> close = TokenEnd(direct.getEnd());
      if (open && close) MarkArgumentList(*open, *close, InitArguments(initializer));
    } else if (text_.Expect(afterType, '{')) {
      MarkFlat(initializer);
    }
  }

  // `(struct S){ .f = &x }`: the type in its parentheses, then the initialiser list.
  void MarkCompoundLiteral(const clang::CompoundLiteralExpr* literal) {
    const std::optional<ByteRange> range = Range(literal);
    const std::optional<std::size_t> open = Offset(literal->getLParenLoc());
    const clang::TypeSourceInfo* info = literal->getTypeSourceInfo();
    const std::optional<ByteRange> type =
        info ? Range(info->getTypeLoc().getSourceRange()) : std::nullopt;
    // The element is added only if the literal begins with its own `(` and the type lies inside
    // it. The initialiser list is marked in either case.
    if (range && open && type && *open == range->begin && type->begin > *open &&
        type->end < range->end) {
      Add(range, "compound_literal");
      Add(type, "type");
      MarkTypeTokens(type->begin, type->end);
    }
    MarkFlat(literal->getInitializer());
  }

  // `va_arg(ap, T)`, usually a macro use: a call whose arguments are the list's
  // expression and the type, each in `expr`.
  bool MarkVaArg(const clang::VAArgExpr* argument) {
    const std::optional<ByteRange> range = Range(argument);
    if (!range) return false;
    const std::vector<RawToken> tokens = Tokens(range->begin, range->end);
    // Checks the written shape: a name, an opening parenthesis, and a last token that closes it. A
    // false result sends MarkFlat on to its general handling of macro uses.
    if (tokens.size() < 4 || tokens[0].kind != clang::tok::raw_identifier ||
        tokens[1].kind != clang::tok::l_paren || tokens.back().kind != clang::tok::r_paren ||
        MatchClose(tokens, 1, tokens.size()) != tokens.size())
      return false;
    std::size_t comma = 0;
    int depth = 0;
    // Finds the first comma outside nested brackets. In `va_arg(ap, int)` the tokens are numbered
    // 0 to 5 and the comma is 3, so the list is token 2 and the type is token 4.
    for (std::size_t i = 2; i + 1 < tokens.size() && comma == 0; ++i) {
      const TokenKind kind = tokens[i].kind;
      if (kind == clang::tok::l_paren || kind == clang::tok::l_square) ++depth;
      if (kind == clang::tok::r_paren || kind == clang::tok::r_square) --depth;
      if (kind == clang::tok::comma && depth == 0) comma = i;
    }
    // The value 0 means no comma was found, and 2 would mean an empty first argument. The second
    // test requires at least one token of the type before the closing parenthesis.
    if (comma <= 2 || comma + 2 >= tokens.size()) return false;
    Add(range, "call");
    Add(tokens[0].begin, tokens[0].end, "name");
    Add(tokens[1].begin, range->end, "argument_list");
    const ByteRange list{tokens[2].begin, tokens[comma - 1].end};
    Add(list, "argument");
    const std::optional<ByteRange> written = Range(Strip(argument->getSubExpr()));
    // The expression is marked by its parts only if its range matches the written argument
    // exactly. If a conversion or macro makes the two differ, the text gets a plain `expr`.
    if (written && written->begin == list.begin && written->end == list.end)
      MarkExpr(argument->getSubExpr());
    else
      Add(list, "expr");
    const ByteRange type{tokens[comma + 1].begin, tokens[tokens.size() - 2].end};
    Add(type, "argument");
    Add(type, "expr");
    MarkTypeTokens(type.begin, type.end);
    return true;
  }

  const std::set<std::string, std::less<>> macroNames_;  // names the caller says are macros
  bool typeOnlyParameters_ = false;      // marking the parameters of a function pointer type
  std::set<std::size_t> declaringUses_;  // starts of the macro uses marked for a declaration
  // The references below are borrowed from the caller. sources_ and language_ come out of
  // context_, which must therefore stay alive while the marker is in use.
  clang::ASTContext& context_;
  const clang::SourceManager& sources_;
  const clang::LangOptions& language_;
  const SourceText& text_;
  MarkupSpanList& spans_;
};

}  // namespace

// The entry point of the file; the rest sits in the unnamed namespace. Results are appended to
// spans and nothing is returned.
void MarkTranslationUnit(clang::ASTContext& context, const SourceText& text, MarkupSpanList& spans,
                         const std::vector<std::string>& macroNames) {
  // The marker lives for this one call, so the record of macro uses already marked starts empty
  // for each translation unit.
  Marker(context, text, spans, macroNames).MarkUnit();
}

}  // namespace VantorFrontend
