/*
 * Turns menu calls and level requests into actions on the current hero. Placement runs from
 * PlaceTower through the hero's TowerPlacer, which is handed SettlePlacement as the callback that
 * places or refunds the copy. The hero is looked up on each call, and without one the call does
 * nothing.
 */
#include "towers/player.h"

#include "core/data_manager.h"
#include "core/level_requests.h"
#include "hero/character.h"
#include "host/tween.h"
#include "host/world.h"
#include "towers/tower.h"
#include "towers/tower_placer.h"

namespace shardkeep {

void Player::OnCreated() {
  BrimBehaviour::OnCreated();
  // Only the registry's player moves its hero, as PLAYER says at the time of the request.
  LevelRequests& requests = LevelRequests::Of(GetWorld());
  requests.moveHeroTo.Add(*this, [this](host::Vec3 position, float seconds) {
    shardkeep::Character* hero = PLAYER() == this ? Character.Get() : nullptr;
    if (hero) GetWorld().Tweens().MoveTo(hero->GetTransform(), position, seconds);
  });
  requests.respawnHero.Add(*this, [this] {
    if (shardkeep::Character* hero = PLAYER() == this ? Character.Get() : nullptr) hero->Respawn();
  });
}

TowerPlacer* Player::Placer() const {
  shardkeep::Character* hero = Character.Get();
  return hero ? hero->placer.Get() : nullptr;
}

void Player::PlaceTower(const std::string& towerKey) {
  if (TowerPlacer* placer = Placer()) placer->StartPlacing(towerKey, &Player::SettlePlacement);
}

void Player::CancelPlacing() {
  if (TowerPlacer* placer = Placer()) placer->CancelPlacing();
}

void Player::Place() {
  if (TowerPlacer* placer = Placer()) placer->Place();
}

void Player::SettlePlacement(Tower* tower, bool isValid) {
  if (!host::Alive(tower)) return;
  if (isValid) {
    tower->Place();
    return;
  }
  // The refund reads the settings through the tower, so it comes before the copy is destroyed.
  // With a balance of 30 and a cost of 50 the player is back at 80.
  if (DataManager* data = DATAMANAGER(tower->GetWorld()); data && tower->settings)
    data->SetCoin(data->coin() + tower->settings->cost);
  tower->GetWorld().Destroy(tower->Owner());
}

}  // namespace shardkeep
