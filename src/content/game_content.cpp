#include "content/game_content.h"

#include <stdexcept>

#include "content/map_builder.h"
#include "host/assets.h"
#include "host/world.h"

namespace shardkeep::content {

GameContent BuildGame(host::World& world, host::Assets& assets) {
  MapScenes maps = RegisterMapScenes(world, assets);
  if (!maps.ok()) {
    std::string message = "a map file is broken:";
    for (const std::string& error : maps.errors) message += "\n  " + error;
    throw std::runtime_error(message);
  }
  auto bundle = LoadSceneBundle(assets);
  GameContent game;
  game.home = BuildHomeScene(world, assets, std::move(bundle));
  game.buildSpots = std::move(maps.buildSpots);
  return game;
}

}  // namespace shardkeep::content
