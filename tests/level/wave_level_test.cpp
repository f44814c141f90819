// The small level played through with real enemies: they walk the baked navigation mesh from
// two spawners to the crystal and fight it, or die to direct damage.
#include <gtest/gtest.h>

#include <vector>

#include "small_level.h"

namespace shardkeep {
namespace {

using testing::kFrame;
using testing::SmallLevel;

TEST_F(SmallLevel, EnemiesWalkToTheCrystalAndTheLevelIsLost) {
  Build(100, {6});
  bool reachedCrystal = false;
  for (int frame = 0; frame < 60 * 90 && lose.shownAt.empty(); ++frame) {
    world.Frame(kFrame);
    if (EnemiesNear(crystal->GetTransform().Position(), 3.5f) > 0) reachedCrystal = true;
  }
  EXPECT_TRUE(reachedCrystal);
  ASSERT_GT(crystalDiedAt, 0) << "the crystal was never destroyed";
  EXPECT_FALSE(crystal->isAlive());
  ASSERT_EQ(lose.shownAt.size(), 1u);
  EXPECT_NEAR(lose.shownAt[0] - crystalDiedAt, 1.5, 2 * kFrame);
  EXPECT_TRUE(win.shownAt.empty());
}

TEST_F(SmallLevel, KilledEnemiesPayAndTheLastWaveWins) {
  Build(1000, {3, 2});
  int kills = 0;
  auto killEveryone = [&] {
    for (auto& enemy : std::vector<host::Ref<Enemy>>(map->GetEnemies()))
      if (enemy && enemy->isAlive()) {
        enemy->TakeDamages(10000);
        ++kills;
      }
  };
  for (int frame = 0; frame < 60 * 30 && build.shownAt.empty(); ++frame) {
    world.Frame(kFrame);
    killEveryone();
  }
  ASSERT_EQ(build.shownAt.size(), 1u) << "the first wave never ended";
  EXPECT_EQ(kills, 3);
  world.RunFor(1.0f);  // deaths pay 0.6 s after the kill
  EXPECT_EQ(data.coin(), 200 + 3 * 10);

  waves.onWaveStart.Invoke();  // the build menu's start button, as the battle controls relay it
  for (int frame = 0; frame < 60 * 30 && win.shownAt.empty(); ++frame) {
    world.Frame(kFrame);
    killEveryone();
  }
  ASSERT_EQ(win.shownAt.size(), 1u) << "the last wave never ended";
  EXPECT_EQ(kills, 5);
  EXPECT_EQ(data.coin(), 200 + 5 * 10);
  EXPECT_TRUE(lose.shownAt.empty());
  EXPECT_TRUE(crystal->isAlive());
}

}  // namespace
}  // namespace shardkeep
