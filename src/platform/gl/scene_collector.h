#pragma once

#include <vector>

#include "host/math.h"
#include "platform/gl/instance_batcher.h"
#include "platform/gl/line_ribbons.h"

namespace host {
class SceneObject;
class World;
}  // namespace host

namespace platform::gl {

// Where the eye is, for sorting and for turning quads and ribbons towards it.
struct Eye {
  host::Vec3 position{0};
  host::Vec3 right{1, 0, 0};
  host::Vec3 up{0, 1, 0};
};

// Thins `particles` to `most` (none when negative: all stay), spread evenly over the list.
void KeepEvenlyAtMost(std::vector<Instance>& particles, int most);

// Walks the loaded scenes' active objects once a frame and sorts what it finds into draw
// lists, at most `maxParticles` sparks (negative: no limit). The lists keep their storage
// between frames.
class SceneCollector {
 public:
  void Collect(const host::World& world, const Eye& eye, int maxParticles = -1);

  InstanceBatcher& Meshes() { return meshes_; }
  const std::vector<Instance>& Particles() const { return particles_; }
  const std::vector<RibbonVertex>& Ribbons() const { return ribbons_; }

 private:
  void Visit(const host::SceneObject& object, const host::Mat4& parentWorld);

  Eye eye_;
  InstanceBatcher meshes_;
  std::vector<Instance> particles_;
  std::vector<RibbonVertex> ribbons_;
};

}  // namespace platform::gl
