#include "towers/mortar_projectile.h"

#include <algorithm>
#include <string>

#include "core/damagable.h"
#include "core/game.h"
#include "core/map.h"
#include "enemies/enemy.h"
#include "host/log.h"
#include "host/world.h"
#include "towers/tower.h"

namespace shardkeep {

void MortarProjectile::OnCreated() {
  // Only the registry's step: a shell has no lifetime, it lands or its target goes.
  BrimBehaviour::OnCreated();
}

void MortarProjectile::Init(Damagable& shooter, host::Collider* fromColl, Damagable* aimed,
                            int damage) {
  Projectile::Init(shooter, fromColl, aimed, damage);
  // Without a target the shell is dropped on its next frame; there is nowhere to aim.
  if (!aimed) return;

  const host::Vec3 landing = aimed->GetTransform().Position();
  to = landing + host::Vec3(0, curve.Evaluate(1) * multiplier, 0);
  fromV = shooter.GetTransform().Position();
  const float d2 = host::SquaredDistance(fromV, to);
  if (speed > 0) {
    totalTime = d2 / speed;
  } else {
    host::Log::Error("mortar shell '" + Owner().Name() + "' has speed " +
                     std::to_string(speed) + ": it lands at once");
    totalTime = 0;
  }
  t = 0;

  // Short shots fly flatter arcs; at full range or beyond the arc keeps its full height.
  const auto* tower = dynamic_cast<const Tower*>(&shooter);
  const float range = tower && tower->settings ? tower->settings->range : 0;
  if (range > 0) {
    multiplier *= std::clamp(d2 / range, 0.0f, 1.0f);
  } else {
    host::Log::Error("mortar shell '" + Owner().Name() + "' was fired by '" +
                     shooter.Owner().Name() + "', which has no tower range: full arc");
  }
}

void MortarProjectile::Move() {
  t += FrameDelta();
  const float u = totalTime > 0 ? t / totalTime : 1.0f;
  const float h = curve.Evaluate(u);
  const float k = std::clamp(u, 0.0f, 1.0f);
  host::Transform& self = GetTransform();
  self.SetPosition(fromV + (to - fromV) * k + host::Vec3(0, h * multiplier, 0));
  if (host::SquaredDistance(self.Position(), to) <= destructionDistance) Hit();
}

void MortarProjectile::Hit() {
  if (Game* game = GAME()) {
    if (Map* map = game->map.Get()) {
      const int damage = damages;
      map->ForEachEnemyInZone(GetTransform().Position(), explosionRadius,
                              [damage](Enemy& enemy) { enemy.TakeDamages(damage); });
    }
  }
  SpawnHitFx();
  GetWorld().Destroy(Owner());
}

}  // namespace shardkeep
