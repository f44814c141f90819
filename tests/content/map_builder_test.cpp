#include "content/map_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/crystal.h"
#include "core/map.h"
#include "hero/character.h"
#include "host/assets.h"
#include "host/log.h"
#include "host/navigation.h"
#include "host/physics.h"
#include "host/random.h"
#include "host/render.h"
#include "support/game/home_fixture.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"
#include "towers/tower_placer.h"
#include "util/brim_utils.h"
#include "waves/object_pool.h"
#include "waves/spawner.h"
#include "waves/wave_manager.h"

namespace shardkeep {
namespace {

using content::MapContent;
using content::MapLayout;
using host::Vec3;
using testing::kFrame;

const std::vector<std::string> kMaps = {"Map1", "Map2", "Map3"};

// The home scene's registry with a shipped map built into a scene of its own.
struct MapField : testing::HomeFixture {
  WaveManager& waves = world.CreateObject("waves").Add<WaveManager>();
  BrimUtils& utils = world.CreateObject("utils").Add<BrimUtils>();
  host::Assets assets{host::Assets::DefaultRoot()};
  MapContent content;
  host::Scene* scene = nullptr;
  Map* map = nullptr;

  void Build(const std::string& name) {
    content = content::LoadMapContent(assets, "maps/" + name + ".json");
    scene = &world.CreateScene(name);
    map = &content::BuildMap(*scene, content);
    world.Frame(kFrame);  // first frames: the pool fills, spawners find their paths
  }

