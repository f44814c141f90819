#pragma once

#include <map>
#include <string>

#include "core/brim_behaviour.h"
#include "host/async.h"
#include "host/event.h"
#include "host/object.h"

namespace shardkeep {

// Carries out the moves the menus ask for: play the stored level, play a named map, restart
// the map, go back home, with the loading screen shown meanwhile. A map that does not load
// brings the player back to the home menu with a notice, the stored level as it was.
class ScenesManager : public BrimBehaviour {
 public:
  // Playing starts this long (game time) after the map has loaded.
  static constexpr float START_DELAY = 0.2f;
  static constexpr int START_COINS = 200;

  static ScenesManager* Instance(const host::World& world) {
    return world.Services().Get<ScenesManager>();
  }

  // Why a map cannot be loaded, by scene name, as the content found it at start ("file: field:
  // problem"); the failure's message carries it.
  std::map<std::string, std::string> brokenMaps;
  // A map failed to load and the game is back home; with the map's name.
  host::Event<std::string> onMapFailed;

  // Keeps the coins and marks the first wave.
  void LoadMap();
  // Resets the coins, leaves the first-wave mark alone.
  void LoadMap(const std::string& name);
  // Only from inside a level: needs a loaded map.
  void ReloadScene();
  // With no map loaded, goes home at once.
  void BackHomeMenu();

  const host::LoadedScene& scene() const { return _scene; }
  // "Map" + level, the level kept within 1..mapCount: the scene bundle's maps are the levels,
  // and past the last one the last map plays again.
  static std::string MapNameForLevel(int level, int mapCount);
  // The line the home screen shows when `name` failed to load.
  static std::string FailureNotice(const std::string& name);

 protected:
  void OnCreated() override;

 private:
  // What a move does once its map has loaded, before the level starts.
  enum class OnLoaded { MarkFirstWave, ResetCoins };

  void StartMove();
  void LoadScene(const std::string& name, OnLoaded then);
  void OnMapLoaded(host::LoadedScene handle);
  void OnMapFailed(const std::string& name);

  host::LoadedScene _scene;
};

}  // namespace shardkeep
