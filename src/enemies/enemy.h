#pragma once

#include "core/damagable.h"

namespace shardkeep {

// A pooled unit that walks from its spawner towards the crystal.
class Enemy : public Damagable {};

}  // namespace shardkeep
