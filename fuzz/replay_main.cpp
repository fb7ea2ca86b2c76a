// replay_main.cpp - run a fuzz target over saved inputs without a fuzzing engine.
//
// Linked in place of libFuzzer's own main into the `replay_*` programs, so every saved
// corpus entry and every crashing input kept under fuzz/regressions runs as an ordinary
// regression test. Each argument is a file or a folder; a folder contributes its regular
// files (not its subfolders, not hidden files) in name order. A missing argument is an error, so a
// renamed corpus folder cannot silently turn a test into a no-op.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool Replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "replay: cannot read " << file.string() << "\n";
    return false;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Hand the target a buffer of exactly the input's size, as libFuzzer does, so an
  // overread past the end is caught by the sanitizers.
  std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
  LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path argument(argv[i]);
    std::error_code error;
    if (std::filesystem::is_directory(argument, error)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(argument))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
          files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& file : files) {
        if (!Replay(file)) return 1;
        ++replayed;
      }
    } else if (std::filesystem::is_regular_file(argument, error)) {
      if (!Replay(argument)) return 1;
      ++replayed;
    } else {
      std::cerr << "replay: no such file or folder: " << argument.string() << "\n";
      return 1;
    }
  }
  std::cout << "replayed " << replayed << " inputs\n";
  return 0;
}
