// Towers on the small level: placed beside the enemies' road they shoot the wave down, and an
// enemy that reaches a harmless tower breaks it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "content/tower_builder.h"
#include "content/tower_kind.h"
#include "small_level.h"
#include "towers/tower.h"

namespace shardkeep {
namespace {

using testing::kFrame;

struct TowerLevel : testing::SmallLevel {
  std::vector<Tower*> placed;

  void PlaceTowers(const std::vector<host::Vec3>& spots, int damages = -1, int health = -1) {
    content::TowerKind kind = content::LoadTowerKind(*assets, "towers/archer.json");
    auto data = std::make_shared<TowerData>(*kind.data);
    if (damages >= 0) data->damages = damages;
    if (health >= 0) data->health = health;
    kind.data = data;
    host::TemplateRef archer = content::TowerTemplate(kind);
    for (const host::Vec3& spot : spots) {
      host::SceneObject& copy =
          archer->Instantiate(world, spot, host::QuatIdentity(), &mapRoot->GetTransform());
      Tower* tower = copy.Get<Tower>();
      ASSERT_NE(tower, nullptr);
      tower->Place();
      placed.push_back(tower);
    }
  }
};

TEST_F(TowerLevel, TwoTowersShootTheWaveDownAndEachKillPays) {
  Build(100000, {4}, [this] { PlaceTowers({{9, 0, 2.5f}, {-9, 0, -2.5f}}); });
  ASSERT_EQ(TowerManager::Instance(world)->towers().size(), 2u);
  for (int frame = 0; frame < 60 * 120 && build.shownAt.empty() && win.shownAt.empty(); ++frame)
    world.Frame(kFrame);
  // Nothing else hurts the enemies here: the wave ended because the towers killed all four.
  ASSERT_EQ(win.shownAt.size(), 1u) << "the wave was never cleared";
  EXPECT_EQ(data.coin(), 200 + 4 * 10);
  EXPECT_TRUE(crystal->isAlive());
}

TEST_F(TowerLevel, AnEnemyBreaksAHarmlessTowerThatShrinksAndReportsItsDeath) {
  Build(100000, {1}, [this] {
    PlaceTowers({{12, 0, 1.5f}, {-12, 0, 1.5f}}, /*damages=*/0, /*health=*/60);
  });
  int deaths = 0;
  for (Tower* tower : placed) tower->onDeath.Add([&] { ++deaths; });
  for (int frame = 0; frame < 60 * 60 && deaths == 0; ++frame) world.Frame(kFrame);
  ASSERT_EQ(deaths, 1) << "no tower was broken";
  Tower* broken = placed[0]->isAlive() ? placed[1] : placed[0];
  EXPECT_LE(broken->currentHealth(), 0);
  EXPECT_NEAR(broken->GetTransform().LocalScale().x, 0, 1e-4);  // shrunk away, object kept
  EXPECT_TRUE(broken->Owner().IsAlive());
  EXPECT_EQ(TowerManager::Instance(world)->towers().size(), 1u);
  world.RunFor(2.0f);
  EXPECT_EQ(deaths, 1);
}

}  // namespace
}  // namespace shardkeep
