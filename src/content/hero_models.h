#pragma once

#include "content/hero_kind.h"
#include "host/scene.h"

namespace shardkeep::content {

// The parts of the hero's body that the builder wires up.
struct HeroModelParts {
  host::SceneObject* model;  // "Model", child of the hero's root
  host::SceneObject* sword;  // "Model/Body/ArmR/Sword": the blade's pivot, pointing forward
};

// Builds the hero's body from primitives as a child "Model" of `root`, in the colours and sword
// size of `settings`. Its joints are named as the hero animator controller's paths expect:
//   LegL, LegR, Body, Body/Head, Body/ArmL, Body/ArmR, Body/ArmR/Sword
// Each joint is an empty pivot, so posing one never scales what hangs below it.
HeroModelParts BuildHeroModel(host::SceneObject& root, const HeroSettings& settings);

}  // namespace shardkeep::content
