#pragma once

#include "ai/a_state.h"
#include "ai/cooldown.h"
#include "ai/state_registry.h"
#include "enemies/enemy.h"

namespace shardkeep {

// The stun after a blow of the hero's weapon: the enemy stands still, then chooses afresh.
class EReceiveDamage : public AState<Enemy> {
 public:
  static constexpr float STUN_TIME = 1.5f;

  void OnEnter() override;
  void OnExit() override;

 private:
  void WaitToGoTarget();

  Cooldown _cooldown;
};
SHARDKEEP_REGISTER_STATE(Enemy, EReceiveDamage);

}  // namespace shardkeep
