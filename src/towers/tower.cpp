#include "towers/tower.h"

#include "host/log.h"
#include "towers/tower_manager.h"

namespace shardkeep {

void Tower::OnCreated() {
  Damagable::OnCreated();
  SetupTower();
}

void Tower::SetupTower() {
  if (!settings) {
    host::Log::Error("tower '" + Owner().Name() + "' has no settings: it starts with no health");
    return;
  }
  maxMaxHealth = settings->health;
  SetCurrentHealth(settings->health);
}

void Tower::TakeDamages(int damages) {
  if (isAlive()) Damagable::TakeDamages(damages);
}

void Tower::OnDeath() {
  Damagable::OnDeath();
  // The brain's death shrink and its stop come here once the tower states exist.
  TowerManager::RemoveTower(*this);
}

void Tower::OnDestroyed() {
  TowerManager::RemoveTower(*this);
  Damagable::OnDestroyed();
}

}  // namespace shardkeep
