#pragma once

namespace shardkeep {

// The moments of an attack animation, relayed from its clip events.
enum class AttackState { Begin = 0, Hit = 1, End = 2 };

}  // namespace shardkeep
