// DeclarationReader.hpp - the first walk of the whole-program analysis.
//
// Reads each top-level construct of every unit and records what the program
// declares in a ProgramDeclarations: file-scope variables and functions
// (statics under their unit's key), typedef names, and the fields, bases and
// methods of structs, unions and classes, looking inside namespaces,
// `extern "C"` blocks and templates. A construct from another file than its
// unit's that an earlier unit held identically is that unit's: it is not read
// again, and the statics it declares are found under the earlier unit's keys.
// Analysis layer; the reader borrows the declarations it fills.
#ifndef VANTOR_WHOLEPROGRAM_DECLARATIONREADER_HPP
#define VANTOR_WHOLEPROGRAM_DECLARATIONREADER_HPP

#include <cstddef>
#include <string>

#include "policies/MarkupTreePolicy.hpp"
#include "wholeprogram/MarkupDeclarators.hpp"
#include "wholeprogram/NamespacePath.hpp"
#include "wholeprogram/ProgramDeclarations.hpp"

namespace VantorAnalysis {

/// The key that tells copies of a top-level construct apart when it comes from
/// another file than its unit's (a header's, in the expanded form): the file, the
/// line and a hash of the construct's text, so that units which see the same lines
/// of a header give one key and units whose flags choose other lines give others.
/// Empty for the unit's own constructs.
std::string SharedConstructKey(const MarkupTree& tree, const std::string& unitFile);

class DeclarationReader : public VantorPolicies::MarkupTreeConsumer {
 public:
  explicit DeclarationReader(ProgramDeclarations& declarations) : decls_(declarations) {}

  void UnitBegins(const std::string& filename, const std::string& language) override;
  void Construct(const MarkupTree& tree) override;
  void UnitEnds() override;

 private:
  void Visit(const MarkupTree& tree, NodeIndex node, const std::string& className);
  void ReadRecord(const MarkupTree& tree, NodeIndex record, const std::string& outerClass);
  void ReadVariables(const MarkupTree& tree, NodeIndex statement);
  void ReadTypedef(const MarkupTree& tree, NodeIndex node);
  void ReadFunction(const MarkupTree& tree, NodeIndex node, const std::string& className);
  /// True while reading a copy an earlier unit held: only its statics are noted.
  bool Repeat() const { return copyOf_ != unit_; }
  /// Makes this unit find its static `name` under the earlier unit's key.
  void ShareStatic(const std::string& name);

  ProgramDeclarations& decls_;
  std::size_t unit_ = 0;
  std::size_t copyOf_ = 0;  ///< the unit whose copy the construct under way is
  bool started_ = false;
  std::string unitFile_;
  std::string file_;  ///< of the construct under way: a header's for code from a header
  NamespacePath namespaces_;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_DECLARATIONREADER_HPP
