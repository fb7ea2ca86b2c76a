// SourceMarker.cpp - running clang on one file and writing its markup.
//
// The file's bytes are handed to clang as an in-memory file over the real
// file system (includes are found beside it as usual), so the bytes marked
// are exactly the bytes read. clang's diagnostics go to the stream the caller
// chose; whatever clang recovered is marked, the rest stays text.
//
// The expanded form runs clang twice: its preprocessor writes the unit as
// text with line markers, and that text, under the unit's name, is parsed
// (as preprocessed input, `-x cpp-output`) and marked like any file. The
// markers keep clang's messages and the position marks on the user's files
// and lines.
#include "frontend/SourceMarker.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <sstream>

#include <clang/AST/ASTConsumer.h>
#include <clang/AST/ASTContext.h>
#include <clang/Basic/Diagnostic.h>
#include <clang/Basic/DiagnosticOptions.h>
#include <clang/Basic/FileManager.h>
#include <clang/Frontend/CompilerInstance.h>
#include <clang/Frontend/FrontendAction.h>
#include <clang/Frontend/PreprocessorOutputOptions.h>
#include <clang/Frontend/TextDiagnosticPrinter.h>
#include <clang/Frontend/Utils.h>
#include <clang/Tooling/Tooling.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/VirtualFileSystem.h>
#include <llvm/Support/raw_os_ostream.h>

#include "frontend/AstMarker.hpp"
#include "frontend/DriverFlags.hpp"
#include "frontend/LexicalMarker.hpp"
#include "frontend/LineMarkers.hpp"
#include "frontend/MarkupWriter.hpp"
#include "frontend/SourceText.hpp"

namespace VantorFrontend {

namespace {

// Collects the spans of the main file once clang has parsed it.
class MarkConsumer : public clang::ASTConsumer {
 public:
  MarkConsumer(std::string_view bytes, const MarkOptions& options, MarkupSpanList& spans,
               bool& marked, std::size_t& untranslated)
      : bytes_(bytes),
        options_(options),
        spans_(spans),
        marked_(marked),
        untranslated_(untranslated) {}

  void HandleTranslationUnit(clang::ASTContext& context) override {
    const SourceText text(context.getSourceManager(), context.getLangOpts());
    // The offsets are only meaningful over the very bytes that will be written.
    if (text.Bytes() != bytes_) return;
    MarkComments(text, spans_);
    MarkTranslationUnit(context, text, spans_, options_.macros, options_.expanded);
    if (options_.expanded) CountUntranslated(context, text);
    marked_ = true;
  }

 private:
  // Names each top-level declaration of the text that no element begins within:
  // the compiler sees it, the markup would hold it as text only. The starts are
  // kept as one bit per byte of the text, which a large unit's syntax tree and
  // spans, alive meanwhile, dwarf; a list of them would not.
  void CountUntranslated(clang::ASTContext& context, const SourceText& text) {
    std::vector<std::uint64_t> starts(text.Bytes().size() / 64 + 1, 0);
    for (const PackedSpan& span : spans_.Spans()) {
      const std::string& name = spans_.Text(span.name);
      if (span.begin <= text.Bytes().size() && name.compare(0, 4, "cpp:") != 0 && name != "comment")
        starts[span.begin / 64] |= std::uint64_t{1} << (span.begin % 64);
    }
    // Whether an element starts in [begin, end).
    const auto startsWithin = [&starts](std::size_t begin, std::size_t end) {
      end = std::min(end, starts.size() * 64);
      while (begin < end) {
        const std::uint64_t word = starts[begin / 64] >> (begin % 64);
        if (word != 0) return begin + static_cast<std::size_t>(__builtin_ctzll(word)) < end;
        begin = (begin / 64 + 1) * 64;
      }
      return false;
    };
    const clang::SourceManager& sources = context.getSourceManager();
    for (const clang::Decl* decl : context.getTranslationUnitDecl()->decls()) {
      if (decl->isImplicit() || llvm::isa<clang::EmptyDecl>(decl)) continue;
      const std::optional<ByteRange> range = text.Range(decl->getSourceRange());
      if (!range) continue;
      if (startsWithin(range->begin, std::max(range->end, range->begin + 1))) continue;
      ++untranslated_;
      if (!options_.diagnostics) continue;
      const clang::PresumedLoc where = sources.getPresumedLoc(decl->getBeginLoc());
      *options_.diagnostics << (where.isValid() ? where.getFilename() : "<unknown>") << ':'
                            << (where.isValid() ? where.getLine() : 0)
                            << ": warning: vantor-mark: " << decl->getDeclKindName()
                            << " declaration not marked; it stays text in the expanded form\n";
    }
  }

