// Variable.cpp - construction, comparison and printing of Variable.
//
// Implementation of the Variable model record; see Variable.hpp.
#include "model/Variable.hpp"

#include <ostream>
#include <utility>

Variable::Variable() { Clear(); }

Variable::Variable(const DeclData& decl)
    : typeName(decl.typeName),
      name(decl.name),
      typeQualifiers(decl.typeQualifiers),
      lineNumber(decl.lineNumber),
      isConst(decl.isConst),
      isReference(decl.isReference),
      isPointer(decl.isPointer),
      isStatic(decl.isStatic) {}

Variable::Variable(DeclData&& decl)
    : typeName(std::move(decl.typeName)),
      name(std::move(decl.name)),
      typeQualifiers(std::move(decl.typeQualifiers)),
      lineNumber(decl.lineNumber),
      isConst(decl.isConst),
      isReference(decl.isReference),
      isPointer(decl.isPointer),
      isStatic(decl.isStatic) {}

bool Variable::operator==(const Variable& other) const {
  return typeName == other.typeName && name == other.name &&
         typeQualifiers == other.typeQualifiers && lineNumber == other.lineNumber &&
         isConst == other.isConst && isReference == other.isReference &&
         isPointer == other.isPointer && isStatic == other.isStatic;
}

void Variable::Clear() {
  typeName.clear();
  name.clear();
  typeQualifiers.clear();
  lineNumber = -1;
  isConst = false;
  isReference = false;
  isPointer = false;
  isStatic = false;
}

bool Variable::empty() const {
  // Spelled out rather than comparing with a temporary Variable(), which
  // would build and destroy a record on every lookup miss test.
  return name.empty() && typeName.empty() && typeQualifiers.empty() && lineNumber == -1 &&
         !isConst && !isReference && !isPointer && !isStatic;
}

std::ostream& operator<<(std::ostream& out, const Variable& variable) {
  return out << variable.name;
}
