// InputSource.hpp - one input of the program, ready to be walked twice.
//
// An InputSource stands for one input as the command line named it. A
// regular file (and a device that can be opened again) is read by name on
// each walk, as libxml2 reads any file, compressed ones included. Standard
// input ("-") and every other input that yields its bytes only once (a pipe,
// a terminal, a socket, a process substitution) is copied once, when the
// source is prepared, into a StreamCopy, and each walk reads that copy.
// Preparing checks that the input can be read at all, so that a run over
// several inputs names a missing one before anything is analysed. A source
// also takes a copy made elsewhere: the markup of converted C and C++ files.
// Each walk gets a fresh controller; with a progress meter it counts the
// bytes the parser reads. Tools layer; owns its copy, borrows the meter.
#ifndef VANTOR_TOOLS_INPUTSOURCE_HPP
#define VANTOR_TOOLS_INPUTSOURCE_HPP

#include <cstdint>
#include <memory>
#include <string>

#include "reader/VarselController.hpp"
#include "tools/StreamCopy.hpp"

namespace VantorDriver {

class ProgressMeter;

class InputSource {
 public:
  /// Prepares the input `name` ("-" for standard input); a stream is copied
  /// now, its bytes counted on `meter` when given. Throws a std::string
  /// reason when the input cannot be read: "File does not exist" for a name
  /// that leads nowhere, "Is a directory", or the system's reason.
  explicit InputSource(const std::string& name, ProgressMeter* meter = nullptr);

  /// An input whose document is already complete in `copy` (the markup of
  /// converted source files); `name` names it in messages.
  InputSource(const std::string& name, std::unique_ptr<StreamCopy> copy);

  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

  const std::string& Name() const { return name; }

  /// The bytes one walk reads, or 0 when that is not known beforehand (a
  /// compressed input, a device).
  std::uint64_t ExpectedBytes() const { return expected; }

  /// A new controller that reads the input from its start, counting the
  /// bytes the parser reads on `meter` when given. Throws what the
  /// VarselController constructors throw.
  std::unique_ptr<VarselController> Open(ProgressMeter* meter = nullptr) const;

 private:
  std::string name;
  std::string path;                  ///< what libxml2 opens; empty for a copy
  std::unique_ptr<StreamCopy> copy;  ///< the copy of a stream
  std::uint64_t expected = 0;
};

}  // namespace VantorDriver

#endif  // VANTOR_TOOLS_INPUTSOURCE_HPP
