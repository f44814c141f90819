#pragma once

#include <vector>

#include "content/tower_kind.h"
#include "host/template.h"

namespace shardkeep::content {

// The template of one tower kind, named after its key, as the placer copies it:
//   root (layer "Tower"): Tower, TowerBrain, FireProjectile, TowerFx, BoxCollider (off until
//   the tower is placed, so a carried copy pushes nothing)
//     Model: Animator, TowerAnimations and the body (see tower_models.h); Model/Turret carries
//       the LookAtTarget (vertical axis only); the fire point with its muzzle flash sits in the
//       barrel
//     RangeRing, InnerRangeRing: world-space rings, 200 x sqrt(range) and 900 x sqrt(innerRange)
//     HealthBar: world-space bar with TowerUI and its animator; HealthBar/Bar is the slider and
//       HealthBar/Bar/Fill the image that shows its value
// plus the templates of its projectile and death burst, shared by every copy.
host::TemplateRef TowerTemplate(const TowerKind& kind);
// One template per kind, in the kinds' order.
std::vector<host::TemplateRef> TowerTemplates(const std::vector<TowerKind>& kinds);

// The collision layer of towers' root colliders.
int TowerLayer(host::World& world);

// Ring sizes in pixels of the world-space rectangle, from the squared ranges.
float OuterRingSize(float range);
float InnerRingSize(float innerRange);

}  // namespace shardkeep::content
