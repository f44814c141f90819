#pragma once

#include <cstdint>
#include <vector>

#include "host/math.h"
#include "platform/gl/instanced_mesh.h"

namespace platform::gl {

// What one playing effect looks like this frame, from the effect's own numbers.
struct EffectState {
  host::Mat4 world{1.0f};  // the effect object's transform
  host::Color color;
  float duration = 1;
  float elapsed = 0;
  bool looping = false;
  std::uint64_t seed = 0;  // the same seed gives the same particles every frame
};

// Appends camera-facing quads (model matrices for the x/y "quad" mesh) for one effect: a burst
// that flies apart and fades over its duration, or, looping, sparks circling and rising. The
// layout depends only on the seed and the time, so a burst looks the same each frame it shows.
void AppendParticles(const EffectState& effect, const host::Vec3& cameraRight,
                     const host::Vec3& cameraUp, std::vector<Instance>& out);

std::uint64_t ParticleSeed(std::uint64_t objectId, int playCount);

}  // namespace platform::gl
