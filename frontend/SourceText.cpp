// SourceText.cpp - locations to offsets, blank skipping and raw lexing.
#include "frontend/SourceText.hpp"

#include <clang/Lex/Lexer.h>

namespace VantorFrontend {

// The object keeps references to both arguments and a view of clang's own buffer, so the source
// manager and the options must outlive it. The main file has to be set in the source manager
// beforehand, because its id is read once, here.
SourceText::SourceText(const clang::SourceManager& sources, const clang::LangOptions& language)
    : sources_(sources), language_(language), file_(sources.getMainFileID()) {
  const llvm::StringRef data = sources.getBufferData(file_);
  bytes_ = std::string_view(data.data(), data.size());
}

std::optional<std::size_t> SourceText::Offset(clang::SourceLocation location) const {
  if (location.isInvalid() || !location.isFileID()) return std::nullopt;
  const std::pair<clang::FileID, unsigned> decomposed = sources_.getDecomposedLoc(location);
  // An offset equal to the file size is accepted, since it names the end of the file.
  if (decomposed.first != file_ || decomposed.second > bytes_.size()) return std::nullopt;
  return decomposed.second;
}

namespace {

bool IsPlainIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The end of the token at `begin` when it is one the raw lexer needs no rules
// for: a name of letters, digits and underscores followed by none of the
// characters that could carry it on (`$`, a backslash or trigraph that splices
// lines, UTF-8, a quote of a prefixed literal), or a bracket, brace,
// parenthesis, semicolon, comma or tilde, which stand alone. Else nothing.
std::optional<std::size_t> PlainTokenEnd(std::string_view bytes, std::size_t begin) {
  if (begin >= bytes.size()) return std::nullopt;
  const char first = bytes[begin];
  switch (first) {
    case '(':
    case ')':
    case '{':
    case '}':
    case '[':
    case ']':
    case ';':
    case ',':
    case '~':
      return begin + 1;
    default:
      break;
  }
  if (!IsPlainIdentifierChar(first) || (first >= '0' && first <= '9')) return std::nullopt;
  std::size_t end = begin + 1;
  while (end < bytes.size() && IsPlainIdentifierChar(bytes[end])) ++end;
  if (end < bytes.size()) {
    const char next = bytes[end];
    if (next == '$' || next == '\\' || next == '?' || next == '\'' || next == '"' ||
        static_cast<unsigned char>(next) >= 0x80)
      return std::nullopt;
  }
  return end;
}

}  // namespace

std::optional<std::size_t> SourceText::TokenEnd(clang::SourceLocation location) const {
  const std::optional<std::size_t> begin = Offset(location);
  if (!begin) return std::nullopt;
  // Most tokens the markers measure are names and single punctuators: those are
  // measured here, without a lexer made (and clang's options copied) for each.
  if (const std::optional<std::size_t> end = PlainTokenEnd(bytes_, *begin)) return end;
  const unsigned length = clang::Lexer::MeasureTokenLength(location, sources_, language_);
  return std::min(*begin + length, bytes_.size());
}

bool SourceText::IsWritten(clang::SourceRange range) const {
  return Offset(range.getBegin()) && Offset(range.getEnd());
}

std::optional<ByteRange> SourceText::Range(clang::SourceRange range) const {
  if (range.isInvalid()) return std::nullopt;
  if (IsWritten(range)) {
    const std::size_t begin = *Offset(range.getBegin());
    // Neither dereference can be empty: IsWritten has found both offsets, and TokenEnd yields
    // nothing only where Offset does.
    const std::size_t end = *TokenEnd(range.getEnd());
    if (end < begin) return std::nullopt;
    return ByteRange{begin, end};
  }
  // The range returned here is a character range that already ends past its last token, so its end
  // goes through Offset; TokenEnd would add another token.
  const clang::CharSourceRange chars = clang::Lexer::makeFileCharRange(
      clang::CharSourceRange::getTokenRange(range), sources_, language_);
  if (chars.isInvalid()) return std::nullopt;
  const std::optional<std::size_t> begin = Offset(chars.getBegin());
  const std::optional<std::size_t> end = Offset(chars.getEnd());
  if (!begin || !end || *end < *begin) return std::nullopt;
  return ByteRange{*begin, *end};
}

std::size_t SourceText::SkipBlank(std::size_t from) const {
  std::size_t i = from;
  const std::size_t size = bytes_.size();
  while (i < size) {
    const char c = bytes_[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
    } else if (c == '\\' && i + 1 < size && (bytes_[i + 1] == '\n' || bytes_[i + 1] == '\r')) {
      // Only the backslash is passed; the line break after it is taken as a blank on the next
      // turn.
      ++i;
    } else if (c == '/' && i + 1 < size && bytes_[i + 1] == '/') {
      while (i < size && bytes_[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < size && bytes_[i + 1] == '*') {
      const std::size_t close = bytes_.find("*/", i + 2);
      i = close == std::string_view::npos ? size : close + 2;
    } else {
      break;
    }
  }
  return i;
}

std::optional<std::size_t> SourceText::Expect(std::size_t from, char c) const {
  const std::size_t at = SkipBlank(from);
  if (at < bytes_.size() && bytes_[at] == c) return at;
  return std::nullopt;
}

std::size_t SourceText::TrimEnd(std::size_t from, std::size_t to) const {
  // Walk the tokens of [from, to) and keep the end of the last one; comments
  // count as blank here.
  std::size_t end = from;
  Lex(from, to, [&](const RawToken& token) {
    if (token.kind != clang::tok::comment && token.end <= to) end = token.end;
  });
  return end;
}

void SourceText::Lex(std::size_t begin, std::size_t end,
                     const std::function<void(const RawToken&)>& visit) const {
  if (begin >= bytes_.size()) return;
  const char* start = bytes_.data();
  // The lexer gets the whole buffer, not just the bytes up to end, so a token crossing end keeps
  // its full length. It starts at begin without looking back, so begin should not lie inside a
  // token.
  clang::Lexer lexer(sources_.getLocForStartOfFile(file_), language_, start, start + begin,
                     start + bytes_.size());
  // Without this the raw lexer drops comments and visit would not see them.
  lexer.SetCommentRetentionState(true);
  clang::Token token;
  while (true) {
    lexer.LexFromRawLexer(token);
    if (token.is(clang::tok::eof)) break;
    const std::optional<std::size_t> at = Offset(token.getLocation());
    if (!at || *at >= end) break;
    const std::size_t tokenEnd = std::min(*at + token.getLength(), bytes_.size());
    visit(RawToken{token.getKind(), *at, tokenEnd, bytes_.substr(*at, tokenEnd - *at),
                   token.isAtStartOfLine()});
  }
}

}  // namespace VantorFrontend
