/*
 * Starts in ETarget and gives the enemy the brain its ai() returns.
 */
#include "enemies/enemy_brain.h"

#include "enemies/enemy_states.h"

namespace shardkeep {

EnemyBrain::EnemyBrain() : AI(typeid(ETarget)) {}

void EnemyBrain::OnCreated() {
  AI::OnCreated();
  if (Enemy* enemy = data()) enemy->SetAi(this);
}

}  // namespace shardkeep
