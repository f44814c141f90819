#pragma once

#include "content/enemy_kind.h"
#include "host/scene.h"

namespace shardkeep::content {

// Builds the kind's body from primitives as a child "Model" of `root` and returns it. Every
// body has the same jointed parts, which the enemy animator controllers pose by path:
//   Body, Body/Head, Body/ArmL, Body/ArmR, LegL, LegR
// Each joint is an empty pivot, so turning it swings the pieces below it about the joint.
host::SceneObject& BuildEnemyModel(host::SceneObject& root, const EnemyLook& look);

}  // namespace shardkeep::content
