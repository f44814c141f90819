/*
 * Works out each particle of an effect afresh from the seed and the elapsed time, with nothing
 * kept between frames. AppendParticles gives each particle its own Dice, derived from the effect's
 * seed and the particle's index, and pushes one quad for it. The order of the Next calls is part
 * of the layout: adding or moving one changes the later values of that particle.
 */
#include "platform/gl/particle_burst.h"

#include <algorithm>
#include <cmath>

namespace platform::gl {

namespace {

constexpr int kBurstCount = 18;
constexpr int kLoopCount = 14;
constexpr float kTwoPi = 6.28318530718f;

// The SplitMix64 step: inputs that lie close together give widely different results, so seeds a
// fixed step apart serve as separate streams.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// A small stream of numbers in 0..1 for one particle.
struct Dice {
  std::uint64_t state;
  float Next() {
    state = Mix(state);
    // Keeps the top 24 bits, which a float holds exactly, so the result can be 0 but never rounds
    // up to 1.
    return static_cast<float>(state >> 40) / static_cast<float>(1ull << 24);
  }
};

float Fraction(float x) { return x - std::floor(x); }

host::Vec3 Axis(const host::Vec4& column, const host::Vec3& fallback) {
  const host::Vec3 axis(column);
  const float length = glm::length(axis);
  // An axis scaled to nothing has no direction, and dividing by its length would fail.
  return length > 1e-5f ? axis / length : fallback;
}

void Push(std::vector<Instance>& out, const host::Vec3& at, float size, const host::Vec3& right,
          const host::Vec3& up, const host::Color& color, float fade) {
  Instance quad;
  quad.model[0] = host::Vec4(right * size, 0);
  quad.model[1] = host::Vec4(up * size, 0);
  quad.model[2] = host::Vec4(glm::cross(right, up) * size, 0);
  quad.model[3] = host::Vec4(at, 1);
  quad.color = {color.r, color.g, color.b, std::clamp(color.a * fade, 0.0f, 1.0f)};
  out.push_back(quad);
}

}  // namespace

std::uint64_t ParticleSeed(std::uint64_t objectId, int playCount) {
  return Mix(objectId * 0x100000001b3ull ^ static_cast<std::uint64_t>(playCount));
}

void AppendParticles(const EffectState& effect, const host::Vec3& cameraRight,
                     const host::Vec3& cameraUp, std::vector<Instance>& out) {
  const host::Vec3 origin(effect.world[3]);
  // The largest of the three axis lengths sets the size, held to 0.25..4 so that extreme
  // transforms keep particles within bounds.
  const float scale =
      std::clamp(std::max({glm::length(host::Vec3(effect.world[0])),
                           glm::length(host::Vec3(effect.world[1])),
                           glm::length(host::Vec3(effect.world[2]))}),
                 0.25f, 4.0f);
  const float duration = std::max(effect.duration, 0.01f);

  if (!effect.looping) {
    // Past its duration a burst stays at t = 1, where the fade is 0: its quads are still appended,
    // but with zero alpha.
    const float t = std::clamp(effect.elapsed / duration, 0.0f, 1.0f);
    // Halfway through, at t = 0.5, the particle has covered 1 - 0.25 = 0.75 of its reach.
    const float travel = 1 - (1 - t) * (1 - t);  // quick out, slowing down
    for (int i = 0; i < kBurstCount; ++i) {
      Dice dice{effect.seed + static_cast<std::uint64_t>(i) * 7919};
      const float yaw = dice.Next() * kTwoPi;
      const float rise = 0.2f + 0.8f * dice.Next();
      // Completes a unit vector: a rise of 0.6 leaves 0.8 for the flat part. As rise is at least
      // 0.2, each particle starts out upwards.
      const float flat = std::sqrt(1 - rise * rise);
      const host::Vec3 direction(std::cos(yaw) * flat, rise, std::sin(yaw) * flat);
      const float reach = (0.8f + 1.2f * dice.Next()) * scale;
      const host::Vec3 at = origin + direction * (reach * travel) -
                            host::Vec3(0, 0.9f * scale * t * t, 0);
      const float size = (0.12f + 0.1f * dice.Next()) * scale * (1 - 0.6f * t);
      Push(out, at, size, cameraRight, cameraUp, effect.color, 1 - t);
    }
    return;
  }

  const float cycles = effect.elapsed / duration;
  const host::Vec3 side = Axis(effect.world[0], {1, 0, 0});
  const host::Vec3 up = Axis(effect.world[1], {0, 1, 0});
  const host::Vec3 ahead = Axis(effect.world[2], {0, 0, 1});
  for (int i = 0; i < kLoopCount; ++i) {
    Dice dice{effect.seed + static_cast<std::uint64_t>(i) * 104729};
    const float start = dice.Next() * kTwoPi;
    const float radius = (0.5f + 0.6f * dice.Next()) * scale;
    // One climb takes two durations, since cycles are halved; the random offset spreads the sparks
    // over the height.
    const float life = Fraction(cycles * 0.5f + dice.Next());
    const float angle = start + kTwoPi * cycles * (0.6f + 0.4f * dice.Next());
    const host::Vec3 at = origin + side * (std::cos(angle) * radius) +
                          ahead * (std::sin(angle) * radius) + up * (life * 1.6f * scale);
    // The fade is 0 at both ends of the climb, which hides the jump from the top back to the
    // bottom.
    const float fade = std::sin(3.14159265f * life);
    Push(out, at, 0.14f * scale, cameraRight, cameraUp, effect.color, fade);
  }
}

}  // namespace platform::gl
