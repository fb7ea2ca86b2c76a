// vantor.cpp - entry point of the vantor pointer-analysis program.
//
// The tools layer's executable: everything it does lives in
// VantorDriver::RunCommandLine, which main() runs on the process's own
// streams and whose result is the exit status.
#include <iostream>

#include "tools/VantorDriver.hpp"

int main(int argc, char* argv[]) {
  return VantorDriver::RunCommandLine(argc, argv, std::cout, std::cerr);
}