  std::string_view bytes_;
  const MarkOptions& options_;
  MarkupSpanList& spans_;
  bool& marked_;
  std::size_t& untranslated_;
};

class MarkAction : public clang::ASTFrontendAction {
 public:
  MarkAction(std::string_view bytes, const MarkOptions& options, MarkupSpanList& spans,
             bool& marked, std::size_t& untranslated)
      : bytes_(bytes),
        options_(options),
        spans_(spans),
        marked_(marked),
        untranslated_(untranslated) {}

 protected:
  std::unique_ptr<clang::ASTConsumer> CreateASTConsumer(clang::CompilerInstance&,
                                                        llvm::StringRef) override {
    return std::make_unique<MarkConsumer>(bytes_, options_, spans_, marked_, untranslated_);
  }

 private:
  std::string_view bytes_;
  const MarkOptions& options_;
  MarkupSpanList& spans_;
  bool& marked_;
  std::size_t& untranslated_;
};

// Writes the unit as clang's preprocessor leaves it: macros expanded, included
// files in place, inactive branches gone, line markers wherever the text moves to
// another file or line; comments are dropped.
class PreprocessAction : public clang::PreprocessorFrontendAction {
 public:
  PreprocessAction(std::string& text, bool& failed) : text_(text), failed_(failed) {}

 protected:
  void ExecuteAction() override {
    clang::CompilerInstance& compiler = getCompilerInstance();
    clang::PreprocessorOutputOptions output = compiler.getPreprocessorOutputOpts();
    output.ShowCPP = 1;
    output.ShowLineMarkers = 1;
    output.UseLineDirectives = 0;
    output.ShowComments = 0;
    output.ShowMacroComments = 0;
    output.ShowMacros = 0;
    output.ShowIncludeDirectives = 0;
    output.MinimizeWhitespace = 0;
    llvm::raw_string_ostream stream(text_);
    clang::DoPrintPreprocessedInput(compiler.getPreprocessor(), &stream, output);
    stream.flush();
    failed_ = compiler.getDiagnostics().hasErrorOccurred();
  }

 private:
  std::string& text_;
  bool& failed_;
};

// Runs one action in a compiler instance of its own, as LibTooling's action factories
// do, but with the instance's verbose stream set first: clang writes its closing count
// ("2 errors generated.") there, and it belongs with the file's other messages rather
// than straight on standard error, named by the file as they are.
class RunAction : public clang::tooling::ToolAction {
 public:
  RunAction(clang::FrontendAction& action, const std::string& filename, llvm::raw_ostream& verbose)
      : action_(action), filename_(filename), verbose_(verbose) {}

  bool runInvocation(std::shared_ptr<clang::CompilerInvocation> invocation,
                     clang::FileManager* files,
                     std::shared_ptr<clang::PCHContainerOperations> containers,
                     clang::DiagnosticConsumer* consumer) override {
    clang::CompilerInstance compiler(std::move(containers));
    compiler.setInvocation(std::move(invocation));
    compiler.setFileManager(files);
    std::string count;
    compiler.setVerboseOutputStream(std::make_unique<llvm::raw_string_ostream>(count));
    compiler.createDiagnostics(consumer, false);
    if (!compiler.hasDiagnostics()) return false;
    compiler.createSourceManager(*files);
    const bool success = compiler.ExecuteAction(action_);
    files->clearStatCache();
    compiler.getVerboseOutputStream().flush();
    std::istringstream lines(count);
    for (std::string line; std::getline(lines, line);)
      verbose_ << filename_ << ": " << line << "\n";
    return success;
  }

