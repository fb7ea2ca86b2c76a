// MainFunctions.cpp - the definitions of main the first walk of -w passes by.
#include "tools/MainFunctions.hpp"

namespace VantorDriver {

using VantorPolicies::MarkupTree;
using VantorPolicies::Tag;

// Keeps the current unit's file name, because a construct's tree is noted here with only a line of
// its own. Construct pairs the two for each main, and WarnIfSeveral prints the pairs after the
// walk.
void MainFunctions::UnitBegins(const std::string& filename, const std::string& language) {
  file_ = filename;
  next_.UnitBegins(filename, language);
}

// Only a tree whose root node is a function counts. A name without a positive line falls back to
// the function's: 0 and 12 give 12.
void MainFunctions::Construct(const MarkupTree& tree) {
  if (!tree.Empty() && tree.TagAt(0) == Tag::Function) {
    const VantorPolicies::NodeIndex name = tree.Child(0, Tag::Name);
    if (name != VantorPolicies::kNoIndex && tree.Spelling(name) == "main")
      found_.push_back({file_, tree.At(name).line > 0 ? tree.At(name).line : tree.At(0).line});
  }
  next_.Construct(tree);
}

void MainFunctions::WarnIfSeveral(std::ostream& err) const {
  if (found_.size() < 2) return;
  err << "vantor: warning: the inputs define main " << found_.size()
      << " times; they are analysed as one program (--exclude leaves files of a database out)\n";
  for (const Place& place : found_)
    err << place.file << ":" << place.line << ": note: main defined here\n";
  err << std::flush;
}

}  // namespace VantorDriver
