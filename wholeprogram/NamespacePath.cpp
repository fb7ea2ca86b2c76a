// NamespacePath.cpp - namespaces opened and closed, and functions named by them.
#include "wholeprogram/NamespacePath.hpp"

namespace VantorAnalysis {

void NamespacePath::PlaceFunction(FunctionDeclaration& head, const std::string& className,
                                  const std::set<std::string>& namespaces) const {
  // `void ns::f()` and functions inside a namespace are no methods.
  if (className.empty() && !current_.empty() && namespaces.count(head.className) == 0)
    head.name = Qualify(head.name);
  if (namespaces.count(Qualifier(head.name)) != 0) head.className.clear();
}

NamespacePath::Scope::Scope(NamespacePath& path, const MarkupTree& tree, NodeIndex node)
    : path_(path), saved_(path.current_) {
  const NodeIndex nameNode = tree.Child(node, Tag::Name);
  const std::string name = nameNode != kNoIndex ? QualifiedSpelling(tree, nameNode) : "";
  named_ = !name.empty();
  if (named_)
    path.current_ = path.Qualify(name);
  else
    ++path.unnamed_;
}

NamespacePath::Scope::~Scope() {
  if (!named_) --path_.unnamed_;
  path_.current_ = std::move(saved_);
}

}  // namespace VantorAnalysis
