#pragma once

#include "core/brim_behaviour.h"
#include "host/object.h"
#include "host/render.h"

namespace shardkeep {

// Holds the camera that renders the game; the registry's CAM. Everything that needs the view
// (billboards, screen rays) reads it through CAM()->brimCamera.
class Cam : public BrimBehaviour {
 public:
  Cam() { JoinRegistry(*this); }

  host::Ref<host::Camera> brimCamera;
};

}  // namespace shardkeep
