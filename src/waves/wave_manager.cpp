/*
 * Drives a level through its waves by reacting to events. Starting a set arms a short timer whose
 * completion raises onWaveStart; StartWave then fills the counters and switches the spawners on,
 * they draw tags through PopEnemy, and the deaths reported to OnEnemyDeath end the wave. Only the
 * first wave is timed here: after that, the next onWaveStart has to be raised from elsewhere. The
 * static functions act on the world's instance and do nothing when there is none.
 */
#include "waves/wave_manager.h"

#include <utility>

#include "core/level_requests.h"
#include "host/log.h"
#include "host/random.h"
#include "host/world.h"
#include "menus/amenu.h"
#include "menus/menu_game.h"
#include "waves/spawner.h"

namespace shardkeep {

namespace {

// Rolls are integers 0..100: Range's maximum is exclusive.
constexpr int kRollEnd = 101;

// Null for a missing set or an index outside it, which is how the callers notice that there is no
// wave to work on.
const Wave* WaveAt(const std::shared_ptr<const WaveSet>& set, int index) {
  if (!set || index < 0 || index >= static_cast<int>(set->waves.size())) return nullptr;
  return &set->waves[index];
}

// Spawners die with their map; every dead entry reads the same, so drop the first one.
void DropOneDead(std::vector<host::Ref<Spawner>>& list) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!*it) {
      list.erase(it);
      return;
    }
  }
}

}  // namespace

void WaveManager::OnCreated() {
  Singleton<WaveManager>::OnCreated();
  if (Instance(GetWorld()) != this) return;  // a duplicate, on its way out
  onWaveStart.Add(*this, [this] { StartWave(); });
  LevelRequests::Of(GetWorld()).startWaveSet.Add(*this, [this](std::shared_ptr<const WaveSet> set) {
    if (Instance(GetWorld()) == this) Start(std::move(set));
  });
  if (Game* game = GAME()) {
    // Remembered so that OnDestroyed removes the listener from this same game, whatever GAME()
    // gives by then.
    _listenedGame = host::Ref<Game>(game);
    _stateListener = game->onStateChanged.Add(*this, [this](Game::States s) { OnGameState(s); });
  }
}

void WaveManager::OnDestroyed() {
  if (Game* game = _listenedGame.Get()) game->onStateChanged.Remove(_stateListener);
  _listenedGame.Reset();
  _stateListener = 0;
  _delayTween.Kill(false);
  Singleton<WaveManager>::OnDestroyed();
}

void WaveManager::StartSet(const host::World& world, std::shared_ptr<const WaveSet> waveSet) {
  if (WaveManager* manager = Instance(world)) manager->Start(std::move(waveSet));
}

void WaveManager::StopSet(const host::World& world) {
  if (WaveManager* manager = Instance(world)) manager->Stop();
}

// Each successful call uses up one of the wave's `amount`, so the spawners together get no more
// than that many. The flag is tested too, because EndWave leaves the remaining count as it is.
bool WaveManager::PopEnemy(const host::World& world, std::string& enemy) {
  enemy.clear();
  WaveManager* manager = Instance(world);
  if (!manager || manager->_leftToSpawn <= 0 || !manager->hasWaveStarted_) return false;
  enemy = manager->GetRandomEnemy();
  --manager->_leftToSpawn;
  return true;
}

void WaveManager::OnEnemyDeath(const host::World& world) {
  WaveManager* manager = Instance(world);
  if (!manager) return;
  ++manager->_enemyDeath;
  manager->CheckWaveEnd();
}

void WaveManager::AddSpawner(Spawner& spawner) {
  if (WaveManager* manager = Instance(spawner.GetWorld())) manager->spawners.emplace_back(spawner);
}

void WaveManager::RemoveSpawner(Spawner& spawner) {
  WaveManager* manager = Instance(spawner.GetWorld());
  if (!manager) return;
  auto& list = manager->spawners;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->Get() == &spawner) {
      list.erase(it);
      return;
    }
  }
}

