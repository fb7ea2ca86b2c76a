// DriverFlags.cpp - finding the flags clang's driver rejects, with its own tables.
//
// Unknown flags are found with the driver's option table, as the driver
// parses a command line. Flags the table knows but the target refuses are
// only found by building the compilation: a driver is run on the flags (no
// file is read, no job is started) and the flags named by its "unsupported
// option for target" errors are dropped too.
#include "frontend/DriverFlags.hpp"

#include <memory>
#include <set>

#include <clang/Basic/Diagnostic.h>
#include <clang/Basic/DiagnosticDriver.h>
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

// The indices of flags the option table does not know.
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
    if (argument->getOption().matches(clang::driver::options::OPT_UNKNOWN))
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
