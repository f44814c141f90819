#pragma once

#include "host/math.h"

namespace host {
class Camera;
class Transform;
class World;
}  // namespace host

namespace shardkeep {
class Cam;
class CamTarget;
class CameraFollow;
}  // namespace shardkeep

namespace shardkeep::content {

// How the game camera sits over the hero: behind and above, looking down at a fixed angle.
struct CameraRigLook {
  host::Vec3 offset{0, 12, -8};
  float pitch = 56;
  float yaw = 0;
  float damping = 0.15f;
  float fieldOfView = 45;
};

struct CameraRig {
  Cam* cam = nullptr;
  host::Camera* camera = nullptr;
  CameraFollow* follow = nullptr;
  CamTarget* target = nullptr;
};

// The home scene's camera rig:
//   "Cam": Cam, whose brimCamera is the camera below
//     "Camera": the main Camera and the CameraFollow that trails the target
//   "CamTarget" (a root of its own): CamTarget, the hero's ground point
// The target is a separate root so that moving it never drags the camera with it.
CameraRig BuildCameraRig(host::World& world, const CameraRigLook& look = {},
                         host::Transform* parent = nullptr);

}  // namespace shardkeep::content
