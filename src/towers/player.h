#pragma once

#include <string>

#include "core/brim_behaviour.h"
#include "host/object.h"

namespace shardkeep {

class Character;
class Tower;
class TowerPlacer;

// The placement front-end; the registry's PLAYER. Its Character is the hero of the loaded map:
// the menu's calls go to that hero's placer, and the settlement places or refunds.
class Player : public BrimBehaviour {
 public:
  Player() { JoinRegistry(*this); }

  host::Ref<shardkeep::Character> Character;

  void PlaceTower(const std::string& towerKey);
  void CancelPlacing();
  void Place();

  // What a finished placement comes to: a valid copy becomes a working tower; otherwise the
  // copy is destroyed and its price goes back to the balance (the menu took it when buying).
  static void SettlePlacement(Tower* tower, bool isValid);

 protected:
  // Brings the hero back when the level asks (LevelRequests).
  void OnCreated() override;

 private:
  TowerPlacer* Placer() const;
};

}  // namespace shardkeep
