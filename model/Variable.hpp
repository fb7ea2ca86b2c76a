// Variable.hpp - a declared variable, parameter or data member.
//
// The analysis' value record for anything a pointer may point to or be:
// built from a DeclData that a declaration or parameter policy reported,
// stored by the scope stack and the trackers, compared and ordered by the
// points-to algorithms and printed by the result output. Part of the model
// layer, below the policies and the analysis; it owns only its strings and
// vector.
#ifndef VANTOR_MODEL_VARIABLE_HPP
#define VANTOR_MODEL_VARIABLE_HPP

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "model/DeclData.hpp"

/// A variable of the analysed program.
///
/// Equality and ordering are different relations on purpose:
/// - operator< compares the name alone, so every ordered container keyed by
///   Variable keeps one entry per name (the one inserted first);
/// - operator== compares every field, so two same-named variables from
///   different declarations are distinct in unordered lists.
///
/// A lookup that finds nothing yields a default Variable; test it with
/// empty().
class Variable {
 public:
  std::string typeName;                     ///< base name of the declared type
  std::string name;                         ///< identifier, or a composed member access
  std::vector<std::string> typeQualifiers;  ///< qualifiers before the type name
  std::int32_t lineNumber = -1;             ///< declaration line; -1 when default or cleared
  bool isConst = false;                     ///< declared with "const"
  bool isReference = false;                 ///< declared with "&"
  bool isPointer = false;                   ///< declared with "*"
  bool isStatic = false;                    ///< declared with "static"

  /// The default variable: empty strings, line -1, all flags false.
  Variable();
  /// Copies the record's fields of the same names.
  explicit Variable(const DeclData& decl);
  /// The same, taking the strings and the vector over from a record that
  /// is not needed afterwards (a fresh copy received from a policy).
  explicit Variable(DeclData&& decl);

  /// True when every field is equal, qualifiers element by element.
  bool operator==(const Variable& other) const;
  bool operator!=(const Variable& other) const { return !(*this == other); }
  /// Orders by name only, lexicographically.
  bool operator<(const Variable& other) const { return name < other.name; }

  /// Resets to the default variable.
  void Clear();
  /// True when the variable equals a default-constructed one. A variable
  /// built from a freshly constructed DeclData (line 0) is not empty; one
  /// built from a cleared DeclData (line -1) is.
  bool empty() const;
  /// A copy of the name.
  std::string SimpleIdentifier() const { return name; }
};

/// Writes the name and nothing else (no type, separator or line break).
std::ostream& operator<<(std::ostream& out, const Variable& variable);

#endif  // VANTOR_MODEL_VARIABLE_HPP
