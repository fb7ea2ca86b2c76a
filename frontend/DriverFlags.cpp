// DriverFlags.cpp - finding the flags clang's driver rejects, with its own tables.
//
// Unknown flags are found with the driver's option table, as the driver
// parses a command line. Flags the table knows but the target refuses are
// only found by building the compilation: a driver is run on the flags (no
// file is read, no job is started) and the flags named by its "unsupported
// option for target" errors are dropped too. Warning options (-Wfoo, -Wno-foo,
// -Werror=foo) are all known to the driver's table; those naming a warning
// clang does not have (gcc's -Wlogical-op) are found in clang's table of
// warning groups, which is what clang itself warns about for every file.
#include "frontend/DriverFlags.hpp"

#include <memory>
#include <set>

#include <clang/Basic/Diagnostic.h>
#include <clang/Basic/DiagnosticDriver.h>
#include <clang/Basic/DiagnosticIDs.h>
#include <clang/Basic/DiagnosticOptions.h>
#include <clang/Driver/Compilation.h>
#include <clang/Driver/Driver.h>
#include <clang/Driver/Options.h>
#include <llvm/Option/ArgList.h>
#include <llvm/Option/OptTable.h>
#include <llvm/Option/Option.h>
#include <llvm/Support/Host.h>
#include <llvm/Support/VirtualFileSystem.h>

namespace VantorFrontend {

namespace {

// Keeps the options named by the driver's "unsupported for target" errors.
class RejectedOptions : public clang::DiagnosticConsumer {
 public:
  void HandleDiagnostic(clang::DiagnosticsEngine::Level level,
                        const clang::Diagnostic& info) override {
    clang::DiagnosticConsumer::HandleDiagnostic(level, info);
    if (info.getID() == clang::diag::err_drv_unsupported_opt_for_target && info.getNumArgs() > 0 &&
        info.getArgKind(0) == clang::DiagnosticsEngine::ak_std_string)
      spellings.insert(info.getArgStdStr(0));
  }
  std::set<std::string> spellings;
};

std::vector<const char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<const char*> pointers;
  pointers.reserve(strings.size());
  for (const std::string& s : strings) pointers.push_back(s.c_str());
  return pointers;
}

// True when `value`, what follows -W, names no warning clang has: clang would say
// "unknown warning option" for it.
bool IsUnknownWarning(llvm::StringRef value) {
  value.consume_front("no-");
  if (!value.consume_front("error=")) value.consume_front("fatal-errors=");
  if (value.empty() || value == "error" || value == "fatal-errors" || value == "everything" ||
      value == "system-headers")
    return false;
  static const llvm::IntrusiveRefCntPtr<clang::DiagnosticIDs> ids(new clang::DiagnosticIDs);
  llvm::SmallVector<clang::diag::kind, 16> members;
  // True when there is no such group.
  return ids->getDiagnosticsInGroup(clang::diag::Flavor::WarningOrError, value, members);
}

// The indices of flags the option table does not know, and of warning options that
// name no warning.
std::set<unsigned> UnknownFlags(const std::vector<std::string>& flags) {
  const llvm::opt::OptTable& table = clang::driver::getDriverOptTable();
  const std::vector<const char*> argv = Pointers(flags);
  unsigned missingIndex = 0;
  unsigned missingCount = 0;
  const llvm::opt::InputArgList arguments =
      table.ParseArgs(argv, missingIndex, missingCount, 0,
                      clang::driver::options::NoDriverOption | clang::driver::options::CLOption);
  std::set<unsigned> unknown;
  for (const llvm::opt::Arg* argument : arguments)
    if (argument->getOption().matches(clang::driver::options::OPT_UNKNOWN) ||
        (argument->getOption().matches(clang::driver::options::OPT_W_Joined) &&
         argument->getNumValues() == 1 && IsUnknownWarning(argument->getValue(0))))
      unknown.insert(argument->getIndex());
  return unknown;
}

// The spellings of known flags the driver refuses for the target.
std::set<std::string> UnsupportedForTarget(const std::vector<std::string>& flags,
                                           const std::string& language) {
  std::vector<std::string> command{"clang", "-fsyntax-only", "-x", language};
  command.insert(command.end(), flags.begin(), flags.end());
  command.push_back("vantor-flag-check.c");
  llvm::IntrusiveRefCntPtr<clang::DiagnosticIDs> ids(new clang::DiagnosticIDs);
  llvm::IntrusiveRefCntPtr<clang::DiagnosticOptions> options(new clang::DiagnosticOptions);
  RejectedOptions rejected;
  clang::DiagnosticsEngine diagnostics(ids, options, &rejected, false);
  clang::driver::Driver driver("clang", llvm::sys::getDefaultTargetTriple(), diagnostics);
  driver.setCheckInputsExist(false);
  const std::unique_ptr<clang::driver::Compilation> compilation(
      driver.BuildCompilation(Pointers(command)));
  return rejected.spellings;
}

}  // namespace

CheckedFlags CheckDriverFlags(const std::vector<std::string>& flags, const std::string& language) {
  const std::set<unsigned> unknown = UnknownFlags(flags);
  std::vector<std::string> known;
  for (unsigned i = 0; i < flags.size(); ++i)
    if (!unknown.count(i)) known.push_back(flags[i]);
  const std::set<std::string> unsupported = unknown.size() == flags.size()
                                                ? std::set<std::string>()
                                                : UnsupportedForTarget(known, language);
  // One pass in the order given, so that the dropped flags are named in that order.
  CheckedFlags checked;
  for (unsigned i = 0; i < flags.size(); ++i) {
    if (unknown.count(i)) {
      checked.dropped.push_back(flags[i]);
    } else if (i + 1 < flags.size() && !unknown.count(i + 1) &&
               unsupported.count(flags[i] + " " + flags[i + 1])) {
      // A flag that takes a separate value is named with it: "-mfoo value".
      checked.dropped.push_back(flags[i] + " " + flags[i + 1]);
      ++i;
    } else if (unsupported.count(flags[i])) {
      checked.dropped.push_back(flags[i]);
    } else {
      checked.kept.push_back(flags[i]);
    }
  }
  return checked;
}

}  // namespace VantorFrontend
