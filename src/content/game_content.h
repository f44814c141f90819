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

// The game as it starts: the home scene built, the maps that read well registered to load on
// top of it.
struct GameContent {
  HomeScene home;
  std::map<std::string, std::vector<host::Vec3>> buildSpots;  // by map name
  std::map<std::string, std::string> brokenMaps;  // why each other map cannot load, by name
};

// Reads every file the game needs before it builds anything. A broken hero, scene bundle or
// screen layout stops the game at start with its name and field (host::AssetError, or
// std::runtime_error); a broken map file is logged and left unregistered, so the rest of the
// game plays and the level flow says so when that map is asked for.
GameContent BuildGame(host::World& world, host::Assets& assets);

}  // namespace shardkeep::content
