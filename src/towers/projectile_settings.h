#pragma once

#include "host/curve.h"
#include "host/json.h"

namespace host {
class SceneObject;
}

namespace shardkeep {

class Projectile;

// The tuning of one projectile template, read from its JSON record:
//   {"kind": "straight", "speed": 12, "destructionTime": 4, "destructionDistance": 0.25}
//   {"kind": "mortar", "speed": 20, "destructionDistance": 0.5, "explosionRadius": 2.5,
//    "multiplier": 4, "curve": {"keys": [[0, 0, 0, 4], [0.5, 1], [1, 0, -4, 0]]}}
// Distances named "destructionDistance" are squared; explosionRadius is a true distance.
struct ProjectileSettings {
  enum class Kind { Straight, Mortar };

  Kind kind = Kind::Straight;
  float destructionTime = 5;
  float speed = 10;
  float destructionDistance = 0.25f;
  float explosionRadius = 1;
  float multiplier = 1;
  host::Curve curve;

  static ProjectileSettings FromJson(const host::FieldReader& in);

  // Adds the projectile of this kind to `object` with these numbers; the template's recipe calls
  // this inside its batch, before the creation steps run.
  Projectile& AddTo(host::SceneObject& object) const;
};

}  // namespace shardkeep
