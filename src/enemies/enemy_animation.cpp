/*
 * Passes three named animation events on to the enemy's onAttack as Begin, Hit and End.
 */
#include "enemies/enemy_animation.h"

#include "enemies/enemy.h"
#include "host/log.h"

namespace shardkeep {

EnemyAnimation::EnemyAnimation() {
  // Bound at construction, before OnCreated has looked up the enemy; the handlers therefore check
  // the reference and do nothing without one.
  Bind("OnStartAttack", [this] { OnStartAttack(); });
  Bind("OnHitAttack", [this] { OnHitAttack(); });
  Bind("OnEndAttack", [this] { OnEndAttack(); });
}

void EnemyAnimation::OnCreated() {
  BrimBehaviour::OnCreated();
  _enemy = host::Ref<Enemy>(Owner().GetInParents<Enemy>(true));
  if (!_enemy)
    host::Log::Error("enemy animation on '" + Owner().Name() + "' finds no enemy above it");
}

void EnemyAnimation::OnStartAttack() {
  if (Enemy* enemy = _enemy.Get()) enemy->onAttack.Invoke(AttackState::Begin);
}

void EnemyAnimation::OnHitAttack() {
  if (Enemy* enemy = _enemy.Get()) enemy->onAttack.Invoke(AttackState::Hit);
}

void EnemyAnimation::OnEndAttack() {
  if (Enemy* enemy = _enemy.Get()) enemy->onAttack.Invoke(AttackState::End);
}

}  // namespace shardkeep
