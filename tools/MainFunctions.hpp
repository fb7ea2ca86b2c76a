// MainFunctions.hpp - the definitions of main the first walk of -w passes by.
//
// A compilation database often holds several programs (a server and its
// tools, vendored libraries with their demos); -w analyses every input as
// one program, so their mains end up as one. MainFunctions stands between
// the markup-tree policy and the analysis's first walk: it hands every
// construct on unchanged and notes each function definition named main
// found at the top level of a unit, with its file and line, so that the run
// can warn when there is more than one. Tools layer; owns only its list.
#ifndef VANTOR_TOOLS_MAINFUNCTIONS_HPP
#define VANTOR_TOOLS_MAINFUNCTIONS_HPP

#include <ostream>
#include <string>
#include <vector>

#include "policies/MarkupTree.hpp"
#include "policies/MarkupTreePolicy.hpp"

namespace VantorDriver {

class MainFunctions : public VantorPolicies::MarkupTreeConsumer {
 public:
  /// Passes everything on to `next`, which it borrows.
  explicit MainFunctions(VantorPolicies::MarkupTreeConsumer& next) : next_(next) {}

  struct Place {
    std::string file;
    int line = 0;
  };
  /// Every definition of main seen, in the order of the inputs.
  const std::vector<Place>& Found() const { return found_; }

  /// With more than one definition: a warning that they are analysed as one
  /// program, then one note per definition. Nothing for one or none.
  void WarnIfSeveral(std::ostream& err) const;

  void UnitBegins(const std::string& filename, const std::string& language) override;
  void Construct(const VantorPolicies::MarkupTree& tree) override;
  void UnitEnds() override { next_.UnitEnds(); }

 private:
  VantorPolicies::MarkupTreeConsumer& next_;
  std::string file_;
  std::vector<Place> found_;
};

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_MAINFUNCTIONS_HPP
