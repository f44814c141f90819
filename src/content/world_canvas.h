#pragma once

#include "host/math.h"
#include "host/scene.h"

namespace shardkeep::content {

// A child `name` of `root`, `height` above its feet, laid out in the world `size` pixels across:
// where a unit's bar and numbers hang.
host::SceneObject& WorldCanvas(host::SceneObject& root, const char* name, float height,
                               host::Vec2 size);

}  // namespace shardkeep::content
