#include "content/game_content.h"

#include "content/hero_kind.h"
#include "content/map_builder.h"
#include "host/assets.h"
#include "host/world.h"
#include "loading/bundle_scriptable_object.h"
#include "loading/scenes_manager.h"

namespace shardkeep::content {

GameContent BuildGame(host::World& world, host::Assets& assets) {
  LoadHero(assets);  // every map needs the hero: without it no level could play at all
  auto bundle = LoadSceneBundle(assets);
  GameContent game;
  // One map at a time, so each failure is known by the map it belongs to.
  for (const std::string& name : bundle->SceneNames()) {
    MapScenes map = RegisterMapScenes(world, assets, {name});
    if (map.ok()) {
      game.buildSpots[name] = std::move(map.buildSpots[name]);
      continue;
    }
    std::string why;
    for (const std::string& error : map.errors) why += (why.empty() ? "" : "; ") + error;
    game.brokenMaps[name] = why;
  }
  game.home = BuildHomeScene(world, assets, std::move(bundle));
  game.home.scenes->brokenMaps = game.brokenMaps;
  return game;
}

}  // namespace shardkeep::content
