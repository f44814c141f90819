#include "hero/camera_follow.h"

#include <cmath>

#include "host/world.h"

namespace shardkeep {

void CameraFollow::SnapToTarget() {
  host::Transform* followed = target.Get();
  if (!followed) return;
  GetTransform().SetPosition(followed->Position() + offset);
  Aim();
  placed_ = true;
}

void CameraFollow::OnAfterFrame() {
  host::Transform* followed = target.Get();
  if (!followed) return;
  // The first sight of the target jumps there: easing in from wherever the rig was built
  // would sweep across the whole map.
  if (!placed_ || damping <= 0) {
    SnapToTarget();
    return;
  }
  const float delta = GetWorld().GetTime().Delta();
  const host::Vec3 wanted = followed->Position() + offset;
  // Frame-rate independent: the same share of the gap closes per second at any frame length.
  const float share = 1.0f - std::exp(-delta / damping);
  const host::Vec3 at = GetTransform().Position();
  GetTransform().SetPosition(at + (wanted - at) * share);
  Aim();
}

void CameraFollow::Aim() {
  GetTransform().SetRotation(host::EulerDegrees(pitch, yaw, 0));
}

}  // namespace shardkeep
