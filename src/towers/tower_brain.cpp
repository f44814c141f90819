/*
 * Hands itself to its tower on creation, so Tower::Place and Tower::OnDeath can reach it.
 */
#include "towers/tower_brain.h"

#include "towers/tower_states.h"

namespace shardkeep {

TowerBrain::TowerBrain() : AI(typeid(TIdle)) {}

void TowerBrain::OnCreated() {
  AI::OnCreated();
  if (Tower* tower = data()) tower->SetAi(this);
}

}  // namespace shardkeep
