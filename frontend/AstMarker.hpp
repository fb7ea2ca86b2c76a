// AstMarker.hpp - the markup of declarations, statements and expressions.
//
// Walks the declarations clang parsed from the main file and adds one span
// per construct: functions and their parameters, declarations with their
// type, name and initialiser, statements, expressions (flat inside one
// `expr`, as written: operators, names, literals, calls). Types are marked
// from their tokens. Ranges that come from macro expansions are marked as
// the macro use as written, or not at all. Part of the frontend layer,
// private to it; it borrows the AST, the SourceText and the span list.
#ifndef VANTOR_FRONTEND_ASTMARKER_HPP
#define VANTOR_FRONTEND_ASTMARKER_HPP

#include <string>
#include <vector>

#include <clang/AST/ASTContext.h>

#include "frontend/MarkupSpan.hpp"
#include "frontend/SourceText.hpp"

namespace VantorFrontend {

/// Adds the spans of every declaration written in the main file. A call of a
/// function named in macroNames is marked as a macro use, as written. When the
/// main file is preprocessed text, the declarations its line markers place in
/// other files are marked too.
void MarkTranslationUnit(clang::ASTContext& context, const SourceText& text, MarkupSpanList& spans,
                         const std::vector<std::string>& macroNames, bool preprocessed = false);

}  // namespace VantorFrontend

#endif  // VANTOR_FRONTEND_ASTMARKER_HPP
