// LexicalMarker.cpp - comments and directives from one raw pass over the file.
//
// A directive runs from its `#` (first on its line) to the last token before
// the next line that starts a token. Its parts: the `#`, the directive name in
// `cpp:directive`, then per directive the file of an include, the macro and
// value of a define, the name of ifdef/ifndef/undef, the expression of if/elif;
// the rest stays text.
#include "frontend/LexicalMarker.hpp"

#include <string>
#include <vector>

namespace VantorFrontend {

namespace {

bool IsKnownDirective(std::string_view name) {
  static const std::string_view kNames[] = {"include", "include_next", "import", "define",  "undef",
                                            "if",      "ifdef",        "ifndef", "elif",    "else",
                                            "endif",   "pragma",       "error",  "warning", "line"};
  for (const std::string_view known : kNames)
    if (known == name) return true;
  return false;
}

bool IsLiteralKind(clang::tok::TokenKind kind) {
  return kind == clang::tok::numeric_constant || kind == clang::tok::char_constant ||
         kind == clang::tok::string_literal;
}

void MarkComment(const RawToken& token, MarkupSpanList& spans) {
  const bool line = token.text.size() >= 2 && token.text[1] == '/';
  spans.Add(token.begin, token.end, "comment", line ? " type=\"line\"" : " type=\"block\"");
}

// Marks the tokens of an #if or #elif condition: names, literals, operators.
void MarkConditionTokens(const std::vector<RawToken>& tokens, std::size_t first,
                         MarkupSpanList& spans) {
  for (std::size_t i = first; i < tokens.size(); ++i) {
    const RawToken& token = tokens[i];
    if (token.kind == clang::tok::comment || token.kind == clang::tok::l_paren ||
        token.kind == clang::tok::r_paren)
      continue;
    if (token.kind == clang::tok::raw_identifier)
      spans.Add(token.begin, token.end, "name");
    else if (token.kind == clang::tok::numeric_constant)
      spans.Add(token.begin, token.end, "literal", " type=\"number\"");
    else if (token.kind == clang::tok::char_constant)
      spans.Add(token.begin, token.end, "literal", " type=\"char\"");
    else if (token.kind != clang::tok::unknown)
      spans.Add(token.begin, token.end, "operator");
  }
}

// The tokens of one directive line, from the `#` on; comments are marked as
// they are met.
void MarkDirective(const std::vector<RawToken>& tokens, MarkupSpanList& spans) {
  std::vector<RawToken> code;  // the line without its comments
  for (const RawToken& token : tokens)
    if (token.kind != clang::tok::comment) code.push_back(token);
  const std::size_t end = tokens.back().end;
  if (code.size() < 2 || code[1].kind != clang::tok::raw_identifier) {
    // `#` alone, or `# 12 "file"` line markers.
    spans.Add(tokens.front().begin, end, code.size() < 2 ? "cpp:empty" : "cpp:line");
  } else {
    const std::string_view directive = code[1].text;
    const std::string element =
        "cpp:" + std::string(IsKnownDirective(directive) ? directive : "unknown");
    spans.Add(tokens.front().begin, end, element);
    spans.Add(code[1].begin, code[1].end, "cpp:directive");
    if (code.size() > 2) {
      const RawToken& first = code[2];
      const std::size_t restEnd = code.back().end;
      if (directive == "include" || directive == "include_next" || directive == "import") {
        if (first.kind == clang::tok::raw_identifier && code.size() == 3)
          spans.Add(first.begin, first.end, "name");
        else
          spans.Add(first.begin, restEnd, "cpp:file");
      } else if (directive == "define" && first.kind == clang::tok::raw_identifier) {
        std::size_t valueFrom = 3;
        std::size_t macroEnd = first.end;
        const bool functionLike =
            code.size() > 3 && code[3].kind == clang::tok::l_paren && code[3].begin == first.end;
        if (functionLike) {
          std::size_t close = 4;
          while (close < code.size() && code[close].kind != clang::tok::r_paren) ++close;
          if (close < code.size()) {
            macroEnd = code[close].end;
            valueFrom = close + 1;
          }
        }
        spans.Add(first.begin, macroEnd, "cpp:macro");
        spans.Add(first.begin, first.end, "name");
        if (functionLike && macroEnd != first.end) {
          spans.Add(code[3].begin, macroEnd, "parameter_list");
          for (std::size_t i = 4; i + 1 < valueFrom; ++i) {
            if (code[i].kind == clang::tok::comma) continue;
            spans.Add(code[i].begin, code[i].end, "parameter");
            if (code[i].kind == clang::tok::raw_identifier) {
              spans.Add(code[i].begin, code[i].end, "type");
              spans.Add(code[i].begin, code[i].end, "name");
            }
          }
        }
        if (valueFrom < code.size()) spans.Add(code[valueFrom].begin, code.back().end, "cpp:value");
      } else if ((directive == "ifdef" || directive == "ifndef" || directive == "undef") &&
                 first.kind == clang::tok::raw_identifier) {
        spans.Add(first.begin, first.end, "name");
      } else if (directive == "if" || directive == "elif") {
        spans.Add(first.begin, restEnd, "expr");
        MarkConditionTokens(code, 2, spans);
      } else if (directive == "line" && first.kind == clang::tok::numeric_constant) {
        spans.Add(first.begin, first.end, "literal", " type=\"number\"");
      } else if ((directive == "error" || directive == "warning" || directive == "pragma") &&
                 IsLiteralKind(first.kind)) {
        // The message stays text.
      }
    }
  }
  for (const RawToken& token : tokens)
    if (token.kind == clang::tok::comment) MarkComment(token, spans);
}

}  // namespace

void MarkComments(const SourceText& text, MarkupSpanList& spans) {
  std::vector<RawToken> directive;
  text.Lex(0, text.Bytes().size(), [&](const RawToken& token) {
    if (!directive.empty() && token.atLineStart) {
      MarkDirective(directive, spans);
      directive.clear();
    }
    if (!directive.empty() || (token.kind == clang::tok::hash && token.atLineStart)) {
      directive.push_back(token);
      return;
    }
    if (token.kind == clang::tok::comment) MarkComment(token, spans);
  });
  if (!directive.empty()) MarkDirective(directive, spans);
}

}  // namespace VantorFrontend
