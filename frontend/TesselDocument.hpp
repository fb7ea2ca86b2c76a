// TesselDocument.hpp - writing converted units as a Tessel document.
//
// A single unit is the document's root; an archive is a root unit holding
// one child unit per file. Part of the frontend layer, independent of clang;
// it borrows the units and the stream it writes to.
#ifndef VANTOR_FRONTEND_TESSELDOCUMENT_HPP
#define VANTOR_FRONTEND_TESSELDOCUMENT_HPP

#include <ostream>
#include <string>
#include <vector>

#include "frontend/SourceMarker.hpp"

namespace VantorFrontend {

/// Writes a document whose root is the unit of filename.
void WriteSingleUnit(std::ostream& out, const std::string& filename, const MarkedUnit& unit);

/// The same in two parts, for content written between them as it is made:
/// everything before the unit's content, and everything after it.
void WriteSingleUnitStart(std::ostream& out, const std::string& filename, const MarkedUnit& unit);
void WriteSingleUnitEnd(std::ostream& out);

/// Writes an archive one unit at a time: Begin, then Unit per file, then End.
class ArchiveWriter {
 public:
  explicit ArchiveWriter(std::ostream& out) : out_(out) {}
  /// The root's start tag, then one `<macro-list token="NAME" type="macro"/>` line per
  /// name of macros (each once, in the order given).
  void Begin(const std::vector<std::string>& macros = {});
  void Unit(const std::string& filename, const MarkedUnit& unit);
  /// Unit in two parts, for content written between them as it is made.
  void UnitStart(const std::string& filename, const MarkedUnit& unit);
  void UnitEnd();
  void End();

 private:
  std::ostream& out_;
};

}  // namespace VantorFrontend

#endif  // VANTOR_FRONTEND_TESSELDOCUMENT_HPP
