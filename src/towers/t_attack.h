#pragma once

#include "ai/a_state.h"
#include "ai/cooldown.h"
#include "ai/state_registry.h"
#include "host/object.h"
#include "towers/fire_projectile.h"
#include "towers/tower.h"

namespace shardkeep {

// The attack cycle: trigger the attack animation, fire when the animation says so, then cool
// down. A target lost mid-cycle is let go only once the cooldown is over.
class TAttack : public AState<Tower> {
 public:
  void Init(StateMachine<Tower>& stateMachine) override;
  void OnEnter() override;
  void OnUpdate() override;

  // False from the animation trigger until the cooldown after the shot has ended.
  bool canAttack() const { return _canAttack; }
  bool CheckIfCanAttack() const;
  // The target is in the tower's ring (TowerData::InRing). Requires a target.
  bool TargetInRange() const;

 protected:
  // Heard on the tower's onAction in every state, for the tower's whole life.
  virtual void OnAction();

 private:
  void Attack();

  bool _canAttack = true;
  host::Ref<FireProjectile> _fireProjectile;
  Cooldown _cooldown;
};
SHARDKEEP_REGISTER_STATE(Tower, TAttack);

}  // namespace shardkeep
