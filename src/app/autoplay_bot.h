#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/sword_reach.h"
#include "host/math.h"
#include "host/navigation.h"
#include "host/object.h"

namespace host {
class Button;
class World;
}

namespace shardkeep {
class Character;
class Map;
}  // namespace shardkeep

namespace app {

class InputDriver;

// Plays the game the way a person does, through presses on widgets, the joystick and keys:
// it presses play, buys towers and carries each to a build spot of the map, starts the waves,
// and walks the hero to the enemy nearest the crystal to strike it. A swing starts only when
// the sword can reach an enemy and once the hero's stand-still after the last one is over. It
// looks at the game's objects to decide, and touches nothing but the input.
class AutoplayBot {
 public:
  // The build spots of a map by its scene name; none means the bot only fights.
  using SpotsOf = std::function<std::vector<host::Vec3>(const std::string& map)>;

  struct Summary {
    std::string map;         // the last map played
    std::string result = "none";  // "win", "lose" or "none" (the run stopped first)
    int wavesCleared = 0;    // in the last map played
    int coins = 0;
    double gameSeconds = 0;
    int levelsWon = 0;

    std::string Line() const;
  };

  AutoplayBot(host::World& world, InputDriver& driver, SpotsOf spotsOf, int levels = 1);
  ~AutoplayBot();

  // Before each frame: looks at the game and queues this frame's input.
  void BeforeFrame();
  // The run is over: the last level ended in a win or a loss.
  bool Finished() const { return finished_; }
  // True once a level has ended in a win or a loss.
  bool HasResult() const { return summary_.result != "none"; }
  Summary GetSummary() const;

 private:
  struct Watch;

  bool OnScreens();
  void Build(shardkeep::Character& hero);
  void CarryTo(shardkeep::Character& hero, const host::Vec3& spot);
  void Fight(shardkeep::Character& hero, shardkeep::Map& map);
  // Starts a swing when one would land and the hero is free to make it.
  void Strike(shardkeep::Character& hero, shardkeep::Map& map);
  void Navigate(shardkeep::Character& hero, const host::Vec3& to, float pixels);
  void Push(const host::Vec3& way, float pixels);
  // Taps a shown button and waits a moment; false when there is nothing to tap.
  bool Press(const host::Ref<host::Button>& button, bool letGoOfStick = false);
  void Wait(double seconds);
  void EnterMap(const std::string& name);

  host::World& world_;
  InputDriver& driver_;
  SpotsOf spotsOf_;
  int levels_;
  std::unique_ptr<Watch> watch_;

  bool finished_ = false;
  Summary summary_;
  std::string mapName_;
  double nextActionAt_ = 0;  // run clock
  double nextStrikeAt_ = 0;  // game clock
  host::Ref<shardkeep::Character> reachOf_;  // the hero `reach_` was worked out for
  SwordReach reach_;

  std::vector<host::Vec3> spots_;
  std::set<std::size_t> usedSpots_;
  std::optional<std::size_t> carryingTo_;
  double carryStartedAt_ = 0;
  int settleFrames_ = 0;
  int bought_ = 0;
  host::Vec2 stickAnchor_{0, 0};
  host::NavPath path_;
  host::Vec3 pathGoal_{0, 0, 0};
  double pathAt_ = -1e9;
};

}  // namespace app
