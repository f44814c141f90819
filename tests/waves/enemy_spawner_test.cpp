/*
 * Runs an EnemySpawner in a small map scene and follows enemies from the pool to the map's enemy
 * list. The fixture bakes the ground, places crystal and spawn point at opposite ends, and runs
 * one frame so that path and pool are ready before a test starts a wave. The tests then advance
 * world time, with one enemy due per second of delay.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/crystal.h"
#include "core/map.h"
#include "enemies/enemy.h"
#include "host/navigation.h"
#include "host/render.h"
#include "host/template.h"
#include "waves/object_pool.h"
#include "waves_fixture.h"

namespace shardkeep {
namespace {

using testing::kFrame;
using testing::MakeSet;
using testing::OnlyKind;

// The builder captures the shared pointer by value, so the settings live as long as the template,
// and the enemies built from it all share one EnemyData.
host::TemplateRef EnemyTemplate(std::shared_ptr<const EnemyData> settings) {
  return std::make_shared<host::Template>(
      "goblin", [settings](host::World& world, host::Transform* parent) -> host::SceneObject& {
        host::SceneObject& object = world.CreateObject("goblin", parent);
        object.Add<Enemy>().settings = settings;
        return object;
      });
}

// A map scene: ground, a crystal at one end, a spawner with a portal at the other, and a pool.
struct EnemySpawnerTest : testing::WavesFixture {
  host::Scene& level = world.CreateScene("Map1");
  host::SceneObject& root = level.CreateObject("Map1");
  Map& map = root.Add<Map>();
  host::SceneObject& crystalObject = world.CreateObject("crystal", &root.GetTransform());
  Crystal& crystal = crystalObject.Add<Crystal>();
  host::SceneObject& poolObject = world.CreateObject("pool", &root.GetTransform());
  ObjectPool& pool = poolObject.Add<ObjectPool>();
  host::SceneObject& spawnerObject = world.CreateObject("spawner", &root.GetTransform());
  host::SceneObject& point = world.CreateObject("point", &spawnerObject.GetTransform());
  host::SceneObject& portalObject = world.CreateObject("portal", &spawnerObject.GetTransform());
  host::ParticleEffect& portal = portalObject.Add<host::ParticleEffect>();
  // A pointer, unlike the references above, because the spawner is added only in the constructor
  // body, once its object has been switched off.
  EnemySpawner* spawner = nullptr;

  EnemySpawnerTest() {
    auto settings = std::make_shared<EnemyData>();
    settings->health = 7;
    settings->attackRange = 4;
    host::NavGeometry ground;
    ground.AddBox({0, -0.5f, 0}, {30, 1, 30});
    // The ground must be baked before the first frame, when the spawner works out its path. EXPECT
    // is used because the ASSERT macros return from the function and can't be used in a
    // constructor.
    EXPECT_TRUE(host::Navigation::Of(world).Bake(ground));
    map.crystal = host::Ref<Crystal>(crystal);
    crystalObject.GetTransform().SetPosition({0, 0, 10});
    point.GetTransform().SetPosition({0, 0, -10});
    // The half turn makes the rotation check meaningful: an enemy left at the default rotation
    // would fail it.
    point.GetTransform().SetRotation(host::EulerDegrees(0, 180, 0));
    portal.looping = true;
    portalObject.SetActive(false);
    pool._rawDatas = {{"goblin", EnemyTemplate(settings), 3}};
    // The object is off while the spawner is added, so its spawn point, portal and delay are
    // filled in before it first becomes active.
    spawnerObject.SetActive(false);
    spawner = &spawnerObject.Add<EnemySpawner>();
    spawner->spawnPoint = host::Ref<host::SceneObject>(point);
    spawner->_portalFx = host::Ref<host::ParticleEffect>(portal);
    spawner->delay = 1;
    spawnerObject.SetActive(true);
    world.Frame(kFrame);  // first frames: the path and the pool
  }
};

TEST_F(EnemySpawnerTest, LeadsItsPathFromTheSpawnPointToTheCrystal) {
  const host::NavPath& path = spawner->path();
  ASSERT_TRUE(path.IsComplete());
  EXPECT_LT(host::Distance(path.corners.front(), {0, 0, -10}), 0.5f);
  EXPECT_LT(host::Distance(path.corners.back(), {0, 0, 10}), 0.5f);
}

TEST_F(EnemySpawnerTest, StartsEachEnemyAtTheSpawnPointUnderTheLevel) {
  WaveManager::StartSet(world, MakeSet({{2, OnlyKind("goblin")}}));
  while (!waves.hasWaveStarted()) world.Frame(kFrame);
  EXPECT_TRUE(spawner->active());
  EXPECT_TRUE(portalObject.ActiveSelf());
  EXPECT_TRUE(portal.IsPlaying());
  // The first enemy comes with the start of the wave, not one delay later.
  ASSERT_EQ(map.GetEnemies().size(), 1u);

  Enemy& enemy = *map.GetEnemies()[0];
  EXPECT_EQ(enemy.Owner().Parent(), &root);
  EXPECT_TRUE(enemy.Owner().ActiveSelf());
  EXPECT_LT(host::Distance(enemy.GetTransform().Position(), {0, 0, -10}), 1e-4f);
  // A quaternion and its negative describe the same rotation, so the absolute dot product is
  // compared with 1.
  EXPECT_GT(std::abs(glm::dot(enemy.GetTransform().Rotation(), point.GetTransform().Rotation())),
            1 - 1e-5f);
  EXPECT_TRUE(enemy.isAlive());
  // The 7 comes from the shared settings, which shows that the enemy was set up with full health
  // on spawning.
  EXPECT_EQ(enemy.currentHealth(), 7);
  EXPECT_EQ(enemy.path.corners, spawner->path().corners);

  world.RunFor(1);
  ASSERT_EQ(map.GetEnemies().size(), 2u);
  // The second enemy must be another object, since the first is still alive and in use.
  EXPECT_NE(map.GetEnemies()[1].Get(), &enemy);
  world.RunFor(1);  // the third request is refused: off, portal closed
  EXPECT_FALSE(spawner->active());
  EXPECT_FALSE(portalObject.ActiveSelf());
  EXPECT_EQ(map.GetEnemies().size(), 2u);
}

TEST_F(EnemySpawnerTest, WorkingThePathOutAgainStillSpawnsOneEnemyATick) {
  // Together with the first frame the path has now been worked out three times. If each
  // calculation started a spawn loop of its own, several enemies would appear per tick.
  spawner->CalculatePath(EnemySpawner::AREA_GROUND);
  spawner->CalculatePath(EnemySpawner::AREA_GROUND);
  EXPECT_TRUE(spawner->path().IsComplete());
  // Three enemies in the set leave room for a surplus one to show up in the counts of 1 and 2
  // below.
  WaveManager::StartSet(world, MakeSet({{3, OnlyKind("goblin")}}));
  while (!waves.hasWaveStarted()) world.Frame(kFrame);
  EXPECT_EQ(map.GetEnemies().size(), 1u);
  world.RunFor(1);
  EXPECT_EQ(map.GetEnemies().size(), 2u);
}

}  // namespace
}  // namespace shardkeep
