#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/object.h"
#include "host/world.h"

namespace shardkeep {
class AMenu;
class Character;
class Crystal;
class Enemy;
class Map;
class Tower;
}  // namespace shardkeep

namespace app {

// Writes one JSON object per line for each game event: {"t":…,"frame":…,"ev":…, fields}.
// `t` is game seconds. It only listens and looks, so a traced run plays exactly like an untraced
// one. Add it to the world once the home scene is built, before its first frame; events found by
// looking (screens, scenes, placed, bought and refunded towers, respawns, level ends) are
// written at the end of the frame they happened in, so a coin change and its cause always share
// a frame.
class GameTrace : public host::FrameSystem {
 public:
  // Set in the environment (to anything but 0), the trace also writes `heap` lines: the bytes
  // the program holds, sampled where one level looks like the next.
  static constexpr const char* kHeapVariable = "SHARDKEEP_TRACE_HEAP";

  GameTrace(std::ostream& out, host::World& world);
  ~GameTrace() override;

  void EndFrame(host::World& world) override;

 private:
  class Line;
  struct Watched {
    host::Ref<shardkeep::Enemy> enemy;
    long long id = 0;
    std::string tag;
  };
  // The copy the hero carries, as it was bought.
  struct Carried {
    host::Ref<shardkeep::Tower> copy;
    host::Ref<shardkeep::Map> map;
    std::string key;
    int cost = 0;
  };

  void Attach(host::World& world);
  void WatchMap(shardkeep::Map& map);
  void WatchEnemy(shardkeep::Enemy& enemy);
  void WatchTower(shardkeep::Tower& tower);
  void WatchHero(shardkeep::Character& hero);
  void LookAtScenes();
  void LookAtScreens();
  void LookAtLevel();
  void LookAtCarried();
  // Dying enemies that are back in their pool: their death sequence is over.
  void LookAtReturns();
  void StartLevel();
  void WriteWaveStart();
  void WriteHeap(std::string_view at);

  Line Event(std::string_view name);
  // A listener that runs `body` on the trace while the trace exists; game objects may keep
  // their listeners longer than the trace lives.
  template <class F>
  auto Guard(F body) {
    return [alive = self_, body](auto&&... args) {
      if (GameTrace* trace = *alive) body(*trace, args...);
    };
  }

  std::ostream& out_;
  host::World* world_ = nullptr;
  // Listeners outlive nothing: they check this before touching the trace.
  std::shared_ptr<GameTrace*> self_;
  bool heap_ = false;

  // Loaded scenes by object id: a map reloaded under the same name is a new scene.
  std::map<std::uint64_t, std::string> scenes_;
  std::vector<std::pair<std::string, host::Ref<shardkeep::AMenu>>> screens_;
  std::map<std::string, bool> shown_;
  host::Ref<shardkeep::Map> map_;
  host::Ref<shardkeep::Character> hero_;
  bool heroAlive_ = true;
  // Enemies watched: object id -> the trace's own number for it, given in order of first
  // sight, so two runs of one seed number them alike whatever else the process made before.
  std::map<std::uint64_t, Watched> enemies_;
  long long enemyCount_ = 0;
  std::map<long long, Watched> dying_;  // death begun, not yet back in the pool
  std::set<std::uint64_t> towers_;      // placed towers
  std::optional<Carried> carried_;
  int waveStarts_ = 0;
  int waveEnds_ = 0;
  // The wave's first spawns come before the wave manager's start event reaches the trace;
  // the first of them writes the start.
  bool startWritten_ = false;
  int levelPlayed_ = 0;
};

}  // namespace app
