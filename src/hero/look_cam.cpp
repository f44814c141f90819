#include "hero/look_cam.h"

#include "hero/cam.h"
#include "host/math.h"

namespace shardkeep {

void LookCam::OnAfterFrame() {
  Cam* cam = CAM();
  if (!cam) return;
  host::Camera* camera = cam->brimCamera.Get();
  if (!camera) return;
  // Facing the camera means looking back along its view, not at its position: flat elements
  // then stay parallel to the screen wherever they are in the view.
  const host::Vec3 facing = -camera->GetTransform().Forward();
  GetTransform().SetRotation(host::LookRotation(facing, host::kVecUp));
}

}  // namespace shardkeep
