// FunctionTracker.hpp - every function definition of the document.
//
// Filled by the first pass and read by the second, which gets its own copy.
// Functions are keyed by name followed by parameter count ("f2"); the last
// one added under a key wins. A hash map: nothing walks the functions in
// key order, and the store grows with the document while every call of the
// second pass looks a key up in it. Part of the analysis layer; it holds
// Function records by value.
#ifndef VANTOR_ANALYSIS_FUNCTIONTRACKER_HPP
#define VANTOR_ANALYSIS_FUNCTIONTRACKER_HPP

#include <string>
#include <unordered_map>

#include "model/Function.hpp"

/// The document-wide function store.
class FunctionTracker {
 public:
  std::unordered_map<std::string, Function> functions;  ///< keyed by function key

  FunctionTracker() = default;

  /// Stores f under f.name and its parameter count, replacing an earlier
  /// entry under that key.
  void AddFunction(Function f);
  /// A copy of the function under the key of name and count. A missing key
  /// gets a default Function stored under it, and a copy of that (empty
  /// name) is returned: test the returned name for emptiness.
  Function GetFunction(const std::string& name, int parameterCount);
};

#endif  // VANTOR_ANALYSIS_FUNCTIONTRACKER_HPP
