// SourceText.hpp - the main file's bytes as clang sees them, in byte offsets.
//
// The markers speak in offsets into the main file; clang speaks in source
// locations. SourceText converts between them (locations from macro
// expansions map to the macro use as written, or to nothing), skips blanks
// and comments, and raw-lexes a byte range. Part of the frontend layer;
// private to it. It borrows clang's SourceManager and options.
#ifndef VANTOR_FRONTEND_SOURCETEXT_HPP
#define VANTOR_FRONTEND_SOURCETEXT_HPP

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include <clang/Basic/LangOptions.h>
#include <clang/Basic/SourceLocation.h>
#include <clang/Basic/SourceManager.h>
#include <clang/Lex/Token.h>

namespace VantorFrontend {

/// A half-open byte range of the main file.
struct ByteRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};

/// One raw token: its kind (identifiers and keywords are raw_identifier) and bytes.
struct RawToken {
  clang::tok::TokenKind kind;
  std::size_t begin;
  std::size_t end;
  std::string_view text;
  bool atLineStart;
};

class SourceText {
 public:
  SourceText(const clang::SourceManager& sources, const clang::LangOptions& language);

  /// The main file's bytes.
  std::string_view Bytes() const { return bytes_; }

  /// Offset of a location written in the main file; nothing for a location
  /// inside a macro expansion or another file.
  std::optional<std::size_t> Offset(clang::SourceLocation location) const;
  /// Offset just past the token that starts at location.
  std::optional<std::size_t> TokenEnd(clang::SourceLocation location) const;
  /// Bytes of a token range. Where the range comes from a macro expansion it
  /// maps to the macro use as written, when the whole use is covered.
  std::optional<ByteRange> Range(clang::SourceRange range) const;
  /// True when both ends of the range are written in the main file.
  bool IsWritten(clang::SourceRange range) const;

  /// The first offset at or after from that is neither blank nor comment.
  std::size_t SkipBlank(std::size_t from) const;
  /// The offset of the first non-blank byte at or after from, when it is c.
  std::optional<std::size_t> Expect(std::size_t from, char c) const;
  /// The end of the last non-blank byte before to, not before from.
  std::size_t TrimEnd(std::size_t from, std::size_t to) const;

  /// Calls visit for each raw token that starts in [begin, end), comments included.
  void Lex(std::size_t begin, std::size_t end,
           const std::function<void(const RawToken&)>& visit) const;

 private:
  const clang::SourceManager& sources_;
  const clang::LangOptions& language_;
  clang::FileID file_;
  std::string_view bytes_;
};

}  // namespace VantorFrontend

#endif  // VANTOR_FRONTEND_SOURCETEXT_HPP
