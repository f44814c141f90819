#include "core/map.h"

#include <algorithm>

#include "core/game.h"
#include "enemies/enemy.h"
#include "hero/character.h"
#include "host/tween.h"
#include "host/world.h"
#include "menus/dead_timer.h"
#include "towers/player.h"
#include "waves/wave_manager.h"

namespace shardkeep {

namespace {
constexpr float kRespawnMoveTime = 1.5f;
constexpr float kRespawnDelay = 3.0f;
}  // namespace

void Map::OnCreated() {
  BrimBehaviour::OnCreated();
  if (Game* game = GAME()) game->map = host::Ref<Map>(this);
}

void Map::AddEnemy(Enemy& enemy) { _enemies.emplace_back(enemy); }

void Map::RemoveEnemy(Enemy& enemy) {
  auto it = std::find_if(_enemies.begin(), _enemies.end(),
                         [&](const host::Ref<Enemy>& entry) { return entry.Get() == &enemy; });
  if (it != _enemies.end()) _enemies.erase(it);
}

int Map::EnemyLeftAmount() const {
  int alive = 0;
  for (const auto& enemy : _enemies)
    if (enemy && enemy->isAlive()) ++alive;
  return alive;
}

void Map::ForEachEnemyInZone(const host::Vec3& pos, float radius,
                             const std::function<void(Enemy&)>& action) {
  // A copy, so that the action may add to or remove from the list.
  _zoneScratch.assign(_enemies.begin(), _enemies.end());
  std::vector<host::Ref<Enemy>> visit;
  visit.swap(_zoneScratch);
  for (const auto& entry : visit) {
    Enemy* enemy = entry.Get();
    if (!enemy) continue;
    if (host::Distance(enemy->GetTransform().Position(), pos) < radius) action(*enemy);
  }
  visit.clear();
  _zoneScratch.swap(visit);
}

void Map::RespawnPlayer() {
  if (DeadTimer* timer = DeadTimer::Instance(GetWorld())) timer->Display();
  Player* player = PLAYER();
  Character* hero = player ? player->Character.Get() : nullptr;
  if (hero && spawnPlayer)
    GetWorld().Tweens().MoveTo(hero->GetTransform(), spawnPlayer->GetTransform().Position(),
                               kRespawnMoveTime);
  InvokeCallback(kRespawnDelay, [this] {
    Player* player = PLAYER();
    if (Character* hero = player ? player->Character.Get() : nullptr) hero->Respawn();
  });
}

void Map::StartFirstWave() { WaveManager::StartSet(GetWorld(), waveSet); }

}  // namespace shardkeep
