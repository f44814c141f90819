/*
 * Searches the map's enemies for a target, stores it on the tower, where TAttack reads it, and
 * turns the pivots towards it. Without a map or settings the search finds nobody and the state
 * stays as it is.
 */
#include "towers/t_targeting.h"

#include "ai/state_machine.h"
#include "core/game.h"
#include "core/map.h"
#include "enemies/enemy.h"
#include "towers/look_at_target.h"
#include "towers/t_attack.h"

namespace shardkeep {

const std::function<void()>& TTargeting::NoOp() {
  static const std::function<void()> kNoOp = [] {};
  return kNoOp;
}

void TTargeting::OnEnter() {
  AState::OnEnter();
  // OnUpdate returns early while a living target is held, so an enemy that is alive but has left
  // the ring must be forgotten here or no new search would start.
  data()->target.Reset();
}

void TTargeting::OnUpdate() {
  AState::OnUpdate();
  Tower& tower = *data();
  const Enemy* current = tower.target.Get();
  if (current && current->isAlive()) return;

  Enemy* chosen = GetTarget();
  tower.target = host::Ref<Enemy>(chosen);
  if (!chosen) return;
  for (const host::Ref<LookAtTarget>& entry : tower.pivots())
    if (LookAtTarget* pivot = entry.Get()) pivot->Target(chosen->GetTransform(), 0, NoOp());
  stateMachine()->ChangeState<TAttack>();
}

Enemy* TTargeting::GetTarget() const {
  const Tower& tower = *data();
  Game* game = BrimBehaviour::GAME(GetWorld());
  Map* map = game ? game->map.Get() : nullptr;
  if (!map || !tower.settings) return nullptr;

  const host::Vec3 self = tower.GetTransform().Position();
  float best = tower.settings->range;
  Enemy* chosen = nullptr;
  for (const host::Ref<Enemy>& entry : map->GetEnemies()) {
    Enemy* enemy = entry.Get();
    if (!enemy || enemy->currentHealth() <= 0) continue;
    // With a ring of 4 to 64 and squared distances 1, 49, 36, 36 in list order, 1 is too close, 49
    // is taken, the first 36 replaces it and the second 36 wins.
    const float d2 = host::SquaredDistance(enemy->GetTransform().Position(), self);
    // Inclusive against the best so far: a later enemy at the same distance takes over.
    if (tower.settings->InRing(d2) && d2 <= best) {
      chosen = enemy;
      best = d2;
    }
  }
  return chosen;
}

}  // namespace shardkeep
