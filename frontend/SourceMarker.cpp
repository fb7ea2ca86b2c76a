// SourceMarker.cpp - running clang on one file and writing its markup.
//
// The file's bytes are handed to clang as an in-memory file over the real
// file system (includes are found beside it as usual), so the bytes marked
// are exactly the bytes read. clang's diagnostics go to the stream the caller
// chose; whatever clang recovered is marked, the rest stays text.
#include "frontend/SourceMarker.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include <clang/AST/ASTConsumer.h>
#include <clang/AST/ASTContext.h>
#include <clang/Basic/Diagnostic.h>
#include <clang/Basic/DiagnosticOptions.h>
#include <clang/Basic/FileManager.h>
#include <clang/Frontend/CompilerInstance.h>
#include <clang/Frontend/FrontendAction.h>
#include <clang/Frontend/TextDiagnosticPrinter.h>
#include <clang/Tooling/Tooling.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/VirtualFileSystem.h>
#include <llvm/Support/raw_os_ostream.h>

#include "frontend/AstMarker.hpp"
#include "frontend/LexicalMarker.hpp"
#include "frontend/MarkupWriter.hpp"
#include "frontend/SourceText.hpp"

namespace VantorFrontend {

namespace {

// Collects the spans of the main file once clang has parsed it.
class MarkConsumer : public clang::ASTConsumer {
 public:
  MarkConsumer(std::string_view bytes, MarkupSpanList& spans, bool& marked)
      : bytes_(bytes), spans_(spans), marked_(marked) {}

  void HandleTranslationUnit(clang::ASTContext& context) override {
    const SourceText text(context.getSourceManager(), context.getLangOpts());
    // The offsets are only meaningful over the very bytes that will be written.
    if (text.Bytes() != bytes_) return;
    MarkComments(text, spans_);
    MarkTranslationUnit(context, text, spans_);
    marked_ = true;
  }

 private:
  std::string_view bytes_;
  MarkupSpanList& spans_;
  bool& marked_;
};

class MarkAction : public clang::ASTFrontendAction {
 public:
  MarkAction(std::string_view bytes, MarkupSpanList& spans, bool& marked)
      : bytes_(bytes), spans_(spans), marked_(marked) {}

 protected:
  std::unique_ptr<clang::ASTConsumer> CreateASTConsumer(clang::CompilerInstance&,
                                                        llvm::StringRef) override {
    return std::make_unique<MarkConsumer>(bytes_, spans_, marked_);
  }

 private:
  std::string_view bytes_;
  MarkupSpanList& spans_;
  bool& marked_;
};

bool IsHeaderPath(std::string_view path) {
  const std::string extension = std::filesystem::path(std::string(path)).extension().string();
  return extension == ".h" || extension == ".hh" || extension == ".hpp" || extension == ".hxx" ||
         extension == ".H";
}

std::vector<std::string> ClangArguments(const std::string& filename, Language language,
                                        const MarkOptions& options) {
  const bool header = IsHeaderPath(filename);
  std::vector<std::string> arguments{"vantor-mark", "-fsyntax-only", "-resource-dir",
                                     VANTOR_CLANG_RESOURCE_DIR, "-x"};
  if (language == Language::kC)
    arguments.push_back(header ? "c-header" : "c");
  else
    arguments.push_back(header ? "c++-header" : "c++");
  arguments.insert(arguments.end(), options.flags.begin(), options.flags.end());
  arguments.push_back(filename);
  return arguments;
}

// Parses bytes as filename and fills spans; false when clang produced no AST.
bool Parse(std::string_view bytes, const std::string& filename, Language language,
           const MarkOptions& options, MarkupSpanList& spans) {
  llvm::IntrusiveRefCntPtr<llvm::vfs::OverlayFileSystem> files(
      new llvm::vfs::OverlayFileSystem(llvm::vfs::getRealFileSystem()));
  llvm::IntrusiveRefCntPtr<llvm::vfs::InMemoryFileSystem> memory(new llvm::vfs::InMemoryFileSystem);
  files->pushOverlay(memory);
  memory->addFile(
      filename, 0,
      llvm::MemoryBuffer::getMemBufferCopy(llvm::StringRef(bytes.data(), bytes.size()), filename));
  llvm::IntrusiveRefCntPtr<clang::FileManager> manager(
      new clang::FileManager(clang::FileSystemOptions(), files));

  bool marked = false;
  clang::tooling::ToolInvocation invocation(ClangArguments(filename, language, options),
                                            std::make_unique<MarkAction>(bytes, spans, marked),
                                            manager.get());
  std::unique_ptr<llvm::raw_ostream> stream;
  std::unique_ptr<clang::DiagnosticConsumer> consumer;
  llvm::IntrusiveRefCntPtr<clang::DiagnosticOptions> diagnosticOptions(
      new clang::DiagnosticOptions);
  if (options.diagnostics) {
    stream = std::make_unique<llvm::raw_os_ostream>(*options.diagnostics);
    consumer = std::make_unique<clang::TextDiagnosticPrinter>(*stream, diagnosticOptions.get());
  } else {
    consumer = std::make_unique<clang::IgnoringDiagConsumer>();
  }
  invocation.setDiagnosticConsumer(consumer.get());
  invocation.run();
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

MarkedUnit MarkSource(std::string_view bytes, const std::string& filename,
                      const MarkOptions& options) {
  MarkedUnit unit;
  const std::optional<Language> language =
      options.language ? options.language : LanguageOfPath(filename);
  if (!language) {
    unit.error = filename + ": not a C or C++ file (use --language)";
    return unit;
  }
  unit.language = *language;
  MarkupSpanList spans;
  if (!Parse(bytes, filename, *language, options, spans) && options.diagnostics)
    *options.diagnostics << filename
                         << ": warning: clang produced no syntax tree; written as text\n";
  MarkupWriterOptions writerOptions;
  writerOptions.positions = options.positions;
  WriteMarkup(bytes, std::move(spans.Spans()), writerOptions, unit.content);
  unit.ok = true;
  return unit;
}

MarkedUnit MarkFile(const std::string& path, const MarkOptions& options) {
  MarkedUnit unit;
  std::error_code status;
  if (std::filesystem::is_directory(path, status)) {
    unit.error = path + ": cannot read: is a directory";
    return unit;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    unit.error = path + ": cannot read: " + std::strerror(errno);
    return unit;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    unit.error = path + ": cannot read: " + std::strerror(errno);
    return unit;
  }
  return MarkSource(bytes, path, options);
}

}  // namespace VantorFrontend
