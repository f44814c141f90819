#pragma once

#include <vector>

#include "platform/gl/instanced_mesh.h"
#include "platform/gl/primitive_meshes.h"

namespace platform::gl {

// How a see-through surface blends: GL blend factors, depth writes, premultiplied colour.
struct BlendStyle {
  unsigned source = 0;
  unsigned destination = 0;
  bool depthWrite = false;
  bool premultiply = false;
  friend bool operator==(const BlendStyle&, const BlendStyle&) = default;
};

// A run of instances of one mesh drawn with one call.
struct Batch {
  MeshKind mesh = MeshKind::Box;
  BlendStyle blend;
  int first = 0;
  int count = 0;
};

// Sorts a frame's renderers into as few instanced draws as possible: opaque ones grouped by
// mesh then colour and drawn near to far (the nearest mesh first, in it the nearest colour
// first, in each draw the nearest copy first) so hidden surfaces fail the depth test before
// they are shaded; see-through ones back to front with neighbours of the same mesh and blend
// merged. Every instance lands in one array, uploaded once.
class InstanceBatcher {
 public:
  void Clear();
  // `distance` is from the camera: nearer opaque ones draw first, farther see-through ones.
  void AddOpaque(MeshKind mesh, const Instance& instance, float distance);
  void AddTransparent(MeshKind mesh, const BlendStyle& blend, const Instance& instance,
                      float distance);
  // Sorts what was added; then appends `extra` (particles) as one last range, returned.
  Batch Build(MeshKind extraMesh, const std::vector<Instance>& extra);

  const std::vector<Instance>& Instances() const { return instances_; }
  const std::vector<Batch>& Opaque() const { return opaque_; }
  // Opaque instances by mesh only: colour means nothing to the shadow pass.
  const std::vector<Batch>& Shadow() const { return shadow_; }
  const std::vector<Batch>& Transparent() const { return transparent_; }

 private:
  struct Pending {
    MeshKind mesh;
    BlendStyle blend;
    Instance instance;
    float distance;
  };
  // A run of opaque pending entries of one mesh and colour, and the nearest distances in it and
  // in its mesh.
  struct Run {
    int first;
    int count;
    float nearest;
    float meshNearest;
  };
  std::vector<Pending> opaquePending_, transparentPending_;
  std::vector<Run> runs_;
  std::vector<Instance> instances_;
  std::vector<Batch> opaque_, shadow_, transparent_;
};

}  // namespace platform::gl
