#pragma once

#include "host/scene.h"

namespace shardkeep {

struct BrimTransformExtensions {
  // Local position zero, local rotation identity, local scale one.
  static host::Transform& ResetLocalTransform(host::Transform& that);
  // World position zero, world rotation identity, local scale one (so under a scaled parent the
  // world scale is the parent's).
  static host::Transform& ResetWorldTransform(host::Transform& that);
};

}  // namespace shardkeep
