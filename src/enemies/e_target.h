#pragma once

#include "ai/a_state.h"
#include "ai/cooldown.h"
#include "ai/state_registry.h"
#include "enemies/enemy.h"
#include "host/math.h"
#include "host/navigation.h"
#include "host/object.h"
#include "host/scene.h"
#include "towers/tower_manager.h"

namespace shardkeep {

class Character;
class Tower;

// The default state: chooses between the crystal, the hero and a reachable tower, keeps the
// destination up to date, gives up on a hero that stays away, and hands over to EAttack once
// the target is within reach.
class ETarget : public AState<Enemy> {
 public:
  void Init(StateMachine<Enemy>& stateMachine) override;
  void OnEnter() override;
  void OnUpdate() override;
  // The give-up count belongs to this stay in the state: leaving it, or a life ending, stops
  // it, so it never clears the target of a later state or of the enemy's next life.
  void OnExit() override;
  void Reset() override;

  // True while the give-up count runs.
  bool isDeaggro() const { return _IsDeaggro; }

 private:
  void HasTarget();
  void FindTarget();
  void FocusCrystal();
  void FocusPlayer();
  void FocusTower(Tower& tower);
  bool CheckIfPlayerInRange(float range, float& distance) const;
  bool CheckIfTowerInAggroRange(Tower*& nearest, float& distance);
  bool TestPath(const host::Vec3& position);
  bool TestPathTower(Tower& tower);
  void DeaggroCheck();
  void DeaggroEnd();
  void StopDeaggro();
  host::NavAgent* Agent() const;
  bool AgentEnabled() const;
  void SetMove(bool moving) const;

  bool _IsDeaggro = false;
  Cooldown _deaggroTimer;
  host::NavPath _pathTester;
  host::Ref<host::Transform> _transform;
  // Made once, so the tower search allocates nothing per tick.
  TowerManager::Condition _reachable;
};
SHARDKEEP_REGISTER_STATE(Enemy, ETarget);

}  // namespace shardkeep
