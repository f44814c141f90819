#pragma once

#include "core/brim_behaviour.h"
#include "host/math.h"
#include "host/object.h"

namespace host {
class Transform;
}

namespace shardkeep {

// The camera rig's own following: keeps its object at a fixed offset from the target, eased
// in with a time constant, and looking down at a fixed angle. It never turns with the target.
class CameraFollow : public BrimBehaviour {
 public:
  host::Ref<host::Transform> target;
  host::Vec3 offset{0, 12, -8};  // from the target to the camera, world units
  float pitch = 56;              // degrees down from the horizon
  float yaw = 0;                 // degrees about world up; 0 looks along world +z
  // Seconds for the camera to close most (63%) of the gap to where it should be; 0 snaps.
  float damping = 0.15f;

  // Puts the camera where it should be now, with no easing (level start, respawn).
  void SnapToTarget();

 protected:
  void OnAfterFrame() override;

 private:
  void Aim();

  bool placed_ = false;
};

}  // namespace shardkeep
