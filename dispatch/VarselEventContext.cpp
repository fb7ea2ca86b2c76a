// VarselEventContext.cpp - construction, line numbers and the XML output.
//
// The libxml2 text-writer plumbing of the dispatcher's optional XML output
// lives here, so that the dispatcher template and every listener stay free
// of libxml2 headers. Dispatch layer; the context owns the writer and buffer.
#include "dispatch/VarselEventContext.hpp"

#include <cstdlib>  // std::strtoul
#include <cstring>  // std::strcmp

#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

namespace VarselEventDispatch {

namespace {
const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
}  // namespace

VarselEventContext::VarselEventContext(EventDispatcher* dispatcher,
                                       const std::vector<std::string>& elementStack)
    : dispatcher(dispatcher), elementStack(elementStack) {}

VarselEventContext::~VarselEventContext() {
  // xmlFreeTextWriter flushes and closes the output buffer over
  // outputBuffer, but does not free outputBuffer itself.
  if (writer != nullptr) {
    xmlFreeTextWriter(writer);
    writer = nullptr;
  }
  if (outputBuffer != nullptr) {
    xmlBufferFree(outputBuffer);
    outputBuffer = nullptr;
  }
}

int ParseLineNumber(const char* text) {
  if (text == nullptr) return 0;
  // Nearly every value is a plain decimal number of a few digits: read it
  // here, without the library's locale and base handling. Anything else
  // (blanks, a sign, 0x/0X hexadecimal, a leading 0 for octal, trailing
  // text, more digits than fit in 32 bits) goes to strtoul with base 0,
  // which is C notation and gives the same result for the plain case.
  if (text[0] >= '1' && text[0] <= '9') {
    unsigned value = 0;
    int digits = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9' && digits < 9; ++p, ++digits)
      value = value * 10 + unsigned(*p - '0');
    if (*p == '\0') return static_cast<int>(value);
  }
  return static_cast<int>(std::strtoul(text, nullptr, 0));
}

void VarselEventContext::open_writer() {
  if (writer != nullptr) return;
  outputBuffer = xmlBufferCreate();
  if (outputBuffer == nullptr) return;
  xmlOutputBufferPtr output = xmlOutputBufferCreateBuffer(outputBuffer, nullptr);
  if (output != nullptr) {
    writer = xmlNewTextWriter(output);  // on success the writer owns `output`
    if (writer == nullptr) xmlOutputBufferClose(output);
  }
  if (writer == nullptr) {
    xmlBufferFree(outputBuffer);
    outputBuffer = nullptr;
  }
}

void VarselEventContext::write_start_document() {
  if (writer != nullptr) xmlTextWriterStartDocument(writer, "1.0", "UTF-8", "yes");
}

void VarselEventContext::write_end_document() {
  if (writer != nullptr) xmlTextWriterEndDocument(writer);
}

void VarselEventContext::write_end_element() {
  if (writer != nullptr) xmlTextWriterEndElement(writer);
}

void VarselEventContext::write_start_tag(const char* localname, const char* prefix,
                                         const char* /*URI*/, int num_namespaces,
                                         const varsel_namespace* namespaces, int num_attributes,
                                         const varsel_attribute* attributes) {
  if (writer == nullptr) return;
  xmlTextWriterStartElementNS(writer, X(prefix), X(localname), nullptr);

  std::string name;
  for (int i = 0; i < num_namespaces; ++i) {
    const varsel_namespace& ns = namespaces[i];
    name.assign("xmlns");
    if (ns.prefix != nullptr) name.append(":").append(ns.prefix);
    xmlTextWriterWriteAttribute(writer, X(name.c_str()), X(ns.uri != nullptr ? ns.uri : ""));
  }

  for (int i = 0; i < num_attributes; ++i) {
    const varsel_attribute& attribute = attributes[i];
    if (attribute.localname == nullptr) continue;
    if (std::strcmp(attribute.localname, "line") != 0 &&
        std::strcmp(attribute.localname, "filename") != 0)
      continue;
    xmlTextWriterWriteAttributeNS(writer, X(attribute.prefix), X(attribute.localname),
                                  X(attribute.uri),
                                  X(attribute.value != nullptr ? attribute.value : ""));
  }
}

void VarselEventContext::write_content(const std::string& text) {
  if (writer == nullptr || text.empty()) return;
  // Quotes go out raw, so the output keeps them as they stand in the source;
  // every piece between them is escaped as usual.
  std::string::size_type start = 0;
  std::string piece;
  for (;;) {
    const std::string::size_type quote = text.find('"', start);
    if (quote == std::string::npos) break;
    piece.assign(text, start, quote - start);
    xmlTextWriterWriteString(writer, X(piece.c_str()));
    xmlTextWriterWriteRaw(writer, X("\""));
    start = quote + 1;
  }
  if (start == 0) {
    xmlTextWriterWriteString(writer, X(text.c_str()));
    return;
  }
  piece.assign(text, start, std::string::npos);
  xmlTextWriterWriteString(writer, X(piece.c_str()));
}

std::string VarselEventContext::written_text() {
  if (writer == nullptr || outputBuffer == nullptr) return std::string();
  xmlTextWriterFlush(writer);
  const xmlChar* content = xmlBufferContent(outputBuffer);
  if (content == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(content),
                     static_cast<std::size_t>(xmlBufferLength(outputBuffer)));
}

}  // namespace VarselEventDispatch
