/*
 * Makes two separate object trees, the followed target and the camera under its holder, links the
 * follower to the target and the holder to the camera, and hands back plain pointers to the
 * pieces. One batch spans the build, so the links exist before any creation step.
 */
#include "content/camera_builder.h"

#include "hero/cam.h"
#include "hero/cam_target.h"
#include "hero/camera_follow.h"
#include "host/render.h"
#include "host/world.h"

namespace shardkeep::content {

CameraRig BuildCameraRig(host::World& world, const CameraRigLook& look, host::Transform* parent) {
  CameraRig rig;
  // The registry fills CAM at the first creation step; the camera must already be set then.
  host::World::Batch batch(world);

  host::SceneObject& target = world.CreateObject("CamTarget", parent);
  rig.target = &target.Add<CamTarget>();

  host::SceneObject& root = world.CreateObject("Cam", parent);
  rig.cam = &root.Add<Cam>();
  host::SceneObject& view = root.CreateChild("Camera");
  rig.camera = &view.Add<host::Camera>();
  rig.camera->isMain = true;
  rig.camera->fieldOfView = look.fieldOfView;
  rig.follow = &view.Add<CameraFollow>();
  // The target is made first because this reference needs its transform.
  rig.follow->target = host::Ref<host::Transform>(target.GetTransform());
  rig.follow->offset = look.offset;
  rig.follow->pitch = look.pitch;
  rig.follow->yaw = look.yaw;
  rig.follow->damping = look.damping;
  rig.cam->brimCamera = host::Ref<host::Camera>(*rig.camera);
  return rig;
}

}  // namespace shardkeep::content
