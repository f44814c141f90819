#pragma once

#include "content/enemy_kind.h"
#include "host/template.h"

namespace shardkeep::content {

// The template of one enemy kind, as the object pool copies it:
//   root (layer "Enemy"): Enemy, EnemyBrain, EnemyFx, NavAgent, CapsuleCollider
//     Model: Animator, EnemyAnimation, and the jointed body (see enemy_models.h)
//     HitFx, SpawnFx: particle effects played by EnemyFx
//     HealthBar: world-space Slider
// plus templates of its damage number and death burst, shared by every copy. The pool
// deactivates each copy as soon as it is made, so nothing in it starts playing on its own.
host::TemplateRef EnemyTemplate(const EnemyKind& kind);

// The collision layer of enemies' root colliders.
int EnemyLayer(host::World& world);

}  // namespace shardkeep::content
