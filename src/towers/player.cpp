#include "towers/player.h"

#include "core/data_manager.h"
#include "hero/character.h"
#include "host/world.h"
#include "towers/tower.h"
#include "towers/tower_placer.h"

namespace shardkeep {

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
  if (DataManager* data = DATAMANAGER(tower->GetWorld()); data && tower->settings)
    data->SetCoin(data->coin() + tower->settings->cost);
  tower->GetWorld().Destroy(tower->Owner());
}

}  // namespace shardkeep