 private:
  clang::FrontendAction& action_;
  const std::string& filename_;
  llvm::raw_ostream& verbose_;
};

// clang's printer, with the file's name before every message that has no place in it
// (a warning about a flag, a missing include named on the command line): each message
// of a run over many files says which file it is about.
class FileNamingPrinter : public clang::TextDiagnosticPrinter {
 public:
  FileNamingPrinter(llvm::raw_ostream& stream, clang::DiagnosticOptions* options,
                    const std::string& filename)
      : clang::TextDiagnosticPrinter(stream, options), stream_(stream), filename_(filename) {}

  void HandleDiagnostic(clang::DiagnosticsEngine::Level level,
                        const clang::Diagnostic& info) override {
    if (level != clang::DiagnosticsEngine::Ignored && level != clang::DiagnosticsEngine::Note &&
        !info.getLocation().isValid())
      stream_ << filename_ << ": ";
    clang::TextDiagnosticPrinter::HandleDiagnostic(level, info);
  }

 private:
  llvm::raw_ostream& stream_;
  const std::string& filename_;
};

bool IsHeaderPath(std::string_view path) {
  const std::string extension = std::filesystem::path(std::string(path)).extension().string();
  return extension == ".h" || extension == ".hh" || extension == ".hpp" || extension == ".hxx" ||
         extension == ".H";
}

// The -x value clang reads the file as. Preprocessed text is read as a source file
// (LibTooling runs no job over `-x cpp-output`); see ParseFlags.
std::string InputKind(const std::string& filename, Language language, bool preprocessed) {
  const bool header = IsHeaderPath(filename) && !preprocessed;
  if (language == Language::kC) return header ? "c-header" : "c";
  return header ? "c++-header" : "c++";
}

// The flags preprocessed text is parsed with: those that define or undefine macros or
// include files ahead of the unit are left out and -undef added, so that no name the
// preprocessor left in the text is expanded twice and nothing is included again.
std::vector<std::string> ParseFlags(const std::vector<std::string>& flags) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < flags.size(); ++i) {
    const std::string& flag = flags[i];
    const bool separate = flag == "-D" || flag == "-U" || flag == "-include" ||
                          flag == "-imacros" || flag == "--include" || flag == "-include-pch";
    if (separate) {
      ++i;
      continue;
    }
    if (flag.compare(0, 2, "-D") == 0 || flag.compare(0, 2, "-U") == 0 ||
        flag.compare(0, 8, "-include") == 0 || flag.compare(0, 8, "-imacros") == 0 ||
        flag.compare(0, 10, "--include=") == 0)
      continue;
    kept.push_back(flag);
  }
  kept.push_back("-undef");
  return kept;
}

// The command clang is run with; the flags its driver would reject are left out and
// named in dropped.
std::vector<std::string> ClangArguments(const std::string& filename, const std::string& kind,
                                        const MarkOptions& options,
                                        std::vector<std::string>& dropped) {
  std::vector<std::string> arguments{
      "vantor-mark", "-fsyntax-only", "-resource-dir", VANTOR_CLANG_RESOURCE_DIR, "-x", kind};
  CheckedFlags flags = CheckDriverFlags(options.flags, kind);
  arguments.insert(arguments.end(), flags.kept.begin(), flags.kept.end());
  dropped = std::move(flags.dropped);
  arguments.push_back(filename);
  return arguments;
}

// Bytes handed to clang, and whether a NUL follows them (clang's lexer stops at
// one): such bytes are read in place, others are copied.
struct ClangInput {
  std::string_view bytes;
  bool terminated = false;
  /// The string that holds bytes when the caller lets it go once they are
  /// preprocessed (the expanded form parses and writes another text); or null.
  std::string* owner = nullptr;
};

