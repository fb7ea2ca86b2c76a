// WalkRun.hpp - runs the whole-program analysis in-process on a literal document.
//
// Analyse feeds one Tessel document through both walks of a fresh
// WholeProgramAnalysis (a plain dispatcher with the tree policy, as the
// program's driver does for one input) and solves it; TargetsOf and Calls
// read the result back as names, the way the text report spells them
// ("f:p", "x", "heap@test.c:0"). Test support of the whole-program walk tests;
// the analysis returned is owned by the caller.
#ifndef VANTOR_TESTS_WHOLEPROGRAM_WALKS_WALKRUN_HPP
#define VANTOR_TESTS_WHOLEPROGRAM_WALKS_WALKRUN_HPP

#include <memory>
#include <string>
#include <vector>

#include "wholeprogram/WholeProgramAnalysis.hpp"

namespace walk_test {

/// Both walks over `document`, then Solve.
/// `escape` false runs without the escape model (`--no-escape`), `contexts`
/// false without per-call-site copies (`--no-context`).
std::unique_ptr<VantorAnalysis::WholeProgramAnalysis> Analyse(const std::string& document,
                                                              bool escape = true,
                                                              bool contexts = true);

/// The names of the objects every pointer reported as `pointer` may point
/// to (as the report lists them), sorted; {"<no pointer>"} when the report has no such name, so
/// that a missing pointer never passes for an empty set.
std::vector<std::string> TargetsOf(const VantorAnalysis::WholeProgramAnalysis& analysis,
                                   const std::string& pointer);

/// The call graph as "caller -> callee" lines, " (indirect)" appended for
/// calls bound through the solver, sorted and without repeats.
std::vector<std::string> Calls(const VantorAnalysis::WholeProgramAnalysis& analysis);

}  // namespace walk_test

#endif  // VANTOR_TESTS_WHOLEPROGRAM_WALKS_WALKRUN_HPP
