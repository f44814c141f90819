/*
 * Keeps a world's placed towers and a map from name to tower template, reached through static
 * functions that first look up the world's manager. Without a manager the lookups give empty
 * results, and adding or removing a tower does nothing. The shorter nearest-tower overloads fill
 * in a default and pass the query on until it reaches _GetNearestTower, which scans the whole
 * list.
 */
#include "towers/tower_manager.h"

#include <algorithm>
#include <limits>

#include "towers/tower.h"

namespace shardkeep {

void TowerManager::OnCreated() {
  Singleton::OnCreated();
  // Filled even on a duplicate that is removing itself: nothing reads it there, and the later
  // template of a name wins either way.
  for (const host::TemplateRef& prefab : towerPrefabs)
    if (prefab) _towersPrefabs[prefab->Name()] = prefab;
}

const std::vector<std::shared_ptr<const TowerData>>& TowerManager::GetTowersData(
    const host::World& world) {
  // Static because the function returns a reference, so the empty fallback has to outlive the
  // call.
  static const std::vector<std::shared_ptr<const TowerData>> kNone;
  TowerManager* manager = Instance(world);
  return manager ? manager->towerDatas : kNone;
}

host::TemplateRef TowerManager::GetTowerPrefab(const host::World& world, const std::string& key) {
  TowerManager* manager = Instance(world);
  if (!manager) return nullptr;
  auto it = manager->_towersPrefabs.find(key);
  return it == manager->_towersPrefabs.end() ? nullptr : it->second;
}

void TowerManager::AddTower(Tower& tower) {
  if (TowerManager* manager = Instance(tower.GetWorld())) manager->towers_.emplace_back(tower);
}

void TowerManager::RemoveTower(Tower& tower) {
  TowerManager* manager = Instance(tower.GetWorld());
  if (!manager) return;
  auto& towers = manager->towers_;
  // Only the first match is erased, so each AddTower needs its own RemoveTower. A tower that is
  // not listed changes nothing.
  auto it = std::find_if(towers.begin(), towers.end(),
                         [&](const host::Ref<Tower>& entry) { return entry.Get() == &tower; });
  if (it != towers.end()) towers.erase(it);
}

Tower* TowerManager::GetNearestTower(const host::World& world, const host::Vec3& worldPos,
                                     float& distance) {
  static const Condition kAcceptAll = [](Tower&) { return true; };
  return GetNearestTower(world, worldPos, distance, kAcceptAll);
}

Tower* TowerManager::GetNearestTower(const host::World& world, const host::Vec3& worldPos,
                                     float& distance, const Condition& condition) {
  // No squared distance is greater than infinity, so the range check lets every tower through.
  return GetNearestTower(world, worldPos, distance, condition,
                         std::numeric_limits<float>::infinity());
}

Tower* TowerManager::GetNearestTower(const host::World& world, const host::Vec3& worldPos,
                                     float& distance, const Condition& condition,
                                     float farthest) {
  TowerManager* manager = Instance(world);
  if (!manager) {
    // The output is written on this path too, so the caller never reads a stale distance.
    distance = kNoDistance;
    return nullptr;
  }
  return manager->_GetNearestTower(worldPos, distance, condition, farthest);
}

Tower* TowerManager::_GetNearestTower(const host::Vec3& worldPos, float& distance,
                                      const Condition& condition, float farthest) const {
  // Starts high so that the first suitable tower beats it. If none qualifies, this value stays and
  // the result is null.
  distance = kNoDistance;
  Tower* best = nullptr;
  for (const host::Ref<Tower>& entry : towers_) {
    Tower* tower = entry.Get();
    // Being listed is not enough: a reference whose tower has gone, or a tower with no health
    // left, is passed over.
    if (!tower || tower->currentHealth() <= 0) continue;
    const float squared = host::SquaredDistance(tower->GetTransform().Position(), worldPos);
    // Both sides are squared, so a reach of 5 units is passed as 25, and a tower exactly at the
    // limit still counts.
    if (squared > farthest) continue;
    // The predicate may be a path search: only a strictly nearer tower is worth asking about.
    if (squared < distance && (!condition || condition(*tower))) {
      // The comparison is strict, so of two equally distant towers the one listed first wins. An
      // empty condition accepts every tower.
      distance = squared;
      best = tower;
    }
  }
  return best;
}

}  // namespace shardkeep