// Runs action over bytes as the file filename, read as kind, with clang's messages
// on the caller's stream.
void RunOver(ClangInput input, const std::string& filename, const std::string& kind,
             const MarkOptions& options, clang::FrontendAction& action,
             std::vector<std::string>& dropped) {
  llvm::IntrusiveRefCntPtr<llvm::vfs::OverlayFileSystem> files(
      new llvm::vfs::OverlayFileSystem(llvm::vfs::getRealFileSystem()));
  llvm::IntrusiveRefCntPtr<llvm::vfs::InMemoryFileSystem> memory(new llvm::vfs::InMemoryFileSystem);
  files->pushOverlay(memory);
  // Bytes read in place outlive the run; a large unit is then not held twice.
  const llvm::StringRef bytes(input.bytes.data(), input.bytes.size());
  memory->addFile(filename, 0,
                  input.terminated ? llvm::MemoryBuffer::getMemBuffer(bytes, filename, true)
                                   : llvm::MemoryBuffer::getMemBufferCopy(bytes, filename));
  llvm::IntrusiveRefCntPtr<clang::FileManager> manager(
      new clang::FileManager(clang::FileSystemOptions(), files));

  std::unique_ptr<llvm::raw_ostream> stream;
  std::unique_ptr<clang::DiagnosticConsumer> consumer;
  llvm::IntrusiveRefCntPtr<clang::DiagnosticOptions> diagnosticOptions(
      new clang::DiagnosticOptions);
  if (options.diagnostics) {
    stream = std::make_unique<llvm::raw_os_ostream>(*options.diagnostics);
    consumer = std::make_unique<FileNamingPrinter>(*stream, diagnosticOptions.get(), filename);
  } else {
    consumer = std::make_unique<clang::IgnoringDiagConsumer>();
  }
  RunAction run(action, filename, stream ? *stream : llvm::nulls());
  clang::tooling::ToolInvocation invocation(ClangArguments(filename, kind, options, dropped), &run,
                                            manager.get(),
                                            std::make_shared<clang::PCHContainerOperations>());
  invocation.setDiagnosticConsumer(consumer.get());
  invocation.run();
}

// Parses bytes as filename and fills spans; false when clang produced no AST.
bool Parse(ClangInput bytes, const std::string& filename, const std::string& kind,
           const MarkOptions& options, MarkupSpanList& spans, std::size_t& untranslated,
           std::vector<std::string>& dropped) {
  bool marked = false;
  MarkAction action(bytes.bytes, options, spans, marked, untranslated);
  RunOver(bytes, filename, kind, options, action, dropped);
  return marked;
}

}  // namespace

std::optional<Language> LanguageOfPath(std::string_view path) {
  const std::string extension = std::filesystem::path(std::string(path)).extension().string();
  if (extension == ".c" || extension == ".h") return Language::kC;
  if (extension == ".cc" || extension == ".cpp" || extension == ".cxx" || extension == ".hh" ||
      extension == ".hpp" || extension == ".hxx" || extension == ".C" || extension == ".H" ||
      extension == ".c++")
    return Language::kCxx;
  return std::nullopt;
}

const char* LanguageName(Language language) {
  switch (language) {
    case Language::kC:
      return "C";
    case Language::kCxx:
      return "C++";
  }
  return "C";
}

