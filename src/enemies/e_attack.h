#pragma once

#include "ai/a_state.h"
#include "ai/cooldown.h"
#include "ai/state_registry.h"
#include "enemies/attack_state.h"
#include "enemies/enemy.h"
#include "host/object.h"
#include "host/scene.h"
#include "host/tween.h"

namespace shardkeep {

// Turns the enemy to its target, starts the attack animation once it faces it, and lands the
// blow when the animation says so. The blows follow the animation's events, not the ticks.
class EAttack : public AState<Enemy> {
 public:
  void Init(StateMachine<Enemy>& stateMachine) override;
  void OnUpdate() override;
  void OnExit() override;
  // A new life may attack at once: the pause after the last life's blow, or a swing its death
  // cut off before its End, stays with that life.
  void Reset() override;

  // True when a new attack may start.
  bool canAttack() const { return _canAttack; }

 protected:
  virtual void OnAttack(AttackState state);

 private:
  void Attack();
  bool CheckIfCanAttack() const;
  // Cosine of the angle between the facing and the target; 0 on top of it.
  float AttackDirection() const;

  host::Ref<host::Transform> _transform;
  bool _canAttack = true;
  // The pause after a blow. It runs on when the state is left, since the brain passes through
  // ETarget on every tick while it waits; only the end of the life stops it.
  Cooldown _cooldown;
  host::TweenHandle _turn;
};
SHARDKEEP_REGISTER_STATE(Enemy, EAttack);

}  // namespace shardkeep
