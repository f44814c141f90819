#pragma once

#include "core/brim_behaviour.h"
#include "host/animation.h"
#include "host/object.h"

namespace shardkeep {

class Enemy;

// Sits beside the enemy's animator and turns the attack clip's timed events into the enemy's
// onAttack, which the attack state waits on to land blows and to cool down.
class EnemyAnimation : public BrimBehaviour, public host::AnimationEventReceiver {
 public:
  EnemyAnimation();

  Enemy* enemy() const { return _enemy.Get(); }

  // Called by the events of the attack clip, by these names.
  void OnStartAttack();
  void OnHitAttack();
  void OnEndAttack();

 protected:
  void OnCreated() override;

 private:
  host::Ref<Enemy> _enemy;
};

}  // namespace shardkeep
