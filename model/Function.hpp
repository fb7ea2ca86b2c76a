// Function.hpp - a function signature with its parameters as variables.
//
// The analysis' value record of a defined function, constructor or
// destructor, built from the FunctionSignaturePolicy::SignatureData that the
// signature policy reports when a body opens, and stored by the function
// tracker under its name and parameter count. Part of the model layer,
// below the policies and the analysis; it owns only its strings and vectors.
#ifndef VANTOR_MODEL_FUNCTION_HPP
#define VANTOR_MODEL_FUNCTION_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "model/SignatureData.hpp"
#include "model/Variable.hpp"

/// A function of the analysed program. It has no comparison operators; the
/// stores key functions by name and parameter count. A lookup that finds
/// nothing yields a default Function, whose name is empty.
class Function {
 public:
  std::int32_t lineNumber = 0;                    ///< source line of the signature
  std::string returnType;                         ///< base name of the return type
  std::string name;                               ///< name without qualifiers
  std::string returnTypeModifier;                 ///< modifier text of the return type
  std::vector<std::string> nameQualifiers;        ///< qualifiers before the name
  std::vector<std::string> returnTypeQualifiers;  ///< qualifiers before the return type
  std::vector<Variable> parameters;               ///< parameters, in order
  bool isConst = false;                           ///< const member function
  bool isMethod = false;                          ///< defined inside a class or struct
  bool isStatic = false;                          ///< declared "static"
  bool returnsConst = false;                      ///< "const" in the return type before "*"
  bool returnsConstPointer = false;               ///< "const" in the return type after "*"
  bool returnsPointer = false;                    ///< "*" in the return type

  /// Line 0, empty strings and vectors, all flags false.
  Function() = default;
  /// Copies every field of the same name; each parameter record becomes a
  /// Variable, in order.
  explicit Function(const FunctionSignatureData& signature);
  /// The same, taking the strings and vectors over from a record that is
  /// not needed afterwards (a fresh copy received from a policy).
  explicit Function(FunctionSignatureData&& signature);
};

#endif  // VANTOR_MODEL_FUNCTION_HPP
