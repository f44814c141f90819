#pragma once

#include <vector>

#include "host/math.h"

namespace host {
class Transform;
}

namespace shardkeep {
class Character;
}

namespace app {

// Where one swing of the hero's sword can land: the sword's hit box (the box collider beside its
// relay) at moments of the swing's hit window, which are the clip events that switch that
// collider on and off in the state the attack trigger plays. Kept in the hero's own frame and
// flattened onto its ground, so a body of the hero's height and ground is hit where its outline
// meets one of the flattened boxes.
class SwordReach {
 public:
  SwordReach() = default;
  // Empty when the hero lacks the sword, its box, its animator or a swing that switches it.
  static SwordReach Of(const shardkeep::Character& hero);

  bool Empty() const { return outlines_.empty(); }
  // Whether a swing started now would reach a body whose upright axis stands at `point` (world)
  // with `radius` around it, the hero standing where `hero` is and facing its way.
  bool Reaches(const host::Transform& hero, const host::Vec3& point, float radius) const;
  // How far from the hero's axis the blade ever gets; 0 when empty.
  float Farthest() const { return farthest_; }

 private:
  // Each a convex outline on the ground plane (x, z of the hero's frame), counter-clockwise.
  std::vector<std::vector<host::Vec2>> outlines_;
  float farthest_ = 0;
};

// Half the narrower ground-plane width of the first collider on the object: the radius of an
// upright capsule. 0 without a collider.
float BodyRadius(const host::Transform& body);

}  // namespace app
