#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "host/math.h"
#include "host/object.h"
#include "host/template.h"
#include "towers/tower_data.h"

namespace shardkeep {

class Tower;

// The tower registry of a level: the towers the build menu offers, their templates by key and
// the placed towers, with nearest-tower queries on squared distances.
class TowerManager : public Singleton<TowerManager> {
 public:
  using Condition = std::function<bool(Tower&)>;
  static constexpr float kNoDistance = 3.4028235e38f;

  std::vector<std::shared_ptr<const TowerData>> towerDatas;
  std::vector<host::TemplateRef> towerPrefabs;

  const std::vector<host::Ref<Tower>>& towers() const { return towers_; }

  static const std::vector<std::shared_ptr<const TowerData>>& GetTowersData(
      const host::World& world);
  static host::TemplateRef GetTowerPrefab(const host::World& world, const std::string& key);
  static void AddTower(Tower& tower);
  static void RemoveTower(Tower& tower);
  static Tower* GetNearestTower(const host::World& world, const host::Vec3& worldPos,
                                float& distance);
  static Tower* GetNearestTower(const host::World& world, const host::Vec3& worldPos,
                                float& distance, const Condition& condition);
  // Only towers within `farthest` (squared) count, and only those are put to the condition.
  static Tower* GetNearestTower(const host::World& world, const host::Vec3& worldPos,
                                float& distance, const Condition& condition, float farthest);

 protected:
  void OnCreated() override;

 private:
  Tower* _GetNearestTower(const host::Vec3& worldPos, float& distance, const Condition& condition,
                          float farthest) const;

  std::map<std::string, host::TemplateRef> _towersPrefabs;
  std::vector<host::Ref<Tower>> towers_;
};

}  // namespace shardkeep