void WaveManager::Start(std::shared_ptr<const WaveSet> waveSet) {
  if (!waveSet) {
    host::Log::Error("wave manager: the level has no wave set to start");
    return;
  }
  _waveSet = std::move(waveSet);
  // A timer still pending from an earlier start would raise onWaveStart as well, so it is killed
  // without completing.
  _delayTween.Kill(false);
  _currentWave = 0;
  PrepareWave(DELAY_FIRST_WAVE);
}

void WaveManager::Stop() {
  _delayTween.Kill(false);
  EndWave();
  // Without its set, a late onWaveStart or a death on the map going away finds no wave.
  _waveSet.reset();
  _currentWave = 0;
  _leftToSpawn = 0;
  _enemyDeath = 0;
}

void WaveManager::PrepareWave(float delay) {
  // Targeted at the manager, so the timer dies with it.
  _delayTween = GetWorld()
                    .Tweens()
                    .FloatTo(0, delay, delay,
                             [this](float value) {
                               if (onTimerUpdate) onTimerUpdate(value);
                             },
                             *this)
                    .OnComplete([this] { onWaveStart.Invoke(); });
}

void WaveManager::StartWave() {
  // onWaveStart may come from the battle controls before any set has started.
  const Wave* wave = WaveAt(_waveSet, _currentWave);
  if (!wave) return;
  // Counters and flag must be set before the loop below: a spawner's first tick runs inside
  // SetActive, and PopEnemy would refuse it otherwise.
  _enemyDeath = 0;
  hasWaveStarted_ = true;
  _leftToSpawn = wave->amount;
  // A copy: switching a spawner on runs its first tick, which may touch the list.
  const std::vector<host::Ref<Spawner>> copy = spawners;
  for (const auto& entry : copy) {
    if (Spawner* spawner = entry.Get()) spawner->SetActive(true);
    else DropOneDead(spawners);
  }
}

void WaveManager::EndWave() {
  hasWaveStarted_ = false;
  const std::vector<host::Ref<Spawner>> copy = spawners;
  for (const auto& entry : copy) {
    if (Spawner* spawner = entry.Get()) spawner->SetActive(false);
    else DropOneDead(spawners);
  }
}

std::string WaveManager::GetRandomEnemy() {
  const int roll = GetWorld().GetRandom().Range(0, kRollEnd);
  const float value = static_cast<float>(roll);
  const Wave* wave = WaveAt(_waveSet, _currentWave);
  if (!wave) return {};
  // Both ends are inclusive and the first match wins: with bands 0 to 50 and 50 to 100, a roll of
  // 50 gives the table listed first.
  for (const EnemyTable& table : wave->enemies)
    if (table.min <= value && value <= table.max) return table.prefabTag;
  return {};
}

void WaveManager::CheckWaveEnd() {
  const Wave* wave = WaveAt(_waveSet, _currentWave);
  if (!wave || _enemyDeath < wave->amount) return;
  // With three waves the last index is 2, and 2 + 1 >= 3 leads to the win.
  if (_currentWave + 1 >= static_cast<int>(_waveSet->waves.size())) {
    if (Game* game = GAME()) game->Win();
    return;
  }
  EndWave();
  onWaveEnd.Invoke();
  // Advanced only after the onWaveEnd listeners have run, so a StartWave from here on reads the
  // next wave.
  ++_currentWave;
  Game* game = GAME();
  MenuGame* menuGame = game ? game->menuGame.Get() : nullptr;
  if (AMenu* buildMenu = menuGame ? menuGame->buildMenu.Get() : nullptr) buildMenu->Display();
}

void WaveManager::OnGameState(Game::States state) {
  if (state == Game::States::Playing) return;
  // The set and the index are kept, so a later onWaveStart would begin this same wave again with
  // its full amount.
  _delayTween.Kill(false);
  EndWave();
}

}  // namespace shardkeep