namespace {

// MarkSource, for bytes that may be followed by a NUL (terminated).
MarkedUnit Mark(ClangInput input, const std::string& filename, const MarkOptions& options,
                ContentStream* stream) {
  std::string_view bytes = input.bytes;
  MarkedUnit unit;
  const std::optional<Language> language =
      options.language ? options.language : LanguageOfPath(filename);
  if (!language) {
    unit.error = filename + ": not a C or C++ file (use --language)";
    return unit;
  }
  unit.language = *language;
  const auto tooLarge = [&](std::string_view text, const char* form) {
    if (text.size() < MarkupSpanList::kFar) return false;
    unit.error = filename + ": " + form + " 4 GB or more, which clang cannot read";
    return true;
  };
  if (tooLarge(bytes, "the file is")) return unit;
  std::string expanded;
  LineMap lines;
  if (options.expanded) {
    bool failed = false;
    PreprocessAction preprocess(expanded, failed);
    RunOver(input, filename, InputKind(filename, *language, false), options, preprocess,
            unit.droppedFlags);
    if (failed && options.diagnostics)
      *options.diagnostics << filename
                           << ": warning: the preprocessor stopped at an error; the expanded "
                              "form is incomplete\n";
    if (tooLarge(expanded, "the preprocessed text is")) return unit;
    lines = ReadLineMarkers(expanded, filename);
    if (input.owner != nullptr) std::string().swap(*input.owner);
    bytes = expanded;
    input = ClangInput{expanded, true};
  }
  MarkupSpanList spans;
  std::vector<std::string> dropped;
  MarkOptions parseOptions;
  if (options.expanded) {
    parseOptions = options;
    parseOptions.flags = ParseFlags(options.flags);
  }
  if (!Parse(input, filename, InputKind(filename, *language, options.expanded),
             options.expanded ? parseOptions : options, spans, unit.untranslated,
             options.expanded ? dropped : unit.droppedFlags) &&
      options.diagnostics)
    *options.diagnostics << filename
                         << ": warning: clang produced no syntax tree; written as text\n";
  MarkupWriterOptions writerOptions;
  writerOptions.positions = options.positions;
  if (options.expanded) writerOptions.lineMap = &lines;
  std::size_t crossing = 0;
  if (stream != nullptr) {
    stream->Start(unit);
    crossing = WriteMarkup(bytes, spans, writerOptions, *stream);
  } else {
    crossing = WriteMarkup(bytes, spans, writerOptions, unit.content);
  }
  if (options.expanded && crossing != 0) {
    unit.untranslated += crossing;
    if (options.diagnostics)
      *options.diagnostics << filename << ": warning: vantor-mark: " << crossing
                           << " element(s) left out of the expanded form where they crossed "
                              "another\n";
  }
  unit.ok = true;
  return unit;
}

}  // namespace

MarkedUnit MarkSource(std::string_view bytes, const std::string& filename,
                      const MarkOptions& options, ContentStream* stream) {
  return Mark(ClangInput{bytes, false}, filename, options, stream);
}

MarkedUnit MarkFile(const std::string& path, const MarkOptions& options,
                    ContentStream* stream) noexcept {
  MarkedUnit unit;
  try {
    std::error_code status;
    if (std::filesystem::is_directory(path, status)) {
      unit.error = path + ": cannot read: is a directory";
      return unit;
    }
    // Read with the system calls: a stream buffer throws on a failed read, and its
    // message does not say why.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      unit.error = path + ": cannot read: " + std::strerror(errno);
      return unit;
    }
    std::string bytes;
    // The file's size as it stands, so that the text is not grown (and held at up
    // to twice its size) as it is read; a file that grows meanwhile still is.
    struct stat info;
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
      bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
      const ssize_t count = ::read(fd, buffer, sizeof buffer);
      if (count == 0) break;
      if (count < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd);
        unit.error = path + ": cannot read: " + std::strerror(error);
        return unit;
      }
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return Mark(ClangInput{bytes, true, &bytes}, path, options, stream);
  } catch (const std::bad_alloc&) {
    unit = MarkedUnit{};
    unit.error = path + ": out of memory";
  } catch (const std::exception& error) {
    unit = MarkedUnit{};
    unit.error = path + ": " + error.what();
  } catch (...) {
    unit = MarkedUnit{};
    unit.error = path + ": conversion failed";
  }
  return unit;
}

}  // namespace VantorFrontend
