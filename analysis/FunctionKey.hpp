// FunctionKey.hpp - the text key under which functions are stored.
//
// The scope frames and the function tracker of the analysis layer key a
// function by its name immediately followed by the decimal count of its
// parameters: f with two parameters is "f2", a composed name such as
// obj.draw with none is "obj.draw0". There is no separator, so "f1" with one
// parameter and "f" with eleven meet under "f11"; the stores accept that.
#ifndef VANTOR_ANALYSIS_FUNCTIONKEY_HPP
#define VANTOR_ANALYSIS_FUNCTIONKEY_HPP

#include <charconv>
#include <string>

namespace VantorAnalysis {

/// Appends the plain decimal parameter count (no sign, no leading zeros) to
/// a name, which makes it the function's key. Lookups pass the count as a
/// signed integer, stores take it from the size of a parameter vector; both
/// render the same digits.
template <typename Count>
inline void AppendParameterCount(std::string& name, Count parameterCount) {
  char digits[24];  // enough for any 64-bit count, sign included
  const auto end = std::to_chars(digits, digits + sizeof digits, parameterCount).ptr;
  name.append(digits, end);
}

/// Replaces `key` with the key of name and count. A caller that keeps `key`
/// between calls builds keys without allocating once its buffer is large
/// enough.
template <typename Count>
inline void AssignFunctionKey(std::string& key, const std::string& name, Count parameterCount) {
  key.assign(name);
  AppendParameterCount(key, parameterCount);
}

/// The key of AssignFunctionKey as a new string.
template <typename Count>
inline std::string FunctionKey(const std::string& name, Count parameterCount) {
  std::string key;
  key.reserve(name.size() + 4);
  AssignFunctionKey(key, name, parameterCount);
  return key;
}

}  // namespace VantorAnalysis

#endif  // VANTOR_ANALYSIS_FUNCTIONKEY_HPP
