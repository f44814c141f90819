#pragma once

#include "core/brim_behaviour.h"
#include "host/event.h"
#include "host/navigation.h"
#include "host/object.h"
#include "host/routine.h"

namespace host {
class ParticleEffect;
}

namespace shardkeep {

// A switchable ticker: while active it raises onSpawn at once and then every `delay` seconds.
class Spawner : public BrimBehaviour {
 public:
  host::Ref<host::SceneObject> spawnPoint;
  float delay = 1.0f;
  host::Event<> onSpawn;
  host::Event<bool> isActive;

  bool active() const { return _active; }
  void SetActive(bool value);

 protected:
  void OnEnabled() override;
  virtual void OnSetActive(bool value);

 private:
  host::RoutineHandle _spawnLoop;
  bool _active = false;
};

// The spawner of the game: each tick asks the wave manager for a tag, takes that enemy from the
// pool, places it at the spawn point under the level root and starts it on the path to the
// crystal; when the wave has nothing more to hand out it switches itself off.
class EnemySpawner : public Spawner {
 public:
  static constexpr int AREA_GROUND = 1;

  host::Ref<host::ParticleEffect> _portalFx;

  void CalculatePath(int areaMask);
  const host::NavPath& path() const { return _path; }

 protected:
  void OnFirstFrame() override;

 private:
  void SpawnTick();

  host::NavPath _path;
};

}  // namespace shardkeep