  const MapLayout& layout() const { return *content.layout; }
  host::SceneObject& Child(const char* name) {
    host::Transform* child = map->GetTransform().FindChild(name);
    if (!child) throw std::runtime_error(std::string("the map root has no ") + name);
    return child->Owner();
  }
  // The placer's verdict with the hero standing on the ground two units short of `probe` and
  // facing it, so that its probe point is `probe`.
  bool DropValidAt(const Vec3& probe, const Vec3& heading) {
    Character* hero = map->Owner().GetInChildren<Character>();
    if (!hero || !hero->placer) throw std::runtime_error("the map's hero has no placer");
    player.Character = host::Ref<Character>(*hero);
    host::Transform& self = hero->GetTransform();
    self.SetPositionAndRotation(probe - heading * TowerPlacer::DISTANCE,
                                host::LookRotation(heading));
    player.PlaceTower("Archer");
    world.Frame(kFrame);
    const bool valid = hero->placer->isPlacementValid();
    player.CancelPlacing();
    world.Frame(kFrame);
    return valid;
  }
  host::NavPath PathFrom(const Vec3& from, const Vec3& to) {
    host::NavPath path;
    host::Navigation::Of(world).CalculatePath(from, to, EnemySpawner::AREA_GROUND, path);
    return path;
  }
};

struct ShippedMap : MapField, ::testing::WithParamInterface<std::string> {};

INSTANTIATE_TEST_SUITE_P(Maps, ShippedMap, ::testing::ValuesIn(kMaps),
                         [](const auto& info) { return info.param; });

TEST_P(ShippedMap, BuildsWithItsLevelDataAndSingletons) {
  const std::string& name = GetParam();
  Build(name);
  const MapLayout& layout = *content.layout;
  ASSERT_EQ(scene->RootCount(), 1u);
  host::SceneObject& root = *scene->Roots().front();
  EXPECT_EQ(root.Name(), name);
  EXPECT_EQ(root.Get<Map>(), map);
  EXPECT_EQ(game.map.Get(), map);

  // The level data of the root.
  ASSERT_TRUE(map->waveSet);
  EXPECT_EQ(map->waveSet->waves.size(), layout.waveSet.waves.size());
  Crystal* crystal = map->crystal.Get();
  ASSERT_NE(crystal, nullptr);
  EXPECT_EQ(crystal->maxHealth, layout.crystal.maxHealth);
  EXPECT_EQ(crystal->currentHealth(), layout.crystal.maxHealth);
  EXPECT_EQ(crystal->GetTransform().Position(), layout.crystal.position);
  ASSERT_TRUE(map->spawnPlayer);
  EXPECT_EQ(map->spawnPlayer->GetTransform().Position(), layout.playerSpawn);
  Character* hero = root.GetInChildren<Character>();
  ASSERT_NE(hero, nullptr);
  EXPECT_LT(host::Distance(hero->GetTransform().Position(), layout.playerSpawn), 0.3f);

  // Solid ground on the layer the hero and the placer stand on; obstacles and water apart.
  const struct {
    const char* folder;
    std::size_t count;
    const char* layer;
  } solids[] = {{"Ground", layout.ground.size(), "Default"},
                {"Obstacles", layout.obstacles.size(), "Obstacle"},
                {"Water", layout.water ? 1u : 0u, "Water"}};
  for (const auto& solid : solids) {
    SCOPED_TRACE(solid.folder);
    const auto colliders = Child(solid.folder).GetAllInChildren<host::BoxCollider>();
    EXPECT_EQ(colliders.size(), solid.count);
    for (host::BoxCollider* collider : colliders) {
      EXPECT_EQ(collider->Owner().Layer(), host::Layers::IndexOf(world, solid.layer));
      EXPECT_FALSE(collider->Owner().GetAllInChildren<host::Renderer>().empty());
    }
  }

  // The pool holds every kind the waves ask for, filled to its capacity.
  ObjectPool* pool = ObjectPool::Instance(world);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(&pool->Owner().GetScene(), scene);
  ASSERT_EQ(pool->_rawDatas.size(), layout.pool.size());
  for (std::size_t i = 0; i < layout.pool.size(); ++i) {
    EXPECT_EQ(pool->_rawDatas[i].name, content.enemies[i].tag());
    EXPECT_EQ(pool->Instances(pool->_rawDatas[i].name).size(),
              static_cast<std::size_t>(layout.pool[i].capacity));
  }

  // The build menu's towers, in the file's order, each with its template.
  TowerManager* registry = TowerManager::Instance(world);
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(&registry->Owner().GetScene(), scene);
  std::vector<std::string> offered;
  for (const auto& data : TowerManager::GetTowersData(world)) {
    offered.push_back(data->name);
    EXPECT_NE(TowerManager::GetTowerPrefab(world, data->name), nullptr) << data->name;
  }
  EXPECT_EQ(offered, (std::vector<std::string>{"Sentry", "Archer", "Mortar"}));

  // Spawners with a hidden portal and a whole road to the crystal.
  const auto spawners = root.GetAllInChildren<EnemySpawner>();
  ASSERT_EQ(spawners.size(), layout.spawners.size());
  for (EnemySpawner* spawner : spawners) {
    ASSERT_TRUE(spawner->spawnPoint && spawner->_portalFx);
    EXPECT_FALSE(spawner->_portalFx->Owner().ActiveSelf());
    EXPECT_EQ(spawner->path().status, host::NavPathStatus::Complete) << spawner->Owner().Name();
  }
}

TEST_P(ShippedMap, BuildSpotsAreReachableAndMarkedGroundIsNot) {
  Build(GetParam());
  const MapLayout& layout = *content.layout;
  host::Navigation& nav = host::Navigation::Of(world);
  const Vec3 gate = layout.spawners.front().position;

  EXPECT_TRUE(PathFrom(gate, layout.playerSpawn).IsComplete()) << "the hero's spawn";
  for (const Vec3& spot : layout.buildSpots) {
    const auto onMesh = nav.SamplePosition(spot, 0.5f);
    ASSERT_TRUE(onMesh) << "spot " << spot.x << ", " << spot.z << " is off the mesh";
    EXPECT_LT(host::Distance(*onMesh, spot), 0.2f);
    EXPECT_TRUE(PathFrom(gate, spot).IsComplete()) << spot.x << ", " << spot.z;
  }
  for (const content::Obstacle& obstacle : layout.obstacles) {
    const Vec3 foot{obstacle.center.x, 0, obstacle.center.z};
    EXPECT_FALSE(nav.SamplePosition(foot, 0.2f)) << "walkable inside an obstacle";
  }
  for (const content::GroundPiece& piece : layout.ground) {
    if (piece.reachable) continue;
    const Vec3 top{piece.center.x, piece.Top(), piece.center.z};
    ASSERT_TRUE(nav.SamplePosition(top, 0.5f)) << "marked ground is not on the mesh at all";
    const host::NavPath path = PathFrom(gate, top);
    EXPECT_EQ(path.status, host::NavPathStatus::Partial);
    EXPECT_GT(host::Distance(path.corners.back(), top), 1.0f);
  }
}

// Only the field's ground bears a tower: the water around it, the hedges and the rocks stop the
// probe and show the invalid tint, however much ground lies below them.
TEST_F(MapField, MapOneBearsTowersOnlyOnItsGround) {
  Build("Map1");
  const Vec3 north{0, 0, 1}, east{1, 0, 0};
  struct Case {
    const char* name;
    Vec3 probe, heading;
    bool valid;
  };
  const Case cases[] = {
      {"open ground", {0, 0, 7}, north, true},
      {"ground just short of a hedge", {0, 0, 11.5f}, north, true},
      {"the water past the side", {7.5f, 0, 8}, east, false},
      {"the water past the far end", {0, 0, 38.5f}, north, false},
      {"a rock", {4.3f, 0, 4}, north, false},
      {"a hedge", {0, 0, 13}, north, false},
  };
  for (const Case& c : cases) EXPECT_EQ(DropValidAt(c.probe, c.heading), c.valid) << c.name;
  EXPECT_TRUE(TowerManager::Instance(world)->towers().empty());
}

// The bot's spots, and any player who drops a tower on one, must get a tower there.
TEST_P(ShippedMap, EveryBuildSpotBearsATower) {
  Build(GetParam());
  for (const Vec3& spot : layout().buildSpots) {
    const Vec3 fromSpawn = spot - layout().playerSpawn;
    const Vec3 heading = glm::normalize(Vec3(fromSpawn.x, 0, fromSpawn.z));
    EXPECT_TRUE(DropValidAt(spot, heading)) << spot.x << ", " << spot.z;
  }
}

// What a player meets from map to map: more gates, more and longer waves, more kinds at once.
TEST(MapDifficulty, RisesFromMapToMap) {
  host::Assets assets{host::Assets::DefaultRoot()};
  struct Measure {
    std::size_t spawners, waves;
    int enemies;
    std::size_t kindsInLastWave;
  };
  std::vector<Measure> measures;
  std::vector<content::GroundPiece> ground;  // of every map
  for (const std::string& name : kMaps) {
    const MapLayout layout = *content::LoadMapContent(assets, "maps/" + name + ".json").layout;
    ground.insert(ground.end(), layout.ground.begin(), layout.ground.end());
    Measure m{layout.spawners.size(), layout.waveSet.waves.size(), 0,
              layout.waveSet.waves.back().enemies.size()};
    for (const Wave& wave : layout.waveSet.waves) m.enemies += wave.amount;
    measures.push_back(m);
  }
  EXPECT_LE(measures[0].spawners, 2u);
  EXPECT_LE(measures[0].waves, 4u);
  for (std::size_t i = 1; i < measures.size(); ++i) {
    SCOPED_TRACE(kMaps[i]);
    EXPECT_GE(measures[i].spawners, measures[i - 1].spawners);
    EXPECT_GT(measures[i].waves, measures[i - 1].waves);
    EXPECT_GT(measures[i].enemies, measures[i - 1].enemies);
    EXPECT_GE(measures[i].kindsInLastWave, measures[i - 1].kindsInLastWave);
  }
  EXPECT_GT(measures[2].spawners, measures[0].spawners);
  EXPECT_TRUE(std::any_of(ground.begin(), ground.end(), [](const auto& piece) {
    return !piece.reachable;
  })) << "no map has ground the enemies cannot reach";
}

// Map1's first wave against two archers on the first build spots, with the hero standing by:
// the towers kill every enemy, each kill pays, the crystal is untouched and the pool never has
// to grow.
TEST_F(MapField, MapOnesFirstWaveFallsToTwoArchersOnItsBuildSpots) {
  world.GetRandom().Seed(20260105);
  Build("Map1");
  host::TemplateRef archer = TowerManager::GetTowerPrefab(world, "Archer");
  ASSERT_NE(archer, nullptr);
  for (std::size_t i = 0; i < 2; ++i) {
    host::SceneObject& copy = archer->Instantiate(world, layout().buildSpots[i],
                                                  host::QuatIdentity(), &map->GetTransform());
    copy.Get<Tower>()->Place();
  }
  ASSERT_EQ(TowerManager::Instance(world)->towers().size(), 2u);

  host::LogCapture log;
  int wavesEnded = 0;
  waves.onWaveEnd.Add([&] { ++wavesEnded; });
  game.SetState(Game::States::Playing);
  map->StartFirstWave();
  for (int frame = 0; frame < 60 * 90 && wavesEnded == 0; ++frame) world.Frame(kFrame);

  const int amount = layout().waveSet.waves.front().amount;
  ASSERT_EQ(wavesEnded, 1) << "the first wave was never cleared";
  EXPECT_EQ(data.coin(), 200 + 10 * amount);
  EXPECT_EQ(map->crystal->currentHealth(), layout().crystal.maxHealth);
  EXPECT_EQ(TowerManager::Instance(world)->towers().size(), 2u);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace
}  // namespace shardkeep
