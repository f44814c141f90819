#pragma once

#include "ai/ai.h"
#include "enemies/enemy.h"

namespace shardkeep {

// The enemy's brain: ticks the enemy states every 0.2 s, starting in ETarget.
class EnemyBrain : public AI<Enemy> {
 public:
  EnemyBrain();

 protected:
  void OnCreated() override;
};

}  // namespace shardkeep
