// AstMarkerTypes.cpp - types and names, marked from their tokens: specifiers, the
// components of a compound name with `::` and generic arguments, and modifiers.
// Part of the Marker of AstMarkerImpl.hpp.
#include "frontend/AstMarkerImpl.hpp"

namespace VantorFrontend {
namespace detail {

// ----- types and names from their tokens -------------------------------------------------

bool IsSpecifierWord(std::string_view word) {
  static const std::string_view kWords[] = {
      "static",   "extern",       "const",         "volatile",     "inline",     "register",
      "mutable",  "constexpr",    "consteval",     "constinit",    "virtual",    "explicit",
      "friend",   "thread_local", "_Thread_local", "restrict",     "__restrict", "__restrict__",
      "__inline", "__inline__",   "_Noreturn",     "__volatile__", "__const",    "public",
      "private",  "protected",    "_Atomic"};
  for (const std::string_view known : kWords)
    if (known == word) return true;
  return false;
}

bool IsTagWord(std::string_view word) {
  return word == "struct" || word == "class" || word == "union" || word == "enum" ||
         word == "typename";
}

// Words that take a parenthesised argument and say nothing about the type's shape.
bool IsAttributeWord(std::string_view word) {
  return word == "__attribute__" || word == "__attribute" || word == "__declspec" ||
         word == "alignas" || word == "_Alignas" || word == "__asm__" || word == "asm" ||
         word == "__asm";
}

bool IsModifierKind(TokenKind kind) {
  return kind == clang::tok::star || kind == clang::tok::amp || kind == clang::tok::ampamp;
}

// Index just past the token that closes the bracket opened at tokens[open].
std::size_t Marker::MatchClose(const std::vector<RawToken>& tokens, std::size_t open,
                               std::size_t limit) {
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
    const bool angleOpen = tokens[open].kind == clang::tok::less;
    if ((angleOpen ? angles : parens) <= 0 && (angleOpen ? parens : angles) <= 0 && i > open)
      return i + 1;
  }
  return limit;
}

// One component of a name: an identifier, `~X`, or `operator` and its symbol.
std::size_t Marker::ComponentEnd(const std::vector<RawToken>& tokens, std::size_t i,
                                 std::size_t limit) const {
  if (tokens[i].kind == clang::tok::tilde && i + 1 < limit &&
      tokens[i + 1].kind == clang::tok::raw_identifier)
    return i + 2;
  if (tokens[i].kind == clang::tok::raw_identifier && tokens[i].text == "operator") {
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
std::size_t Marker::ChainEnd(const std::vector<RawToken>& tokens, std::size_t i,
                             std::size_t limit) const {
  std::size_t j = i;
  if (j < limit && tokens[j].kind == clang::tok::coloncolon) ++j;
  while (j < limit) {
    const RawToken& token = tokens[j];
    const bool component =
        token.kind == clang::tok::raw_identifier || token.kind == clang::tok::tilde;
    if (!component || (token.kind == clang::tok::raw_identifier &&
                       (IsSpecifierWord(token.text) || IsTagWord(token.text))))
      break;
    j = ComponentEnd(tokens, j, limit);
    if (language_.CPlusPlus && j < limit && tokens[j].kind == clang::tok::less)
      j = MatchClose(tokens, j, limit);
    if (j < limit && tokens[j].kind == clang::tok::coloncolon && j + 1 < limit) {
      ++j;
      continue;
    }
    break;
  }
  return j;
}

void Marker::MarkChainTokens(const std::vector<RawToken>& tokens, std::size_t i, std::size_t end) {
  const bool compound = end - i > 1 && !(tokens[i].kind == clang::tok::tilde && end - i == 2);
  if (compound && tokens[i].text != "operator") Add(tokens[i].begin, tokens[end - 1].end, "name");
  std::size_t j = i;
  while (j < end) {
    const RawToken& token = tokens[j];
    if (token.kind == clang::tok::coloncolon) {
      Add(token.begin, token.end, "operator");
      ++j;
    } else if (token.kind == clang::tok::less) {
      const std::size_t close = MatchClose(tokens, j, end);
      MarkGenericArguments(tokens, j, close);
      j = close;
    } else {
      const std::size_t componentEnd = ComponentEnd(tokens, j, end);
      Add(token.begin, tokens[componentEnd - 1].end, "name");
      if (token.text == "operator" && componentEnd > j + 1)
        Add(tokens[j + 1].begin, tokens[componentEnd - 1].end, "name");
      j = componentEnd;
    }
  }
}

// `<` ... `>` with one argument per top-level comma.
void Marker::MarkGenericArguments(const std::vector<RawToken>& tokens, std::size_t open,
                                  std::size_t close) {
  Add(tokens[open].begin, tokens[close - 1].end, "argument_list", " type=\"generic\"");
  std::size_t first = open + 1;
  int depth = 0;
  const std::size_t last = close - 1;  // the closing `>`
  for (std::size_t i = open + 1; i <= last; ++i) {
    const TokenKind kind = tokens[i].kind;
    if (kind == clang::tok::less || kind == clang::tok::l_paren) ++depth;
    if ((kind == clang::tok::greater || kind == clang::tok::r_paren) && depth > 0 && i != last)
      --depth;
    if ((kind == clang::tok::comma && depth == 0) || i == last) {
      if (i > first) {
        Add(tokens[first].begin, tokens[i - 1].end, "argument");
        Add(tokens[first].begin, tokens[i - 1].end, "expr");
        MarkTypeSequence(tokens, first, i);
      }
      first = i + 1;
    }
  }
}

// Specifiers, names and modifiers of a type, from its tokens.
void Marker::MarkTypeSequence(const std::vector<RawToken>& tokens, std::size_t i,
                              std::size_t limit) {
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
      if (IsAttributeWord(token.text)) {
        ++i;
        if (i < limit && tokens[i].kind == clang::tok::l_paren) i = MatchClose(tokens, i, limit);
        continue;
      }
    }
    if (token.kind == clang::tok::raw_identifier || token.kind == clang::tok::coloncolon) {
      const std::size_t end = ChainEnd(tokens, i, limit);
      if (end > i) {
        MarkChainTokens(tokens, i, end);
        i = end;
        continue;
      }
    }
    if (IsModifierKind(token.kind)) Add(token.begin, token.end, "modifier");
    ++i;
  }
}

// Marks the type tokens of [begin, end), skipping the bytes of hole (a
// struct defined inside the type, marked on its own).
void Marker::MarkTypeTokens(std::size_t begin, std::size_t end, std::optional<ByteRange> hole) {
  std::vector<RawToken> tokens;
  for (const RawToken& token : Tokens(begin, end))
    if (!hole || token.end <= hole->begin || token.begin >= hole->end) tokens.push_back(token);
  MarkTypeSequence(tokens, 0, tokens.size());
}

// A name as written: a plain identifier, or a compound of `::` and generic arguments.
void Marker::MarkNameRange(std::optional<ByteRange> range) {
  if (!range || range->end <= range->begin) return;
  const std::vector<RawToken> tokens = Tokens(range->begin, range->end);
  if (tokens.empty()) return;
  std::size_t end = ChainEnd(tokens, 0, tokens.size());
  if (end == 0) {
    // `this`, a keyword used as a name, or something unusual: one name for all of it.
    Add(range->begin, range->end, "name");
    return;
  }
  if (end < tokens.size()) {
    Add(range->begin, range->end, "name");
    return;
  }
  MarkChainTokens(tokens, 0, end);
}

}  // namespace detail

}  // namespace VantorFrontend
