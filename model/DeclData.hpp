// DeclData.hpp - the record of one declared variable or parameter.
//
// A plain value record filled by DeclTypePolicy (one per declarator of a
// declaration statement) and by ParamTypePolicy (one per parameter), kept by
// FunctionSignaturePolicy as a signature's parameters and turned into a
// Variable by the analysis. It lives in the model layer, below the policies
// that fill it and the analysis that reads it, and depends on nothing beyond
// the standard library. It owns its strings and vector.
#ifndef VANTOR_MODEL_DECLDATA_HPP
#define VANTOR_MODEL_DECLDATA_HPP

#include <cstdint>
#include <string>
#include <vector>

/// One declarator: its name, the base name of its type, the qualifiers
/// written before that type name, the source line and four flags.
///
/// A freshly constructed record has line number 0; a cleared one has -1.
/// Owners can tell "never filled" from "handed over and reset" that way.
struct DeclData {
  /// Base name of the declared type: the last name token of the type,
  /// outside specifiers, modifiers and template argument lists.
  std::string typeName;
  /// The declared identifier; empty when the declarator has none.
  std::string name;
  /// For every scope operator inside the type name, the token before it
  /// (namespace or class names of a qualified type), in source order.
  std::vector<std::string> typeQualifiers;
  /// Line of the latest position mark when the declarator closed.
  std::int32_t lineNumber = 0;
  bool isConst = false;      ///< a "const" specifier was seen
  bool isReference = false;  ///< a "&" modifier was seen
  bool isPointer = false;    ///< a "*" modifier was seen
  bool isStatic = false;     ///< a "static" specifier was seen

  /// Empties the strings and the vector (keeping their storage for reuse),
  /// sets the line number to -1 and every flag to false.
  void clear() {
    typeName.clear();
    name.clear();
    typeQualifiers.clear();
    lineNumber = -1;
    isConst = false;
    isReference = false;
    isPointer = false;
    isStatic = false;
  }
};

#endif  // VANTOR_MODEL_DECLDATA_HPP
