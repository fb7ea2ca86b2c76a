// DeclFrame.hpp - one scope of the second pass: its variables and functions.
//
// A frame holds the variables and functions declared in one block (or at
// file level), by value, keyed by the variable's name and by the function
// key (name followed by parameter count). Within a frame the first entry
// under a key stays; later ones are dropped. The maps are hash maps: no
// caller walks a frame in key order, and the file-level frame grows with
// the document, where a hashed lookup stays cheap. Part of the analysis
// layer; DeclStack keeps a stack of frames.
#ifndef VANTOR_ANALYSIS_DECLFRAME_HPP
#define VANTOR_ANALYSIS_DECLFRAME_HPP

#include <string>
#include <unordered_map>

#include "model/Function.hpp"
#include "model/Variable.hpp"

/// The declarations of one scope. Lookups copy the stored records.
class DeclFrame {
 public:
  std::unordered_map<std::string, Variable> variables;  ///< keyed by Variable::SimpleIdentifier()
  std::unordered_map<std::string, Function> functions;  ///< keyed by function key

  DeclFrame() = default;

  /// True when a variable of that name was added to this frame (or looked
  /// up with GetVar before, see there).
  bool ContainsVariableName(const std::string& name) const;
  /// A copy of the variable stored under name. Meant to follow a positive
  /// ContainsVariableName; for an absent name it stores a default Variable
  /// under it and returns that (empty()).
  Variable GetVar(const std::string& name);
  /// Stores v under its name unless that name is taken: first wins.
  void AddVar(Variable v);

  /// True when a function with that name and parameter count is stored.
  bool ContainsFunctionName(const std::string& name, int parameterCount) const;
  /// A copy of the function stored under the key of name and count; for an
  /// absent key a default Function (empty name) is stored and returned.
  Function GetFunc(const std::string& name, int parameterCount);
  /// Stores f under f.name and its parameter count unless the key is taken.
  void AddFunc(Function f);
  /// Stores f under the given name and f's parameter count unless the key
  /// is taken; the record keeps its own name. This files a member function
  /// reached through an object under a composed name such as obj.draw.
  void AddFunc(std::string name, Function f);
};

#endif  // VANTOR_ANALYSIS_DECLFRAME_HPP
