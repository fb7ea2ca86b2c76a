// AstMarker.cpp - MarkTranslationUnit, and the Marker's helpers over offsets and tokens.
//
// The Marker is declared in AstMarkerImpl.hpp; its methods are defined by construct in
// AstMarkerTypes.cpp, AstMarkerDeclarations.cpp, AstMarkerStatements.cpp and
// AstMarkerExpressions.cpp.
#include "frontend/AstMarker.hpp"

#include "frontend/AstMarkerImpl.hpp"

namespace VantorFrontend {
namespace detail {

// ----- small helpers over offsets -------------------------------------------------------

// The macro use as written that location was expanded from (the outermost one), or
// nothing for a location written in the file.
std::optional<ByteRange> Marker::MacroUseOf(clang::SourceLocation location) const {
  if (location.isInvalid() || !location.isMacroID()) return std::nullopt;
  const clang::CharSourceRange use = sources_.getExpansionRange(location);
  const std::optional<std::size_t> begin = Offset(use.getBegin());
  const std::optional<std::size_t> end =
      use.isTokenRange() ? TokenEnd(use.getEnd()) : Offset(use.getEnd());
  if (!begin || !end || *end <= *begin) return std::nullopt;
  return ByteRange{*begin, *end};
}

std::vector<RawToken> Marker::Tokens(std::size_t begin, std::size_t end) const {
  std::vector<RawToken> tokens;
  text_.Lex(begin, end, [&](const RawToken& token) {
    if (token.kind != clang::tok::comment && token.end <= end) tokens.push_back(token);
  });
  return tokens;
}

}  // namespace detail

void MarkTranslationUnit(clang::ASTContext& context, const SourceText& text, MarkupSpanList& spans,
                         const std::vector<std::string>& macroNames, bool preprocessed) {
  detail::Marker(context, text, spans, macroNames, preprocessed).MarkUnit();
}

}  // namespace VantorFrontend
