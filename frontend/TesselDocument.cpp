// TesselDocument.cpp - the XML declaration, root and unit tags around content.
#include "frontend/TesselDocument.hpp"

#include <set>

#include "frontend/MarkupWriter.hpp"

namespace VantorFrontend {

namespace {

// Wraps content that is already markup, and so is written unescaped, in the XML envelope: one unit
// as root, or an archive root enclosing child units. The whole-unit calls are built from the start
// and end halves, so buffered and streamed output share one format. Nothing enforces the order:
// each start needs its end, and Begin and End must enclose an archive's units.
constexpr const char kDeclaration[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char kNamespaces[] =
    " xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" xmlns:pos=\"urn:tessel:position\"";

std::string UnitAttributes(const std::string& filename, const MarkedUnit& unit) {
  std::string attributes = " revision=\"1.0\" language=\"";
  attributes += LanguageName(unit.language);
  attributes += "\" filename=\"";
  AppendAttributeValue(filename, attributes);
  attributes += '"';
  return attributes;
}

}  // namespace

void WriteSingleUnit(std::ostream& out, const std::string& filename, const MarkedUnit& unit) {
  WriteSingleUnitStart(out, filename, unit);
  out << unit.content;
  WriteSingleUnitEnd(out);
}

void WriteSingleUnitStart(std::ostream& out, const std::string& filename, const MarkedUnit& unit) {
  // No newline follows the tag, since it would become part of the unit's text.
  out << kDeclaration << "<unit" << kNamespaces << UnitAttributes(filename, unit) << '>';
}

void WriteSingleUnitEnd(std::ostream& out) { out << "</unit>\n"; }

void ArchiveWriter::Begin(const std::vector<std::string>& macros) {
  std::string head = kDeclaration;
  head += "<unit";
  head += kNamespaces;
  head += " revision=\"1.0\">\n";
  std::set<std::string> written;
  for (const std::string& name : macros) {
    // insert reports false for a repeated name, so A, B, A gives two lines, A then B.
    if (!written.insert(name).second) continue;
    head += "<macro-list token=\"";
    AppendAttributeValue(name, head);
    head += "\" type=\"macro\"/>\n";
  }
  out_ << head << '\n';
}

void ArchiveWriter::Unit(const std::string& filename, const MarkedUnit& unit) {
  UnitStart(filename, unit);
  out_ << unit.content;
  UnitEnd();
}

void ArchiveWriter::UnitStart(const std::string& filename, const MarkedUnit& unit) {
  // No namespaces are declared here because the child inherits those on the root that Begin wrote.
  out_ << "<unit" << UnitAttributes(filename, unit) << '>';
}

void ArchiveWriter::UnitEnd() { out_ << "</unit>\n\n"; }

void ArchiveWriter::End() { out_ << "</unit>\n"; }

}  // namespace VantorFrontend
