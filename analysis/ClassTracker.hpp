// ClassTracker.hpp - every class and struct of the document.
//
// Filled by the first pass and read by the second, which gets its own copy.
// Classes are keyed by name; the last one added under a name wins. A hash
// map: nothing walks the classes in name order, and the second pass asks it
// about the type of every declaration. Part of the analysis layer; it holds
// Class records by value.
#ifndef VANTOR_ANALYSIS_CLASSTRACKER_HPP
#define VANTOR_ANALYSIS_CLASSTRACKER_HPP

#include <string>
#include <unordered_map>

#include "model/Class.hpp"

/// The document-wide class store.
class ClassTracker {
 public:
  std::unordered_map<std::string, Class> classes;  ///< keyed by Class::name

  ClassTracker() = default;

  /// Stores c under c.name, replacing an earlier class of that name.
  void AddClass(Class c);
  /// A copy of the class of that name. A missing name gets a default Class
  /// stored under it, and a copy of that (empty name) is returned; from then
  /// on ContainsKey answers true for the name. Test the returned name, or
  /// ask ContainsKey first.
  Class GetClass(const std::string& name);
  /// True when a class is stored under name (a default one included).
  bool ContainsKey(const std::string& name) const;
};

#endif  // VANTOR_ANALYSIS_CLASSTRACKER_HPP
