// LexicalMarker.hpp - the markup of comments and preprocessor lines.
//
// Comments and directives are found by raw-lexing the whole main file, so
// they are marked in inactive `#if` branches too, where the AST has nothing.
// Part of the frontend layer, private to it; it borrows the SourceText and
// appends to a span list it does not own.
#ifndef VANTOR_FRONTEND_LEXICALMARKER_HPP
#define VANTOR_FRONTEND_LEXICALMARKER_HPP

#include "frontend/MarkupSpan.hpp"
#include "frontend/SourceText.hpp"

namespace VantorFrontend {

/// Adds a `comment` element for every comment and a `cpp:*` element for
/// every preprocessor directive of the main file.
void MarkComments(const SourceText& text, MarkupSpanList& spans);

}  // namespace VantorFrontend

#endif  // VANTOR_FRONTEND_LEXICALMARKER_HPP
