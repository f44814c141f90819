#pragma once

#include "content/tower_kind.h"
#include "host/scene.h"

namespace shardkeep::content {

// The joints of a tower model that the builder wires up.
struct TowerModelParts {
  host::SceneObject* model;      // "Model", child of the tower's root
  host::SceneObject* turret;     // "Model/Turret": the pivot that faces the target
  host::SceneObject* firePoint;  // where shots leave, inside the barrel
};

// Builds the kind's body from primitives as a child "Model" of `root`. Every body has the
// joints Turret and Turret/Barrel, which the tower animator controllers pose by path; Barrel
// rests at the turret's origin so a clip's positions are recoil offsets.
TowerModelParts BuildTowerModel(host::SceneObject& root, const TowerLook& look);

}  // namespace shardkeep::content
