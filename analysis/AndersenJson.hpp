// AndersenJson.hpp - the result of Andersen's analysis (`-a`) as JSON.
//
// Writes the points-to sets of VantorAndersen in the schema of the
// whole-program JSON report (docs/json-output.md): every pointer with the
// ids of its targets, then every variable named anywhere as an object. The
// `-a` result knows no functions or files, so those fields are null. Analysis
// layer; the function borrows the result and the stream.
#ifndef VANTOR_ANALYSIS_ANDERSENJSON_HPP
#define VANTOR_ANALYSIS_ANDERSENJSON_HPP

#include <iosfwd>

class VantorAndersen;

namespace VantorAnalysis {

/// Writes `result` as JSON; finalises it first.
void WriteAndersenJson(VantorAndersen& result, std::ostream& out);

}  // namespace VantorAnalysis

#endif  // VANTOR_ANALYSIS_ANDERSENJSON_HPP
