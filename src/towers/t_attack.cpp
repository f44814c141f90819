/*
 * Paces a tower's shots with one flag, _canAttack. Attack clears it and triggers the animation,
 * the clip's event comes back through the tower's onAction to OnAction, which fires and starts the
 * cooldown, and the end of the cooldown sets it again. Ticks only decide whether to begin another
 * attack or leave for TIdle.
 */
#include "towers/t_attack.h"

#include "ai/state_machine.h"
#include "enemies/enemy.h"
#include "host/animation.h"
#include "host/log.h"
#include "towers/t_idle.h"

namespace shardkeep {

void TAttack::Init(StateMachine<Tower>& stateMachine) {
  AState::Init(stateMachine);
  _canAttack = true;
  _cooldown = Cooldown();
  Tower* tower = data();
  if (!tower) return;
  _fireProjectile = host::Ref<FireProjectile>(tower->Get<FireProjectile>());
  const std::string& name = tower->Owner().Name();
  if (!_fireProjectile)
    host::Log::Error("tower '" + name + "' has no FireProjectile: its shots go nowhere");
  if (!tower->animator())
    host::Log::Error("tower '" + name + "' has no animator under its model: it never shoots");
  tower->onAction.Add(stateMachine, [this] { OnAction(); });
}

bool TAttack::TargetInRange() const {
  const Tower& tower = *data();
  if (!tower.settings) return false;
  const float d2 = host::SquaredDistance(tower.target->GetTransform().Position(),
                                         tower.GetTransform().Position());
  // Both sides are squared: a range of 64 reaches 8 units, so an enemy 9 units away gives 81 and
  // is out.
  return tower.settings->InRing(d2);
}

bool TAttack::CheckIfCanAttack() const {
  const Enemy* target = data()->target.Get();
  // The order matters: TargetInRange dereferences the target, so the null test has to come first.
  return _canAttack && target && target->isAlive() && TargetInRange();
}

void TAttack::Attack() {
  _canAttack = false;
  if (host::Animator* animator = data()->animator()) animator->SetTrigger("Attack");
}

void TAttack::OnEnter() {
  AState::OnEnter();
  if (CheckIfCanAttack()) Attack();
}

void TAttack::OnUpdate() {
  AState::OnUpdate();
  if (CheckIfCanAttack())
    Attack();
  else if (_canAttack)
    stateMachine()->ChangeState<TIdle>();
  // Otherwise an attack or its cooldown is still running.
}

// The ring is not checked again here, so an enemy that stepped out after the trigger is still
// fired at.
void TAttack::OnAction() {
  Tower& tower = *data();
  if (!tower.settings) return;
  if (FireProjectile* shooter = _fireProjectile.Get())
    shooter->Fire(tower, tower.target.Get(), tower.settings->damages);
  // Attached after Start so that it replaces whatever an earlier shot left there.
  _cooldown.Start(GetWorld(), tower.settings->attackSpeed);
  _cooldown.OnComplete([this] { _canAttack = true; });
}

}  // namespace shardkeep
