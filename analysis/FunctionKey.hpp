// FunctionKey.hpp - the text key under which functions are stored.
//
// The scope frames and the function tracker of the analysis layer key a
// function by its name immediately followed by the decimal count of its
// parameters: f with two parameters is "f2", a composed name such as
// obj.draw with none is "obj.draw0". There is no separator, so "f1" with one
// parameter and "f" with eleven meet under "f11"; the stores accept that.
#ifndef VANTOR_ANALYSIS_FUNCTIONKEY_HPP
#define VANTOR_ANALYSIS_FUNCTIONKEY_HPP

#include <string>

namespace VantorAnalysis {

/// The name followed by the plain decimal parameter count (no sign, no
/// leading zeros). Lookups pass the count as a signed integer, stores take it
/// from the size of a parameter vector; both render the same digits.
template <typename Count>
inline std::string FunctionKey(const std::string& name, Count parameterCount) {
  return name + std::to_string(parameterCount);
}

}  // namespace VantorAnalysis

#endif  // VANTOR_ANALYSIS_FUNCTIONKEY_HPP
