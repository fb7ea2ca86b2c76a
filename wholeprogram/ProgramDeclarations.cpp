// ProgramDeclarations.cpp - what the whole program declares, gathered first.
#include "wholeprogram/ProgramDeclarations.hpp"

namespace VantorAnalysis {

// Searches only this record's own fields, not those of its bases; the result points into `fields`,
// so adding fields later may leave it dangling.
const FieldDeclaration* RecordDeclaration::Field(const std::string& name) const {
  for (const FieldDeclaration& field : fields)
    if (field.name == name) return &field;
  return nullptr;
}

bool ProgramDeclarations::DerivesFrom(const std::string& derived, const std::string& base) const {
  std::vector<std::string> pending{derived};
  std::set<std::string> seen;
  while (!pending.empty()) {
    std::string current = std::move(pending.back());
    pending.pop_back();
    if (current == base) return true;
    // A base reached by two paths is expanded once, and a cycle among the bases still ends.
    if (!seen.insert(current).second) continue;
    // A name without a record adds no bases.
    if (const RecordDeclaration* record = Record(current))
      pending.insert(pending.end(), record->bases.begin(), record->bases.end());
  }
  return false;
}

}  // namespace VantorAnalysis
