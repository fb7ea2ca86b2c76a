// ExitStatus.hpp - the exit statuses of the vantor program.
//
// Shared by the command line and the two analyses it runs, which end with
// one of these. Tools layer; nothing here owns anything.
#ifndef VANTOR_TOOLS_EXITSTATUS_HPP
#define VANTOR_TOOLS_EXITSTATUS_HPP

namespace VantorDriver {

/// Exit statuses of the program.
enum ExitStatus : int {
  kExitSuccess = 0,        ///< every path that finishes, the help included
  kExitInputFailure = 1,   ///< an input cannot be read or libxml2 rejects it
  kExitOutputFailure = 1,  ///< standard output did not take the whole output
  kExitUsage = 2,          ///< the command line cannot be used
};

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_EXITSTATUS_HPP
