#pragma once

#include "host/curve.h"
#include "host/math.h"
#include "towers/projectile.h"

namespace shardkeep {

// The arcing shot: flies a height curve to where its target stood at launch and damages every
// enemy inside its blast. It does not follow the target and has no lifetime of its own.
class MortarProjectile : public Projectile {
 public:
  host::Curve curve;          // height over normalised flight time
  float multiplier = 1;       // arc height per unit of curve; rescaled at launch
  float explosionRadius = 1;  // a true distance

  float totalTime = 0;
  host::Vec3 to{0, 0, 0};
  host::Vec3 fromV{0, 0, 0};
  float t = 0;

  void Init(Damagable& shooter, host::Collider* fromColl, Damagable* aimed,
            int damage) override;
  void Move() override;
  void Hit() override;

 protected:
  void OnCreated() override;
};

}  // namespace shardkeep
