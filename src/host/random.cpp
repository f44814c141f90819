#include "host/random.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace host {
namespace {

uint64_t SplitMix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t RotateLeft(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t ClockSeed() {
  // The counter keeps instances made within one clock tick apart.
  static std::atomic<uint64_t> counter{0};
  const auto now = std::chrono::high_resolution_clock::now().time_since_epoch();
  uint64_t mix = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now)
                                           .count());
  mix ^= counter.fetch_add(1, std::memory_order_relaxed) * 0xD1B54A32D192ED03ull;
  return SplitMix64(mix);
}

}  // namespace

Random::Random() { Seed(ClockSeed()); }

Random::Random(uint64_t seed) { Seed(seed); }

void Random::Seed(uint64_t seed) {
  // splitmix64 spreads any seed, zero included, over the whole state; an all-zero state cannot
  // come out of it.
  for (uint64_t& word : state_) word = SplitMix64(seed);
}

uint64_t Random::NextBits() {
  const uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
  const uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = RotateLeft(state_[3], 45);
  return result;
}

Random Random::Fork(uint64_t stream) const {
  uint64_t mix = stream;
  uint64_t seed = SplitMix64(mix);
  for (uint64_t word : state_) {
    mix = seed ^ word;
    seed = SplitMix64(mix);
  }
  return Random(seed);
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const uint64_t span =
      static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - static_cast<int64_t>(min));
  // Reject the low values that would make some results one draw likelier than others.
  const uint64_t threshold = (0 - span) % span;
  uint64_t bits;
  do {
    bits = NextBits();
  } while (bits < threshold);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(bits % span));
}

float Random::Range(float min, float max) { return MapToRange(NextBits(), min, max); }

float Random::Value() { return MapToRange(NextBits(), 0.f, 1.f); }

float Random::MapToRange(uint64_t bits, float min, float max) {
  if (!(max > min)) return min;
  // 53 bits fill a double's mantissa; dividing by 2^53 - 1 makes 1 reachable.
  constexpr double kTop = static_cast<double>((uint64_t{1} << 53) - 1);
  const double t = static_cast<double>(bits >> 11) / kTop;
  // This form lands exactly on min at t = 0 and on max at t = 1.
  const double mixed = (1.0 - t) * static_cast<double>(min) + t * static_cast<double>(max);
  return std::clamp(static_cast<float>(mixed), min, max);
}

}  // namespace host
