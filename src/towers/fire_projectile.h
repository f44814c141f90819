#pragma once

#include "core/brim_behaviour.h"
#include "host/object.h"
#include "host/template.h"

namespace host {
class Collider;
class ParticleEffect;
class Transform;
}  // namespace host

namespace shardkeep {

class Damagable;

// Sits on a tower and launches a copy of its projectile template from the muzzle.
class FireProjectile : public BrimBehaviour {
 public:
  host::TemplateRef _projectile;               // either kind of projectile
  host::Ref<host::Transform> _firepoint;       // spawn pose of every shot
  host::Ref<host::ParticleEffect> _fxFire;     // optional muzzle flash

  host::Collider* collider() const { return _collider.Get(); }

  // Fire-and-forget: the copy lives under the map and settles the shot on its own.
  virtual void Fire(Damagable& from, Damagable* target, int damages);

 protected:
  void OnCreated() override;

 private:
  host::Ref<host::Collider> _collider;  // first collider of the tower, handed to the shot
};

}  // namespace shardkeep
