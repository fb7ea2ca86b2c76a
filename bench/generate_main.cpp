// bench/generate_main.cpp - command line of vantor_bench_generate.
//
// Writes one generated Tessel document to a file or to standard output: a realistic
// archive of a requested size, or one of the adversarial documents. See bench/README.md.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "bench/AdversarialGenerator.hpp"
#include "bench/ArchiveGenerator.hpp"
#include "bench/OutputSink.hpp"

namespace {

// The defaults named here are plain text, separate from the values the option structs start with,
// so a change to either must be made in both.
constexpr const char* kUsage =
    "usage: vantor_bench_generate [options]\n"
    "  -o, --output FILE     write to FILE (default: standard output)\n"
    "  --size-mb N           archive size in MB of 1,000,000 bytes (default 10)\n"
    "  --size-bytes N        archive size in bytes\n"
    "  --units N             stop after N units even if the size is not reached\n"
    "  --seed N              random seed (default 1)\n"
    "  --languages L         mixed, c or cpp (default mixed)\n"
    "  --functions N         size of the function name pool (default 2048)\n"
    "  --classes N           size of the struct/class name pool (default 256)\n"
    "  --globals N           size of the global name pool (default 64)\n"
    "  --no-positions        write no position marks\n"
    "  --pointer-code        add loads, stores, fields through pointers, heap,\n"
    "                        function pointers and globals shared between units\n"
    "  --mode M              archive (default), or an adversarial document:\n"
    "                        chain, chain-rev, ring, cycles, samename, wideargs\n"
    "  --count N             adversarial size: chain/ring length, clique size,\n"
    "                        number of scopes, arguments per call (default 1000)\n"
    "  --extent N            cycles: cliques; samename: nesting depth;\n"
    "                        wideargs: calls (default 16)\n";

// Accepts only a complete decimal number and leaves `value` untouched on failure. `12x` fails
// because parsing stops at the x. The empty string needs its own test, since strtoull would return
// 0 with nothing left over. A leading minus is refused because strtoull would wrap `-1` to the
// largest value.
bool ParseNumber(const char* text, std::uint64_t& value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  // strtoull reports overflow through errno and does not reset it on success, so an old error
  // would otherwise reject a good number.
  errno = 0;
  unsigned long long parsed = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || text[0] == '-') return false;
  value = parsed;
  return true;
}

// Returns the exit status so that main can report and leave in one statement; bad arguments and
// I/O errors both end with 2.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vantor_bench_generate: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vantor::bench;
  // Both option sets are filled whatever the mode, and the choice is made after the loop, so
  // `--count` may come before or after `--mode`. When an option is repeated, the last one wins.
  ArchiveOptions archive;
  AdversarialOptions adversarial;
  bool isArchive = true;
  const char* output = nullptr;

  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Null when the option is the last argument. Each branch that uses the value has to handle
    // that and advance `i` past it.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    std::uint64_t number = 0;
    // Stores the number and skips its argument only on success; ParseNumber() turns a missing
    // value into a plain failure.
    auto needNumber = [&](std::uint64_t& target) {
      if (!ParseNumber(value, number)) return false;
      target = number;
      ++i;
      return true;
    };
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "-o" || arg == "--output") {
      if (value == nullptr) return Fail("missing file name after " + std::string(arg));
      output = value;
      ++i;
    } else if (arg == "--size-mb") {
      if (!needNumber(archive.targetBytes)) return Fail("--size-mb needs a number");
      archive.targetBytes *= 1000000;
    } else if (arg == "--size-bytes") {
      if (!needNumber(archive.targetBytes)) return Fail("--size-bytes needs a number");
    } else if (arg == "--units") {
      if (!needNumber(archive.maxUnits)) return Fail("--units needs a number");
    } else if (arg == "--seed") {
      if (!needNumber(archive.seed)) return Fail("--seed needs a number");
    } else if (arg == "--functions" || arg == "--classes" || arg == "--globals") {
      // Parsed into 64 bits and range-checked first, so the later cast to the 32-bit field cannot
      // lose anything.
      std::uint64_t pool = 0;
      if (!needNumber(pool) || pool == 0 || pool > 1000000) {
        return Fail(std::string(arg) + " needs a number from 1 to 1000000");
      }
      std::uint32_t& target = arg == "--functions" ? archive.functionNames
                              : arg == "--classes" ? archive.classNames
                                                   : archive.globalNames;
      target = static_cast<std::uint32_t>(pool);
    } else if (arg == "--languages") {
      // A missing value becomes an empty string, which matches no language and ends in the error
      // below.
      std::string_view l = value != nullptr ? value : "";
      if (l == "mixed") {
        archive.languages = ArchiveOptions::Languages::Mixed;
      } else if (l == "c") {
        archive.languages = ArchiveOptions::Languages::C;
      } else if (l == "cpp") {
        archive.languages = ArchiveOptions::Languages::Cpp;
      } else {
        return Fail("--languages takes mixed, c or cpp");
      }
      ++i;
    } else if (arg == "--pointer-code") {
      archive.pointerCode = true;
    } else if (arg == "--no-positions") {
      // Set in both structs because the mode may not be known yet.
      archive.positions = false;
      adversarial.positions = false;
    } else if (arg == "--mode") {
      // `archive` is tested first; any other word is left to ParseAdversarialMode(), which
      // receives the mode field to fill.
      std::string_view m = value != nullptr ? value : "";
      if (m == "archive") {
        isArchive = true;
      } else if (ParseAdversarialMode(m, adversarial.mode)) {
        isArchive = false;
      } else {
        return Fail("unknown mode '" + std::string(m) + "'");
      }
      ++i;
    } else if (arg == "--count") {
      if (!needNumber(adversarial.count)) return Fail("--count needs a number");
    } else if (arg == "--extent") {
      if (!needNumber(adversarial.extent)) return Fail("--extent needs a number");
    } else {
      std::fputs(kUsage, stderr);
      return Fail("unknown argument '" + std::string(arg) + "'");
    }
  }

  // The file is opened only after all arguments were accepted, so a mistyped option cannot
  // truncate an existing file. Binary mode keeps newlines as single bytes on Windows.
  std::FILE* stream = stdout;
  if (output != nullptr) {
    stream = std::fopen(output, "wb");
    if (stream == nullptr) {
      return Fail(std::string(output) + ": " + std::strerror(errno));
    }
  }

  bool ok;
  {
    // The inner scope destroys the sink, whose destructor may still write buffered bytes, before
    // the stream is flushed and closed below.
    OutputSink sink(stream);
    if (isArchive) {
      ok = ArchiveGenerator(archive, sink).Generate();
    } else {
      ok = AdversarialGenerator(adversarial, sink).Generate();
    }
  }
  // Bytes can still sit in the stdio buffer after the sink is gone, so a full disk may show up
  // only here or in fclose. Standard output is flushed but not closed.
  if (std::fflush(stream) != 0) ok = false;
  if (output != nullptr && std::fclose(stream) != 0) ok = false;
  if (!ok) {
    return Fail(std::string(output != nullptr ? output : "standard output") + ": write failed");
  }
  return 0;
}
