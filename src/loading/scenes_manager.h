#pragma once

#include <string>

#include "core/brim_behaviour.h"
#include "host/async.h"
#include "host/object.h"

namespace shardkeep {

// Carries out the moves the menus ask for: play the stored level, play a named map, restart
// the map, go back home, with the loading screen shown meanwhile.
class ScenesManager : public BrimBehaviour {
 public:
  // Playing starts this long (game time) after the map has loaded.
  static constexpr float START_DELAY = 0.2f;
  static constexpr int MAX_MAP = 3;
  static constexpr int START_COINS = 200;

  static ScenesManager* Instance() { return instance_.Get(); }

  // Keeps the coins and marks the first wave.
  void LoadMap();
  // Resets the coins, leaves the first-wave mark alone.
  void LoadMap(const std::string& name);
  // Only from inside a level: needs a loaded map.
  void ReloadScene();
  void BackHomeMenu();

  const host::LoadedScene& scene() const { return _scene; }
  // "Map" + level, the level capped at MAX_MAP.
  static std::string MapNameForLevel(int level);

 protected:
  void OnCreated() override;

 private:
  void StartMove();
  void OnMapLoaded(host::LoadedScene handle);

  host::LoadedScene _scene;

  static inline host::Ref<ScenesManager> instance_;
};

}  // namespace shardkeep
