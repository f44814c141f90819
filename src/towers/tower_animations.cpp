/*
 * Links animation clips to game logic: a clip's OnAction event raises the tower's onAction, which
 * TAttack answers with the shot. The tower is found once, on creation; without it the events do
 * nothing.
 */
#include "towers/tower_animations.h"

#include "host/log.h"
#include "towers/tower.h"

namespace shardkeep {

TowerAnimations::TowerAnimations() {
  Bind("OnAction", [this] { OnAction(); });
  Bind("OnAbility", [this] { OnAbility(); });
}

void TowerAnimations::OnCreated() {
  BrimBehaviour::OnCreated();
  _tower = host::Ref<Tower>(Owner().GetInParents<Tower>(true));
  if (!_tower)
    host::Log::Error("tower animations on '" + Owner().Name() + "' find no tower above them");
}

void TowerAnimations::OnAction() {
  if (Tower* tower = _tower.Get()) tower->onAction.Invoke();
}

void TowerAnimations::OnAbility() {
  if (Tower* tower = _tower.Get()) tower->onAbility.Invoke();
}

}  // namespace shardkeep
