// FuzzChecks.hpp - shared helpers of the fuzz targets: touching borrowed data and failing loudly.
//
// Every argument a reader callback receives is read to its last byte, so that a dangling
// or unterminated string shows up under AddressSanitizer at the callback that received it
// rather than somewhere later. `FuzzCheck` turns a broken invariant into a crash that
// libFuzzer (and the replay programs) report with the failed condition.
#ifndef VANTOR_FUZZ_FUZZCHECKS_HPP
#define VANTOR_FUZZ_FUZZCHECKS_HPP

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

/// Running checksum of everything touched, kept so the reads cannot be optimised away.
inline volatile unsigned long touched = 0;

/// Reads every byte of a NUL-terminated string; null is allowed.
inline void TouchString(const char* text) {
  if (!text) return;
  unsigned long sum = 0;
  for (const char* at = text; *at; ++at) sum += static_cast<unsigned char>(*at);
  touched = touched + sum;
}

/// Reads every byte of a counted range.
inline void TouchBytes(const char* bytes, long length) {
  unsigned long sum = 0;
  for (long i = 0; i < length; ++i) sum += static_cast<unsigned char>(bytes[i]);
  touched = touched + sum;
}

[[noreturn]] inline void FuzzFailure(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fuzz invariant broken: %s\n", file, line, condition);
  std::abort();
}

}  // namespace fuzz

/// Aborts with the condition's text when it does not hold (kept in release builds).
#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::fuzz::FuzzFailure(#condition, __FILE__, __LINE__))

namespace fuzz {

/// Reads the name an element callback receives: the local name is never null, the prefix
/// and the namespace URI may be.
inline void TouchName(const char* localname, const char* prefix, const char* uri) {
  FUZZ_CHECK(localname != nullptr);
  TouchString(localname);
  TouchString(prefix);
  TouchString(uri);
}

/// Reads a run of text handed over as pointer and length; an empty run may come with null.
inline void TouchText(const char* characters, int length) {
  FUZZ_CHECK(length >= 0);
  FUZZ_CHECK(length == 0 || characters != nullptr);
  TouchBytes(characters, length);
}

}  // namespace fuzz

#endif
