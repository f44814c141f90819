#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <vector>

#include "core/brim_behaviour.h"
#include "core/damagable.h"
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

  // Duplicates are kept: an enemy added twice counts twice. Written here, where the caller
  // knows the Enemy: the map keeps it also as the Damagable it is, to read life and place.
  template <class E>
    requires std::derived_from<E, Enemy>
  void AddEnemy(E& enemy) {
    _enemies.emplace_back(enemy);
    _bodies.emplace_back(enemy);
  }
  void RemoveEnemy(Enemy& enemy);  // first occurrence only
  // Read only: the two lists go together.
  const std::vector<host::Ref<Enemy>>& GetEnemies() const { return _enemies; }
  int EnemyLeftAmount() const;
  // Visits every listed enemy strictly closer than `radius`; the action may change the list.
  void ForEachEnemyInZone(const host::Vec3& pos, float radius,
                          const std::function<void(Enemy&)>& action);

  // Both go through the world's LevelRequests to those whose job they are.
  void RespawnPlayer();
  void StartFirstWave();

 protected:
  void OnCreated() override;

 private:
  struct Listed {
    host::Ref<Enemy> enemy;
    host::Ref<Damagable> body;
  };

  std::vector<host::Ref<Enemy>> _enemies;
  std::vector<host::Ref<Damagable>> _bodies;  // _enemies[i] as a Damagable
  std::vector<Listed> _zoneScratch;
};

}  // namespace shardkeep
