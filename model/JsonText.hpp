// JsonText.hpp - JSON string literals for the reports.
//
// The one piece of JSON writing that both analyses' reports share: the `-a`
// report (analysis/AndersenJson) and the whole-program report
// (wholeprogram/WholeProgramReport). It sits in the model layer, beneath both,
// and uses nothing but the standard library.
#ifndef VANTOR_MODEL_JSONTEXT_HPP
#define VANTOR_MODEL_JSONTEXT_HPP

#include <string>

namespace VantorAnalysis {

/// `text` as a JSON string literal, quotes included: `"`, `\\` and control
/// characters escaped, every other byte copied as it is.
std::string JsonString(const std::string& text);

}  // namespace VantorAnalysis

#endif  // VANTOR_MODEL_JSONTEXT_HPP
