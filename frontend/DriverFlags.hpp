// DriverFlags.hpp - compiler flags clang's driver would reject, taken out before a parse.
//
// Build commands written for gcc carry flags clang does not know
// (-fconserve-stack, -fno-allow-store-data-races, -mindirect-branch=...) or
// knows but refuses for the target (-mrecord-mcount on x86). clang reports
// each as an error for every file; the front end drops them instead and
// says which it dropped. Part of the frontend layer, private to it; the
// header needs no clang header and nothing here owns more than its result.
#ifndef VANTOR_FRONTEND_DRIVERFLAGS_HPP
#define VANTOR_FRONTEND_DRIVERFLAGS_HPP

#include <string>
#include <vector>

namespace VantorFrontend {

/// The flags split into those clang's driver accepts and those it rejects.
struct CheckedFlags {
  std::vector<std::string> kept;     ///< in their order, with the values they take
  std::vector<std::string> dropped;  ///< each rejected flag as written, in order
};

/// Checks flags (without the program name and the input file) against the
/// driver's option table and, for the flags it knows, against what the
/// driver accepts for the target the flags choose. `language` is the -x
/// value the parse will use ("c", "c++", "c-header", "c++-header").
CheckedFlags CheckDriverFlags(const std::vector<std::string>& flags, const std::string& language);

}  // namespace VantorFrontend

#endif  // VANTOR_FRONTEND_DRIVERFLAGS_HPP
