#pragma once

#include "content/hero_kind.h"
#include "host/template.h"

namespace shardkeep::content {

// The hero as the map places it:
//   root "Hero" (layer "Player"): RigidBody (rotation frozen), CapsuleCollider, Character,
//     TowerPlacer, Animator, CharacterAnimator, CharacterAnimationEvent, CharacterFx
//     Model: the body from primitives; Model/Body/ArmR/Sword carries the blade, a trigger
//       BoxCollider (off until a clip event turns it on) and the SwordRelay
//     PlacerAnchor: where a carried tower hangs
//     JumpFx, LandFx, DashStartFx, DashEndFx, SlashFx, SpinFx: particle effects
//     Health: world-space bar (Slider) with the number (Text), kept facing the camera
//     Guide: the LineStrip of the landing guide
//     Marker: the flat disc the landing guide puts on the ground under the hero
host::TemplateRef HeroTemplate(const HeroAssets& hero);

int HeroLayer(host::World& world);

}  // namespace shardkeep::content
