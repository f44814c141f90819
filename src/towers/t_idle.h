/*
 * The resting state of the tower's cycle: TAttack returns here when its target is lost, and
 * TTargeting takes over once enemies are left on the map.
 */
#pragma once

#include "ai/a_state.h"
#include "ai/state_machine.h"
#include "ai/state_registry.h"
#include "core/game.h"
#include "core/map.h"
#include "towers/look_at_target.h"
#include "towers/t_targeting.h"
#include "towers/tower.h"

namespace shardkeep {

// Waits, turrets at rest, until the map has a living enemy.
class TIdle : public AState<Tower> {
 public:
  void OnEnter() override {
    AState::OnEnter();
    for (const host::Ref<LookAtTarget>& entry : data()->pivots())
      if (LookAtTarget* pivot = entry.Get()) pivot->Reset();
    // Checked on entry too, so no tick is lost when enemies are already there. The pivots are
    // reset first because this may leave the state.
    CheckEnemies();
  }

  void OnUpdate() override {
    AState::OnUpdate();
    CheckEnemies();
  }

  void CheckEnemies() {
    Game* game = BrimBehaviour::GAME(this->GetWorld());
    Map* map = game ? game->map.Get() : nullptr;
    if (map && map->EnemyLeftAmount() > 0) stateMachine()->ChangeState<TTargeting>();
  }
};
SHARDKEEP_REGISTER_STATE(Tower, TIdle);

}  // namespace shardkeep
