/*
 * Spawns a copy of the projectile template at the muzzle and hands it the shooter, the target, the
 * damage and the tower's collider, which OnCreated looked up beforehand. Fire keeps no hold on the
 * copy after Init. A missing template, or a copy without a Projectile, is logged and ends the
 * call.
 */
#include "towers/fire_projectile.h"

#include "core/damagable.h"
#include "core/game.h"
#include "core/map.h"
#include "host/log.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/world.h"
#include "towers/projectile.h"

namespace shardkeep {

void FireProjectile::OnCreated() {
  BrimBehaviour::OnCreated();
  _collider = host::Ref<host::Collider>(Owner().GetInChildren<host::Collider>());
}

void FireProjectile::Fire(Damagable& from, Damagable* target, int damages) {
  if (!_projectile) {
    host::Log::Error("tower '" + Owner().Name() + "' fires nothing: it has no projectile");
    return;
  }
  const host::Transform& muzzle = _firepoint ? *_firepoint : GetTransform();
  Game* game = GAME();
  Map* map = game ? game->map.Get() : nullptr;
  host::SceneObject& copy =
      _projectile->Instantiate(GetWorld(), muzzle.Position(), muzzle.Rotation(),
                               map ? &map->GetTransform() : nullptr);

  if (host::ParticleEffect* flash = _fxFire.Get())
    flash->Owner().ForEachInChildren<host::ParticleEffect>(
        [](host::ParticleEffect& effect) { effect.Play(); });

  Projectile* shot = copy.Get<Projectile>();
  if (!shot) {
    host::Log::Error("projectile template '" + _projectile->Name() + "' of tower '" +
                     Owner().Name() + "' makes no projectile");
    // The copy is already in the world at this point and would stay there with nothing to steer
    // it.
    GetWorld().Destroy(copy);
    return;
  }
  shot->Init(from, _collider.Get(), target, damages);
}

}  // namespace shardkeep
