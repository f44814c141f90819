#pragma once

#include "core/damagable.h"
#include "host/object.h"

namespace shardkeep {

class TowerPlacer;

// The hero the player steers.
class Character : public Damagable {
 public:
  host::Ref<TowerPlacer> placer;  // carries towers being placed

  // Brings a dead hero back at the place the level root moved it to.
  void Respawn();
};

}  // namespace shardkeep
