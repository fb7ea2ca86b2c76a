// bench/Random.hpp - a small, fully specified pseudo-random generator.
//
// The benchmark generators must produce the same bytes for the same parameters on every
// machine and every standard library, so they never use <random>'s distributions (whose
// results are implementation-defined). This header holds SplitMix64 and the few derived
// draws the generators need. Header-only; no state beyond the 64-bit counter.
#ifndef VANTOR_BENCH_RANDOM_HPP
#define VANTOR_BENCH_RANDOM_HPP

#include <cstdint>

namespace vantor::bench {

/// Mixes two 64-bit values into one well-spread value; used to derive independent streams
/// (per unit, per function name) from the user's seed.
constexpr std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
  std::uint64_t z = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

/// SplitMix64: one 64-bit word of state, period 2^64, identical output everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  /// A value in [0, bound); bound 0 yields 0. The slight modulo bias is irrelevant here.
  std::uint32_t Below(std::uint32_t bound) {
    return bound == 0 ? 0 : static_cast<std::uint32_t>(Next() % bound);
  }

  /// A value in [low, high], both inclusive.
  std::uint32_t Between(std::uint32_t low, std::uint32_t high) {
    return low + Below(high - low + 1);
  }

  /// True with probability percent / 100.
  bool Chance(std::uint32_t percent) { return Below(100) < percent; }

 private:
  std::uint64_t state_;
};

}  // namespace vantor::bench

#endif  // VANTOR_BENCH_RANDOM_HPP
