#pragma once

#include <memory>

#include "core/damagable.h"
#include "enemies/attack_state.h"
#include "enemies/enemy_data.h"
#include "host/event.h"
#include "host/math.h"
#include "host/navigation.h"
#include "host/object.h"
#include "waves/pooled_object.h"

namespace host {
class Animator;
}

namespace shardkeep {

class EnemyBrain;

// A pooled unit that walks from its spawner towards the crystal, turns aside to fight the hero
// or a tower, and dies when its health runs out.
class Enemy : public Damagable, public IPooledObject {
 public:
  std::shared_ptr<const EnemyData> settings;

  host::Ref<Damagable> target;
  host::NavPath path;
  host::Vec3 posFromAggro{0, 0, 0};

  EnemyBrain* ai() const { return ai_.Get(); }
  void SetAi(EnemyBrain* brain);
  host::NavAgent* agent() const { return agent_.Get(); }
  host::Animator* animator() const { return animator_.Get(); }

  host::Event<AttackState> onAttack;
  host::Event<int> onTakingDamage;
  host::Event<> onSpawned;
  host::Event<> isDead;

  void Spawned() override;
  void Reset() override;
  void TakeDamages(int damages) override;
  // Requires a target.
  bool IsTargetInAttackRange() const;

 protected:
  void OnCreated() override;
  void OnDeath() override;

 private:
  host::Ref<EnemyBrain> ai_;
  host::Ref<host::NavAgent> agent_;
  host::Ref<host::Animator> animator_;
};

}  // namespace shardkeep
