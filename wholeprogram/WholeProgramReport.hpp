// WholeProgramReport.hpp - the outputs of the whole-program analysis.
//
// Writes a solved WholeProgramAnalysis as the text report (every pointer,
// sorted by name, with its function, file and line and the objects it may
// point to), as a GraphViz digraph, or as JSON (docs/json-output.md gives the
// schema); the call graph in the same three forms; the answer to one alias
// query; and the results of the program's own alias assertions. Analysis
// layer; the functions borrow the analysis and the stream.
#ifndef VANTOR_WHOLEPROGRAM_WHOLEPROGRAMREPORT_HPP
#define VANTOR_WHOLEPROGRAM_WHOLEPROGRAMREPORT_HPP

#include <iosfwd>
#include <string>
#include <vector>

#include "model/JsonText.hpp"
#include "wholeprogram/WholeProgramAnalysis.hpp"

class VantorAndersen;

namespace VantorAnalysis {

/// One line of the report: a pointer and what it may point to.
struct ReportedPointer {
  NodeId node = kNoNode;
  std::string name;
  std::string function;
  std::string file;
  int line = 0;
  std::vector<NodeId> targets;  ///< sorted by name
};

/// Every declared pointer, and every object that holds an address (fields,
/// heap objects, globals only used), sorted by name, then file and line.
std::vector<ReportedPointer> ReportedPointers(const WholeProgramAnalysis& analysis);

void WriteText(const WholeProgramAnalysis& analysis, std::ostream& out);
void WriteGraphViz(const WholeProgramAnalysis& analysis, std::ostream& out);
/// With `callGraph` the JSON also holds the "calls" list.
void WriteJson(const WholeProgramAnalysis& analysis, bool callGraph, std::ostream& out);

void WriteCallGraphText(const WholeProgramAnalysis& analysis, std::ostream& out);
void WriteCallGraphDot(const WholeProgramAnalysis& analysis, std::ostream& out);

/// The nodes reported under `name`; empty when no pointer or object has it.
std::vector<NodeId> FindPointer(const WholeProgramAnalysis& analysis, const std::string& name);
/// The objects (every node but temporaries) named `name` as the report names them.
std::vector<NodeId> FindObjects(const WholeProgramAnalysis& analysis, const std::string& name);
/// True when some node of `first` and some node of `second` share an object.
bool MayAliasByName(const WholeProgramAnalysis& analysis, const std::vector<NodeId>& first,
                    const std::vector<NodeId>& second);

/// Writes what the walks could not follow, one line each:
/// `FILE:LINE: warning: MESSAGE` (GNU style); returns how many.
std::size_t WriteWarnings(const WholeProgramAnalysis& analysis, std::ostream& err);

/// Writes one line per assertion and the summary; returns the number failed.
/// EXPECTEDFAIL_ assertions read XFAIL or XPASS and never count as failed;
/// the summary names their counts only when there are any.
std::size_t WriteChecks(const WholeProgramAnalysis& analysis, std::ostream& out);

/// The result of Andersen's analysis (`-a`) as JSON, in the same schema;
/// finalises it first. Defined in analysis/AndersenJson.cpp (vantor_analysis),
/// whose header is where to find it; declared here too, for this release only,
/// so that code which found it through this header still compiles.
void WriteAndersenJson(VantorAndersen& result, std::ostream& out);

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_WHOLEPROGRAMREPORT_HPP
