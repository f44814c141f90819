#pragma once

#include "ai/a_state.h"
#include "ai/state_registry.h"
#include "enemies/enemy.h"

namespace shardkeep {

// Plays the death, shrinks the enemy away, puts it back in its pool and pays the kill.
class EDeath : public AState<Enemy> {
 public:
  static constexpr float SHRINK_DELAY = 0.1f;
  static constexpr float SHRINK_TIME = 0.5f;
  static constexpr int KILL_REWARD = 10;

  void OnEnter() override;
};
SHARDKEEP_REGISTER_STATE(Enemy, EDeath);

}  // namespace shardkeep
