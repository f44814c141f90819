#pragma once

#include "ai/ai.h"
#include "towers/tower.h"

namespace shardkeep {

// The tower's brain: ticks the tower states every 0.2 s once the tower is placed, starting in
// TIdle.
class TowerBrain : public AI<Tower> {
 public:
  TowerBrain();

 protected:
  void OnCreated() override;
};

}  // namespace shardkeep
