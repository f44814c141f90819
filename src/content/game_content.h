#pragma once

#include <map>
#include <string>
#include <vector>

#include "content/home_builder.h"
#include "host/math.h"

namespace host {
class Assets;
class World;
}  // namespace host

namespace shardkeep::content {

// The game as it starts: the home scene built, the three maps registered to load on top of it.
struct GameContent {
  HomeScene home;
  std::map<std::string, std::vector<host::Vec3>> buildSpots;  // by map name
};

// Reads every map file and the scene bundle before it builds anything, so a broken file stops
// the game at start with its name and field (std::runtime_error, or host::AssetError) instead
// of failing later in the middle of play.
GameContent BuildGame(host::World& world, host::Assets& assets);

}  // namespace shardkeep::content
