/*
 * Tracks a level's enemies and passes its wishes on through LevelRequests. Two parallel lists hold
 * the same units, and one index means the same unit in both, so additions and removals must touch
 * both.
 */
#include "core/map.h"

#include <algorithm>

#include "core/game.h"
#include "core/level_requests.h"
#include "host/world.h"

namespace shardkeep {

namespace {
constexpr float kRespawnMoveTime = 1.5f;
constexpr float kRespawnDelay = 3.0f;
}  // namespace

void Map::OnCreated() {
  BrimBehaviour::OnCreated();
  if (Game* game = GAME()) game->map = host::Ref<Map>(this);
}

void Map::RemoveEnemy(Enemy& enemy) {
  auto it = std::find_if(_enemies.begin(), _enemies.end(),
                         [&](const host::Ref<Enemy>& entry) { return entry.Get() == &enemy; });
  if (it == _enemies.end()) return;
  // Goes first, since its index is computed from `it`, which the next erase invalidates.
  _bodies.erase(_bodies.begin() + (it - _enemies.begin()));
  _enemies.erase(it);
}

int Map::EnemyLeftAmount() const {
  int alive = 0;
  for (const auto& body : _bodies)
    if (body && body->isAlive()) ++alive;
  return alive;
}

void Map::ForEachEnemyInZone(const host::Vec3& pos, float radius,
                             const std::function<void(Enemy&)>& action) {
  // A copy, so that the action may add to or remove from the list.
  _zoneScratch.clear();
  for (std::size_t i = 0; i < _enemies.size(); ++i)
    _zoneScratch.push_back(Listed{_enemies[i], _bodies[i]});
  std::vector<Listed> visit;
  // Swapped out so that a nested call made by the action fills another vector than the one being
  // walked; the swap at the end keeps the capacity for reuse.
  visit.swap(_zoneScratch);
  for (const Listed& entry : visit) {
    Enemy* enemy = entry.enemy.Get();
    // Looked up at each step, because an earlier action may have destroyed this enemy since the
    // copy.
    if (!enemy) continue;
    if (host::Distance(entry.body->GetTransform().Position(), pos) < radius) action(*enemy);
  }
  visit.clear();
  _zoneScratch.swap(visit);
}

void Map::RespawnPlayer() {
  LevelRequests& requests = LevelRequests::Of(GetWorld());
  requests.showRespawnCountdown.Invoke();
  if (spawnPlayer)
    requests.moveHeroTo.Invoke(spawnPlayer->GetTransform().Position(), kRespawnMoveTime);
  InvokeCallback(kRespawnDelay, [this] { LevelRequests::Of(GetWorld()).respawnHero.Invoke(); });
}

void Map::StartFirstWave() { LevelRequests::Of(GetWorld()).startWaveSet.Invoke(waveSet); }

}  // namespace shardkeep
