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
  // The stun belongs to this stay in the state: leaving it, or a life ending, stops the count
  // so that it never drops the target of whatever comes next.
  void OnExit() override;
  void Reset() override;

 private:
  void WaitToGoTarget();

  Cooldown _cooldown;
};
SHARDKEEP_REGISTER_STATE(Enemy, EReceiveDamage);

}  // namespace shardkeep
