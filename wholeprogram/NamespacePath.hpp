// NamespacePath.hpp - where a walk of the markup stands among the namespaces.
//
// Both walks of the whole-program analysis name file-scope variables and
// functions by the namespaces around them, and treat what an unnamed
// namespace declares as its unit's own. Analysis layer.
#ifndef VANTOR_WHOLEPROGRAM_NAMESPACEPATH_HPP
#define VANTOR_WHOLEPROGRAM_NAMESPACEPATH_HPP

#include <set>
#include <string>

#include "wholeprogram/MarkupDeclarators.hpp"
#include "wholeprogram/ProgramDeclarations.hpp"

namespace VantorAnalysis {

class NamespacePath {
 public:
  /// The named namespaces open, "" at file scope ("a::b" when nested).
  const std::string& Current() const { return current_; }
  /// Whether an unnamed namespace is open: what it declares is the unit's own.
  bool InUnnamed() const { return unnamed_ > 0; }
  /// `name` as declared where the walk stands.
  std::string Qualify(const std::string& name) const {
    return current_.empty() ? name : current_ + "::" + name;
  }

  /// Names a function declared where the walk stands: outside a class it
  /// belongs to the open namespaces (unless its own qualifier already names
  /// one), and a qualifier that names a namespace makes it no method.
  void PlaceFunction(FunctionDeclaration& head, const std::string& className,
                     const std::set<std::string>& namespaces) const;

  /// The namespace element `node` is open while the scope lives.
  class Scope {
   public:
    Scope(NamespacePath& path, const MarkupTree& tree, NodeIndex node);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    /// Whether the namespace has a name (then Current() ends with it).
    bool Named() const { return named_; }

   private:
    NamespacePath& path_;
    std::string saved_;
    bool named_;
  };

 private:
  std::string current_;
  int unnamed_ = 0;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_NAMESPACEPATH_HPP
