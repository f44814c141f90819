#pragma once

#include "core/brim_behaviour.h"
#include "host/math.h"
#include "host/object.h"
#include "host/template.h"

namespace host {
class Collider;
class Transform;
}  // namespace host

namespace shardkeep {

class Damagable;

// The straight shot: homes on its target every frame and damages that target alone on arrival.
// Lives until it hits, its target disappears or destructionTime runs out.
class Projectile : public BrimBehaviour {
 public:
  float destructionTime = 5;          // seconds; the mortar has no lifetime
  float speed = 10;  // straight: units per second; mortar: squared distance per second of flight
  float destructionDistance = 0.25f;  // arrival threshold, squared
  host::TemplateRef fxHit;            // optional impact effect
  host::Ref<host::Collider> coll;     // carried for the template, read by nothing

  host::Ref<Damagable> from;
  host::Ref<Damagable> target;
  int damages = 0;

  // Called once, right after the copy is made. `fromColl` is the shooter's own collider.
  virtual void Init(Damagable& shooter, host::Collider* fromColl, Damagable* aimed,
                    int damage);
  virtual void Move();
  virtual void Hit();

 protected:
  void OnCreated() override;
  void OnFrame() override;

  // Leaves a copy of fxHit where the projectile is, under the map.
  void SpawnHitFx();
  float FrameDelta() const;
  // Where shots and their effects live, so they go away with the level; null without a map.
  host::Transform* MapTransform() const;
};

}  // namespace shardkeep
