#pragma once

#include "ai/a_state.h"
#include "ai/state_registry.h"
#include "towers/tower.h"

namespace shardkeep {

// Shrinks the dead tower away, then raises its onDeath. The brain is stopped by then, so this
// state gets no ticks; the shrink runs on by itself.
class TDeath : public AState<Tower> {
 public:
  static constexpr float SHRINK_TIME = 0.5f;

  void OnEnter() override;
};
SHARDKEEP_REGISTER_STATE(Tower, TDeath);

}  // namespace shardkeep
