// A map layout file (maps/Map1.json) read the way the game registers its maps at start: the hero
// first, then the layout and every enemy, tower, animator, state list and projectile it names.
// A refused layout must leave an error naming the file; an accepted one registers its scene.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/enemy_kind.h"
#include "content/hero_builder.h"
#include "content/map_builder.h"
#include "content/tower_kind.h"
#include "fuzz_support.h"
#include "host/assets.h"
#include "host/world.h"

namespace {

using namespace fuzz_support;
namespace content = shardkeep::content;

constexpr std::string_view kScene = "Map1";

// What the real files give, held so that dropping unused assets keeps them cached.
struct RealAssets {
  std::vector<std::shared_ptr<const host::Json>> documents;
  content::HeroAssets hero;
  std::vector<content::EnemyKind> enemies;
  std::vector<content::TowerKind> towers;
};

RealAssets Keep(host::Assets& assets) {
  QuietLog log;
  RealAssets kept;
  for (const char* folder : {"animators", "enemies", "hero", "projectiles", "states", "towers"})
    for (const std::string& path : assets.List(folder, "json"))
      kept.documents.push_back(assets.LoadJson(path));
  kept.hero = content::LoadHero(assets);
  kept.enemies = content::LoadEnemyKinds(assets);
  kept.towers = content::LoadTowerKinds(assets);
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const AssetMirror mirror("map_layout", {"maps/Map1.json"});
  // One store for every input, as the game has one: the real files stay read and cached, while
  // whatever the layout brought in is dropped after each input, so the next one reads afresh.
  static host::Assets assets(mirror.Root());
  static const RealAssets kept = Keep(assets);
  (void)kept;

  mirror.Write("maps/Map1.json", AsText(data, size));
  QuietLog log;
  content::MapScenes scenes;
  {
    host::World world;
    scenes = content::RegisterMapScenes(world, assets, {std::string(kScene)});
  }
  assets.DropUnused();

  if (scenes.ok()) {
    Require(scenes.registered.size() == 1, "an accepted layout whose scene is not registered");
    return 0;
  }
  Require(scenes.registered.empty(), "a refused layout whose scene is registered anyway");
  Require(log.Errors(), "a refused layout that logged nothing");
  for (const std::string& error : scenes.errors) {
    Show(error);
    // "assets/maps/Map1.json: crystal.position: stands on no ground piece"
    Require(error.starts_with("assets/"), "a layout error that names no file");
    Require(error.find(": ") != std::string::npos && !error.ends_with(": "),
            "a layout error that says nothing is wrong");
  }
  return 0;
}
