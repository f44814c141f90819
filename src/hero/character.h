#pragma once

#include "core/damagable.h"

namespace shardkeep {

// The hero the player steers.
class Character : public Damagable {
 public:
  // Brings a dead hero back at the place the level root moved it to.
  void Respawn();
};

}  // namespace shardkeep
