// The map scenes through the level flow's own scene handler: each map brings its pool and tower
// registry, and swapping maps leaves only the new ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/map_builder.h"
#include "core/brim_manager.h"
#include "core/data_manager.h"
#include "core/game.h"
#include "core/map.h"
#include "hero/cam.h"
#include "hero/character.h"
#include "host/assets.h"
#include "host/log.h"
#include "host/world.h"
#include "loading/resources_manager.h"
#include "loading/scene_handler.h"
#include "towers/player.h"
#include "towers/tower_manager.h"
#include "util/brim_utils.h"
#include "waves/object_pool.h"
#include "waves/wave_manager.h"

namespace shardkeep {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The home scene with the registry and a resources manager that knows the shipped bundle.
struct Home {
  host::World world{"Home"};
  host::Assets assets{host::Assets::DefaultRoot()};
  // Members are initialized in the order they are declared, so world and assets must stay above
  // this line.
  content::MapScenes maps = content::RegisterMapScenes(world, assets);
  // Points at a component that lives in world; the constructor fills it in.
  Game* game = nullptr;
  ResourcesManager* resources = nullptr;
  // One handle per finished load, oldest first, so back() is the current map's scene.
  std::vector<host::LoadedScene> loads;

  Home() {
    host::World::Batch batch(world);
    world.CreateObject("kit").Add<BrimManager>();
    game = &world.CreateObject("game").Add<Game>();
    world.CreateObject("data").Add<DataManager>();
    resources = &world.CreateObject("resources").Add<ResourcesManager>();
    // The bundle has to be in place before the first Load, since the manager is asked for scenes
    // by name.
    resources->_bundleScene = content::LoadSceneBundle(assets);
    world.CreateObject("player").Add<Player>();
    world.CreateObject("cam").Add<Cam>();
    world.CreateObject("waves").Add<WaveManager>();
    world.CreateObject("utils").Add<BrimUtils>();
  }

  // Requests a map and runs two frames for it to finish. The callback stores the handle through
  // this, so a Home must not move while a load is pending. Callers check the size of loads
  // afterwards, which exposes a load that did not complete.
  void Load(const std::string& name) {
    resources->sceneManager->LoadScene(name, [this](host::LoadedScene handle) {
      loads.push_back(handle);
    });
    world.Frame(kFrame);
    world.Frame(kFrame);
  }
  template <class T>
  std::vector<T*> All() const {
    // Inactive objects count too, so a leftover of the old map cannot hide by being switched off.
    return world.FindAll<T>(/*includeInactive=*/true);
  }
};

TEST(MapScenesInFlow, SwappingMapsLeavesOnlyTheNewMapsPoolAndTowerRegistry) {
  Home home;
  ASSERT_TRUE(home.maps.ok());
  host::LogCapture log;

  home.Load("Map1");
  // Fatal, because back() on an empty vector is undefined.
  ASSERT_EQ(home.loads.size(), 1u);
  host::Scene* first = home.loads.back().scene.Get();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(home.All<ObjectPool>().size(), 1u);
  EXPECT_EQ(&ObjectPool::Instance(home.world)->Owner().GetScene(), first);
  EXPECT_EQ(&TowerManager::Instance(home.world)->Owner().GetScene(), first);
  // Map1 fills six Grunts and Map2 eight, so the number shows which layout the pool was built
  // from.
  EXPECT_EQ(ObjectPool::Instance(home.world)->Instances("Grunt").size(), 6u);

  home.Load("Map2");  // the handler builds Map2 in the frame that unloads Map1
  ASSERT_EQ(home.loads.size(), 2u);
  host::Scene* second = home.loads.back().scene.Get();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(home.world.FindScene("Map1"), nullptr);

  const auto pools = home.All<ObjectPool>();
  const auto registries = home.All<TowerManager>();
  ASSERT_EQ(pools.size(), 1u);
  ASSERT_EQ(registries.size(), 1u);
  // One pool in the world is not enough: Instance must also have moved on to it from the pool of
  // the unloaded map.
  EXPECT_EQ(ObjectPool::Instance(home.world), pools.front());
  EXPECT_EQ(TowerManager::Instance(home.world), registries.front());
  EXPECT_EQ(&pools.front()->Owner().GetScene(), second);
  EXPECT_EQ(&registries.front()->Owner().GetScene(), second);
  EXPECT_EQ(pools.front()->Instances("Grunt").size(), 8u) << "filled from Map2's layout";
  EXPECT_EQ(TowerManager::GetTowersData(home.world).size(), 3u);
  ASSERT_NE(home.game->map.Get(), nullptr);
  EXPECT_EQ(&home.game->map->Owner().GetScene(), second);
  // Each map brings a hero, so a second one here would be Map1's left behind.
  EXPECT_EQ(home.All<Character>().size(), 1u);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();

  // Restarting the same map goes the same way.
  home.Load("Map2");
  ASSERT_EQ(home.loads.size(), 3u);
  ASSERT_EQ(home.All<ObjectPool>().size(), 1u);
  // Both scenes are called Map2 this time, so a lookup by name could not tell old from new. The
  // pool's scene is compared with the newest handle instead.
  EXPECT_EQ(&ObjectPool::Instance(home.world)->Owner().GetScene(), home.loads.back().scene.Get());
  EXPECT_EQ(home.All<TowerManager>().size(), 1u);
}

}  // namespace
}  // namespace shardkeep
