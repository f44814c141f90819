#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/brim_behaviour.h"
#include "host/math.h"
#include "host/object.h"

namespace shardkeep {

class Crystal;
class Enemy;
struct WaveSet;  // the wave manager's data

// The root of a level scene: registers itself as the current level, keeps the enemies on the
// field and holds the level's wave set, crystal and the hero's respawn point.
class Map : public BrimBehaviour {
 public:
  std::shared_ptr<const WaveSet> waveSet;
  host::Ref<Crystal> crystal;
  host::Ref<host::SceneObject> spawnPlayer;

  // Duplicates are kept: an enemy added twice counts twice.
  void AddEnemy(Enemy& enemy);
  void RemoveEnemy(Enemy& enemy);  // first occurrence only
  std::vector<host::Ref<Enemy>>& GetEnemies() { return _enemies; }
  int EnemyLeftAmount() const;
  // Visits every listed enemy strictly closer than `radius`; the action may change the list.
  void ForEachEnemyInZone(const host::Vec3& pos, float radius,
                          const std::function<void(Enemy&)>& action);

  void RespawnPlayer();
  void StartFirstWave();

 protected:
  void OnCreated() override;

 private:
  std::vector<host::Ref<Enemy>> _enemies;
  std::vector<host::Ref<Enemy>> _zoneScratch;
};

}  // namespace shardkeep
