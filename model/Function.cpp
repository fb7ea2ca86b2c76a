// Function.cpp - building a Function from a reported signature.
//
// Implementation of the Function model record; see Function.hpp.
#include "model/Function.hpp"

#include <utility>

// Leaves the signature untouched. The parameters are missing from the initializer list because
// they need converting from DeclData to Variable, which the body does.
Function::Function(const FunctionSignatureData& signature)
    : lineNumber(signature.lineNumber),
      returnType(signature.returnType),
      name(signature.name),
      returnTypeModifier(signature.returnTypeModifier),
      nameQualifiers(signature.nameQualifiers),
      returnTypeQualifiers(signature.returnTypeQualifiers),
      isConst(signature.isConst),
      isMethod(signature.isMethod),
      isStatic(signature.isStatic),
      returnsConst(signature.returnsConst),
      returnsConstPointer(signature.returnsConstPointer),
      returnsPointer(signature.returnsPointer) {
  // One allocation up front, so a signature with three parameters builds three Variables without
  // relocating any.
  parameters.reserve(signature.parameters.size());
  for (const DeclData& parameter : signature.parameters) parameters.emplace_back(parameter);
}

// The line number and flags are plain copies; only strings and vectors are moved. The source keeps
// its parameter count, but with moved-from records, so clear it before filling it again.
Function::Function(FunctionSignatureData&& signature)
    : lineNumber(signature.lineNumber),
      returnType(std::move(signature.returnType)),
      name(std::move(signature.name)),
      returnTypeModifier(std::move(signature.returnTypeModifier)),
      nameQualifiers(std::move(signature.nameQualifiers)),
      returnTypeQualifiers(std::move(signature.returnTypeQualifiers)),
      isConst(signature.isConst),
      isMethod(signature.isMethod),
      isStatic(signature.isStatic),
      returnsConst(signature.returnsConst),
      returnsConstPointer(signature.returnsConstPointer),
      returnsPointer(signature.returnsPointer) {
  parameters.reserve(signature.parameters.size());
  // A named reference is an lvalue, so without std::move the copying Variable constructor would be
  // chosen.
  for (DeclData& parameter : signature.parameters) parameters.emplace_back(std::move(parameter));
}
