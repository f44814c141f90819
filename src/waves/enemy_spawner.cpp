/*
 * Turns each spawn event into one enemy, its tag popped from the wave manager and its object taken
 * from the pool. OnFirstFrame works out one path to the crystal and subscribes to the spawn and
 * active events; each tick then gives its enemy that stored path. The first tick that finds no
 * enemy to pop switches the spawner off.
 */
#include <string>

#include "core/game.h"
#include "core/map.h"
#include "core/crystal.h"
#include "enemies/enemy.h"
#include "host/log.h"
#include "host/navigation.h"
#include "host/render.h"
#include "host/world.h"
#include "waves/object_pool.h"
#include "waves/spawner.h"
#include "waves/wave_manager.h"

namespace shardkeep {

namespace {

// Null when there is no game as well as when the game has no map, so callers need a single test.
Map* CurrentMap(const host::World& world) {
  Game* game = BrimBehaviour::GAME(world);
  return game ? game->map.Get() : nullptr;
}

}  // namespace

void EnemySpawner::OnFirstFrame() {
  if (!spawnPoint)
    host::Log::Error("spawner '" + Owner().Name() + "' has no spawn point; using its own place");
  // Comes before the subscriptions, so no tick handled here can run before the path has been
  // worked out.
  CalculatePath(AREA_GROUND);
  // Here rather than with the path, which may be worked out again: one tick, one enemy.
  onSpawn.Add(*this, [this] { SpawnTick(); });
  // The portal effect is optional and only follows the active state; spawning does not depend on
  // it.
  isActive.Add(*this, [this](bool value) {
    host::ParticleEffect* portal = _portalFx.Get();
    if (!portal) return;
    portal->Owner().SetActive(value);
    if (value) portal->Play();
  });
}

void EnemySpawner::CalculatePath(int areaMask) {
  // Cleared first, so that if no crystal is found enemies get an empty path and not one left from
  // an earlier call.
  _path = host::NavPath{};
  const host::Transform& from = spawnPoint ? spawnPoint->GetTransform() : GetTransform();
  Map* map = CurrentMap(GetWorld());
  Crystal* crystal = map ? map->crystal.Get() : nullptr;
  if (crystal) {
    // Kept whatever its status: enemies cope with a partial or invalid path.
    host::Navigation::Of(GetWorld())
        .CalculatePath(from.Position(), crystal->GetTransform().Position(), areaMask, _path);
  } else {
    host::Log::Error("spawner '" + Owner().Name() + "' found no crystal to lead enemies to");
  }
}

void EnemySpawner::SpawnTick() {
  std::string tag;
  if (!WaveManager::PopEnemy(GetWorld(), tag)) {
    SetActive(false);
    return;
  }
  const host::Transform& point = spawnPoint ? spawnPoint->GetTransform() : GetTransform();
  Map* map = CurrentMap(GetWorld());
  // Without a map the enemy is still spawned, only with no parent.
  ObjectPool::Spawn(GetWorld(), tag, point.Position(), point.Rotation(),
                    map ? &map->GetTransform() : nullptr, [this](host::SceneObject& instance) {
                      Enemy* enemy = instance.Get<Enemy>();
                      if (!enemy) return;
                      // Set before Spawned is called, so the path is already in place when that
                      // runs.
                      enemy->path = _path;
                      enemy->Spawned();
                    });
}

}  // namespace shardkeep
