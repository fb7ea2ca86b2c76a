// vantor.cpp - entry point of the vantor pointer-analysis program.
//
// The tools layer's executable: everything it does lives in
// VantorDriver::RunCommandLine, which main() runs on standard output (through
// a DescriptorOutput, so that output that never arrived is reported) and
// standard error; the exit status is RunCommandLine's, or 1 when standard
// output failed.
#include <unistd.h>

#include <cstring>
#include <iostream>

#include "tools/StandardOutput.hpp"
#include "tools/VantorDriver.hpp"

int main(int argc, char* argv[]) {
  VantorDriver::ReserveStandardDescriptors();
  VantorDriver::DescriptorOutput out(STDOUT_FILENO);
  int status =
      VantorDriver::RunCommandLine(argc, argv, out.stream(), std::cerr, isatty(STDERR_FILENO) == 1);
  if (const int error = out.Finish()) {
    std::cerr << "vantor: write error: " << std::strerror(error) << std::endl;
    status = VantorDriver::kExitOutputFailure;
  }
  return status;
}
