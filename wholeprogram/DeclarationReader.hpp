// DeclarationReader.hpp - the first walk of the whole-program analysis.
//
// Reads each top-level construct of every unit and records what the program
// declares in a ProgramDeclarations: file-scope variables and functions
// (statics under their unit's key), typedef names, and the fields, bases and
// methods of structs, unions and classes, looking inside namespaces,
// `extern "C"` blocks and templates. Analysis layer; the reader borrows the
// declarations it fills.
#ifndef VANTOR_WHOLEPROGRAM_DECLARATIONREADER_HPP
#define VANTOR_WHOLEPROGRAM_DECLARATIONREADER_HPP

#include <cstddef>
#include <string>

#include "policies/MarkupTreePolicy.hpp"
#include "wholeprogram/MarkupDeclarators.hpp"
#include "wholeprogram/NamespacePath.hpp"
#include "wholeprogram/ProgramDeclarations.hpp"

namespace VantorAnalysis {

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

  ProgramDeclarations& decls_;
  std::size_t unit_ = 0;
  bool started_ = false;
  std::string unitFile_;
  std::string file_;  ///< of the construct under way: a header's for code from a header
  NamespacePath namespaces_;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_DECLARATIONREADER_HPP
