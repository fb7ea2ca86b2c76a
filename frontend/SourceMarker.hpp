// SourceMarker.hpp - turns one C or C++ file into the content of a Tessel unit.
//
// The front end's entry point. clang parses the file (through LibTooling, with
// the flags given); the markers describe its constructs as spans over the
// file's bytes; MarkupWriter merges them with the text. The result holds the
// unit's content and language; documents are written by TesselDocument.
// Part of the frontend layer, beside the reader at the bottom of the tree; its
// header needs no clang header.
//
// The C++ API is used rather than libclang's C API: the markup needs the exact
// locations of every part of a construct (parentheses of a call, brackets of
// an array declarator, the operator of a binary expression, the access labels
// of a class, written base classes and member initialisers), and the C API's
// cursors give only a whole extent for most of them.
#ifndef VANTOR_FRONTEND_SOURCEMARKER_HPP
#define VANTOR_FRONTEND_SOURCEMARKER_HPP

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/MarkupWriter.hpp"

namespace VantorFrontend {

enum class Language { kC, kCxx };

/// The language a file's extension names (.c .h: C; .cc .cpp .cxx .hh .hpp
/// .hxx .C .H: C++), or nothing for any other name.
std::optional<Language> LanguageOfPath(std::string_view path);

/// "C" or "C++", as the unit's language attribute says it.
const char* LanguageName(Language language);

/// How files are converted.
struct MarkOptions {
  std::vector<std::string> flags;       ///< compiler flags: -I, -D, -std= and the like
  std::optional<Language> language;     ///< overrides the choice by extension
  bool positions = true;                ///< write position marks
  std::ostream* diagnostics = nullptr;  ///< clang's warnings and errors; null discards them
  /// Names to treat as macros: a call of a function so named is marked as a macro use
  /// (`macro`, its arguments as text), whatever clang made of it.
  std::vector<std::string> macros;
  /// Write the unit as compiled rather than as written: clang's preprocessor
  /// expands it (macros, included files, the branches of conditionals the flags
  /// choose) into text with line markers, and that text is marked; position marks
  /// name the file and line each part was written at (`pos:file`).
  bool expanded = false;
};

/// One converted file.
struct MarkedUnit {
  bool ok = false;
  std::string error;  ///< when !ok: one line naming the file and the reason
  Language language = Language::kC;
  std::string content;  ///< the unit's content, between its start and end tags
  /// Flags of options.flags left out because clang's driver rejects them (unknown to
  /// clang, or not for the target), each as written.
  std::vector<std::string> droppedFlags;
  /// Expanded units: top-level declarations clang parsed that the markers left
  /// as text; each is named in a warning on the diagnostics stream.
  std::size_t untranslated = 0;
};

/// Takes a unit's content as it is written, in place of MarkedUnit::content.
class ContentStream : public MarkupSink {
 public:
  /// Called once, before the first Write, when the file has been parsed and its
  /// content is about to be written: unit has its language, dropped flags and
  /// untranslated count so far, its content stays empty. What is on the options'
  /// diagnostics stream by then is every message clang gave.
  virtual void Start(const MarkedUnit& unit) = 0;
};

/// Converts source bytes given in memory; filename is used to resolve
/// includes and to choose the language. Fails when the language cannot be
/// chosen, or for bytes (as written or expanded) of 4 GB or more, which clang
/// cannot read; code clang cannot parse stays text. With options.expanded the
/// unit's content is the marked preprocessed text; a preprocessor error (a
/// missing header) leaves it incomplete and is warned about, not an error.
/// With a stream, the content goes there as it is written, once clang's syntax
/// tree is gone, and the unit's content stays empty.
MarkedUnit MarkSource(std::string_view bytes, const std::string& filename,
                      const MarkOptions& options, ContentStream* stream = nullptr);

/// Reads and converts a file. Fails when the file cannot be read (a missing
/// file, a directory, no permission, a read error) or is not C or C++; never
/// throws: whatever goes wrong is the unit's error, one line naming the file
/// (with a stream, what was written before stays written).
MarkedUnit MarkFile(const std::string& path, const MarkOptions& options,
                    ContentStream* stream = nullptr) noexcept;

}  // namespace VantorFrontend

#endif  // VANTOR_FRONTEND_SOURCEMARKER_HPP
