#pragma once

#include <cstdint>

namespace host {

// Seedable random numbers that give the same sequence for a seed on every platform and compiler:
// the generator (xoshiro256**, seeded through splitmix64) and the mapping to ranges are ours, not
// the standard library's distributions, whose output differs between implementations.
// Not thread-safe; give each system its own instance.
class Random {
 public:
  // Seeded from the clock; two instances made in the same tick still differ.
  Random();
  explicit Random(uint64_t seed);

  void Seed(uint64_t seed);

  // Uniform in [min, maxExclusive); returns min when maxExclusive <= min.
  int Range(int min, int maxExclusive);
  // Uniform in [min, max], both ends included; returns min when max <= min. Bounds must be
  // finite.
  float Range(float min, float max);
  // Uniform in [0, 1], both ends included.
  float Value();

  // The next raw 64 bits of the sequence.
  uint64_t NextBits();

  // A generator of its own, seeded from this one's present state and `stream`, which this one
  // does not advance: a side draw (an install id, say) follows the seed without shifting every
  // later draw of the main sequence. Other streams give unrelated sequences.
  Random Fork(uint64_t stream) const;

  // The mapping Range(float, float) applies to NextBits(): all-zero bits give min, all-one bits
  // give max. Public so code that derives its own bits (e.g. by hashing a grid cell) gets the same
  // spread.
  static float MapToRange(uint64_t bits, float min, float max);

 private:
  uint64_t state_[4];
};

}  // namespace host
