// SignatureData.hpp - the record of one function signature.
//
// A plain value record filled by FunctionSignaturePolicy and reported when
// a function, constructor or destructor body opens; the analysis turns it
// into a Function. It is spelled FunctionSignaturePolicy::SignatureData in
// client code; it lives in the model layer so that the records built from it
// need no event-dispatch headers. It owns its strings and vectors, the
// parameter records included.
#ifndef VANTOR_MODEL_SIGNATUREDATA_HPP
#define VANTOR_MODEL_SIGNATUREDATA_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "model/DeclData.hpp"

/// A function signature: name and qualifiers, return type with its
/// qualifiers and modifier, parameters, source line and six flags.
///
/// Use it as FunctionSignaturePolicy::SignatureData.
struct FunctionSignatureData {
  /// Line of the latest position mark when the (last) parameter list
  /// opened. Survives clear(): a record reported without a parameter list of
  /// its own carries the line of the previous one.
  std::int32_t lineNumber = 0;
  /// Last name token of the return type.
  std::string returnType;
  /// Last name token of the function name; empty for constructors and
  /// destructors.
  std::string name;
  /// Text of the last modifier token inside the return type.
  std::string returnTypeModifier;
  /// For every scope operator in the function name, the token before it.
  std::vector<std::string> nameQualifiers;
  /// For every scope operator in the return type, the token before it.
  std::vector<std::string> returnTypeQualifiers;
  /// Parameters in the order their elements closed, including those of
  /// bodiless declarations seen since the previous report.
  std::vector<DeclData> parameters;
  bool isConst = false;              ///< const member function
  bool isMethod = false;             ///< body opened inside a class or struct
  bool isStatic = false;             ///< "static" outside parameters and types
  bool returnsConst = false;         ///< "const" in the return type before "*"
  bool returnsConstPointer = false;  ///< "const" in the return type after "*"
  bool returnsPointer = false;       ///< "*" in the return type

  /// Empties the strings and vectors and sets the six flags to false; the
  /// line number is left as it is.
  void clear() {
    returnType.clear();
    name.clear();
    returnTypeModifier.clear();
    nameQualifiers.clear();
    returnTypeQualifiers.clear();
    parameters.clear();
    isConst = false;
    isMethod = false;
    isStatic = false;
    returnsConst = false;
    returnsConstPointer = false;
    returnsPointer = false;
  }
};

#endif  // VANTOR_MODEL_SIGNATUREDATA_HPP
