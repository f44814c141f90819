#pragma once

#include "ai/a_state.h"
#include "ai/state_registry.h"
#include "enemies/enemy.h"

namespace shardkeep {

// Does nothing; a brain parked here waits for something outside to move it on.
class EIdle : public AState<Enemy> {};
SHARDKEEP_REGISTER_STATE(Enemy, EIdle);

}  // namespace shardkeep
