// bench/floor_main.cpp - vantor_bench_floor: one bare SAX2 pass over a document.
//
// The floor against which the analysis is measured: libxml2's SAX2 parser run over the
// file exactly as the reader sets it up (input buffer from the file name, parser options
// XML_PARSE_HUGE | XML_PARSE_COMPACT | XML_PARSE_NODICT through xmlCtxtUseOptions, a new
// input stream pushed on a fresh parser context, the generic error handler silenced, and
// the same SAX members set as the reader's callback layer installs), but with handlers
// that do nothing. Whatever vantor spends beyond two of these passes is its own cost.
//
// usage: vantor_bench_floor [-n PASSES] [-t] FILE
//   -n  parse the file PASSES times in a row (default 1)
//   -t  print the milliseconds of each pass on standard error
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Handlers with libxml2's SAX2 signatures that do nothing: the parser still tokenises,
// checks well-formedness, builds the attribute and namespace arrays and calls through.
void OnDocument(void*) {}
void OnStartElement(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**,
                    int, int, const xmlChar**) {}
void OnEndElement(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void OnCharacters(void*, const xmlChar*, int) {}
void OnComment(void*, const xmlChar*) {}
void OnProcessingInstruction(void*, const xmlChar*, const xmlChar*) {}
void SilentError(void*, const char*, ...) {}

xmlSAXHandler FloorHandler() {
  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.initialized = XML_SAX2_MAGIC;
  sax.startDocument = OnDocument;
  sax.endDocument = OnDocument;
  sax.startElementNs = OnStartElement;
  sax.endElementNs = OnEndElement;
  sax.characters = OnCharacters;
  sax.ignorableWhitespace = OnCharacters;
  sax.comment = OnComment;
  sax.cdataBlock = OnCharacters;
  sax.processingInstruction = OnProcessingInstruction;
  return sax;
}

// One pass; returns 0 on success, or prints the reason and returns 1.
int ParseOnce(const char* file) {
  xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateFilename(file, XML_CHAR_ENCODING_NONE);
  if (buffer == nullptr) {
    std::fprintf(stderr, "vantor_bench_floor: %s: cannot open the file\n", file);
    return 1;
  }
  xmlParserCtxtPtr parser = xmlNewParserCtxt();
  if (parser == nullptr) {
    xmlFreeParserInputBuffer(buffer);
    std::fprintf(stderr, "vantor_bench_floor: out of memory\n");
    return 1;
  }
  xmlCtxtUseOptions(parser, XML_PARSE_HUGE | XML_PARSE_COMPACT | XML_PARSE_NODICT);
  xmlParserInputPtr stream = xmlNewIOInputStream(parser, buffer, XML_CHAR_ENCODING_NONE);
  if (stream == nullptr) {
    xmlFreeParserCtxt(parser);
    xmlFreeParserInputBuffer(buffer);
    std::fprintf(stderr, "vantor_bench_floor: cannot create the input stream\n");
    return 1;
  }
  // The same call the reader makes: libxml2 2.14 renamed inputPush.
#if LIBXML_VERSION >= 21400
  xmlCtxtPushInput(parser, stream);
#else
  inputPush(parser, stream);
#endif

  xmlSAXHandler sax = FloorHandler();
  xmlSAXHandlerPtr saved = parser->sax;
  parser->sax = &sax;
  int status = xmlParseDocument(parser);
  parser->sax = saved;

  int result = 0;
  if (status != 0 || !parser->wellFormed) {
    const xmlError* error = xmlCtxtGetLastError(parser);
    std::string message =
        error != nullptr && error->message != nullptr ? error->message : "parse failed";
    if (!message.empty() && message.back() == '\n') message.pop_back();
    std::fprintf(stderr, "vantor_bench_floor: %s: %s\n", file, message.c_str());
    result = 1;
  }
  xmlFreeParserCtxt(parser);  // also frees the input stream and its buffer
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  long passes = 1;
  bool timer = false;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc) {
      passes = std::strtol(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "-t") == 0) {
      timer = true;
    } else if (argv[i][0] == '-' || file != nullptr) {
      std::fprintf(stderr, "usage: vantor_bench_floor [-n PASSES] [-t] FILE\n");
      return 2;
    } else {
      file = argv[i];
    }
  }
  if (file == nullptr || passes < 1) {
    std::fprintf(stderr, "usage: vantor_bench_floor [-n PASSES] [-t] FILE\n");
    return 2;
  }

  xmlInitParser();
  xmlSetGenericErrorFunc(nullptr, SilentError);
  for (long pass = 0; pass < passes; ++pass) {
    auto start = std::chrono::steady_clock::now();
    if (ParseOnce(file) != 0) return 1;
    if (timer) {
      std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
      std::fprintf(stderr, "pass %ld: %.3f ms\n", pass + 1, elapsed.count());
    }
  }
  xmlCleanupParser();
  return 0;
}
