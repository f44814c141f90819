#pragma once

#include <functional>

#include "ai/a_state.h"
#include "ai/state_registry.h"
#include "towers/tower.h"

namespace shardkeep {

class Enemy;

// Picks the closest living enemy inside the tower's ring, aims every pivot at it and hands over
// to TAttack; with nobody in the ring it searches again on the next tick.
class TTargeting : public AState<Tower> {
 public:
  void OnEnter() override;
  void OnUpdate() override;

  // The closest living enemy in the tower's ring (TowerData::InRing); of equal ones the later
  // in the map's list. None when the ring is empty.
  Enemy* GetTarget() const;

 private:
  static const std::function<void()>& NoOp();
};
SHARDKEEP_REGISTER_STATE(Tower, TTargeting);

}  // namespace shardkeep
