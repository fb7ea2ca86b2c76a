// LineMarkers.hpp - the file and line each line of preprocessed text stands for.
//
// clang's preprocessor writes a unit's expanded text with line markers
// (`# 12 "include/list.h" 1`) wherever the text moves to another file or jumps
// within one; the lines between follow on one by one. LineMarkers reads them
// back so that each line of the text can be named as the user wrote it: a line
// of a header by the header's file and line, a macro's expansion by the line of
// the macro use. Part of the frontend layer, independent of clang; nothing here
// borrows.
#ifndef VANTOR_FRONTEND_LINEMARKERS_HPP
#define VANTOR_FRONTEND_LINEMARKERS_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace VantorFrontend {

/// Where one line of preprocessed text was written.
struct WrittenLine {
  std::size_t file = 0;  ///< index into LineMap::files
  int line = 0;          ///< from 1
};

/// One entry per line of the text (lines end at LF, CR LF or a lone CR).
struct LineMap {
  std::vector<std::string> files;  ///< file names as the markers spell them, unescaped
  std::vector<WrittenLine> lines;
};

/// Reads the line markers of text. Lines before the first marker belong to
/// mainFile from line 1 on; a marker's own line is given the file and line it
/// names (the position of the line after it).
LineMap ReadLineMarkers(std::string_view text, const std::string& mainFile);

}  // namespace VantorFrontend

#endif  // VANTOR_FRONTEND_LINEMARKERS_HPP
