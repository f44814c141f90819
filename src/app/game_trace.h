#pragma once

#include <cstdint>
#include <map>
#include <memory>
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
// looking (screens, scenes, placed towers, respawns, level ends) are written at the end of the
// frame they happened in.
class GameTrace : public host::FrameSystem {
 public:
  GameTrace(std::ostream& out, host::World& world);
  ~GameTrace() override;

  void EndFrame(host::World& world) override;


 private:
  class Line;

  void Attach(host::World& world);
  void WatchMap(shardkeep::Map& map);
  void WatchEnemy(shardkeep::Enemy& enemy);
  void WatchTower(shardkeep::Tower& tower);
  void WatchHero(shardkeep::Character& hero);
  void LookAtScenes();
  void LookAtScreens();
  void LookAtLevel();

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

  std::set<std::string> scenes_;
  std::vector<std::pair<std::string, host::Ref<shardkeep::AMenu>>> screens_;
  std::map<std::string, bool> shown_;
  host::Ref<shardkeep::Map> map_;
  host::Ref<shardkeep::Character> hero_;
  bool heroAlive_ = true;
  // Enemies watched: object id -> the trace's own number for it, given in order of first
  // sight, so two runs of one seed number them alike whatever else the process made before.
  std::map<std::uint64_t, long long> enemies_;
  std::set<long long> deadEnemies_;
  std::set<std::uint64_t> towers_;
  int waveStarts_ = 0;
  int waveEnds_ = 0;
  int levelPlayed_ = 0;
};

}  // namespace app
