#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/singleton.h"
#include "host/event.h"
#include "host/object.h"
#include "host/tween.h"
#include "waves/wave_set.h"

namespace shardkeep {

class Spawner;

// Runs a level's wave set: the pre-wave timer, the hand-out of enemy tags, the death count,
// the build menu between waves and the win after the last one.
class WaveManager : public Singleton<WaveManager> {
 public:
  static constexpr float DELAY_FIRST_WAVE = 1.0f;

  host::Event<> onWaveEnd;
  host::Event<> onWaveStart;
  std::function<void(float)> onTimerUpdate;  // not assigned by the game
  std::vector<host::Ref<Spawner>> spawners;

  bool hasWaveStarted() const { return hasWaveStarted_; }

  static void StartSet(const host::World& world, std::shared_ptr<const WaveSet> waveSet);
  // Drops the running set where it stands, for a map that is left or restarted: a pending
  // pre-wave timer is killed, not completed, the wave in progress ends, and nothing of the set
  // starts again until the next StartSet.
  static void StopSet(const host::World& world);
  // False and an empty tag when nothing is to be spawned.
  static bool PopEnemy(const host::World& world, std::string& enemy);
  static void OnEnemyDeath(const host::World& world);
  static void AddSpawner(Spawner& spawner);
  static void RemoveSpawner(Spawner& spawner);

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  void Start(std::shared_ptr<const WaveSet> waveSet);
  void Stop();
  void PrepareWave(float delay);
  void StartWave();
  void EndWave();
  std::string GetRandomEnemy();
  void CheckWaveEnd();
  void OnGameState(Game::States state);

  bool hasWaveStarted_ = false;
  std::shared_ptr<const WaveSet> _waveSet;
  int _leftToSpawn = 0;
  int _currentWave = 0;
  int _enemyDeath = 0;
  host::TweenHandle _delayTween;
  host::ListenerToken _stateListener = 0;
  host::Ref<Game> _listenedGame;
};

}  // namespace shardkeep
