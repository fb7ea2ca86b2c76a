// Class.hpp - a class or struct with its member functions and data members.
//
// The analysis' value record of a class or struct definition, collected by
// ClassPolicy and stored by the class tracker under its name. Part of the
// model layer, which sits below the policies and the analysis; it owns its
// vectors of Function and Variable records.
#ifndef VANTOR_MODEL_CLASS_HPP
#define VANTOR_MODEL_CLASS_HPP

#include <string>
#include <vector>

#include "model/Function.hpp"
#include "model/Variable.hpp"

/// A class or struct of the analysed program. It has no comparison
/// operators; the class store keys classes by name. A lookup that finds
/// nothing yields a default Class, whose name is empty.
class Class {
 public:
  std::string name;               ///< class or struct name
  bool isStruct = false;          ///< true for a struct
  std::vector<Function> methods;  ///< member functions defined in the body, in body order
  std::vector<Variable> members;  ///< data members, in declaration order

  /// Empty name, not a struct, no methods or members.
  Class() = default;
};

#endif  // VANTOR_MODEL_CLASS_HPP
