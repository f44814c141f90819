#include <gtest/gtest.h>

#include "battlefield.h"

namespace shardkeep {
namespace {

using host::Vec3;
using testing::Battlefield;
using testing::FighterKind;
using testing::TestEnemy;

// Timed work of one life must not reach into the next life of the same pooled enemy. Each
// second life goes for a tower that is then taken off the registry, so any stale "choose
// afresh" shows as the crystal.
struct PooledEnemy : ::testing::Test {
  Tower& TowerNextLifeGoesFor(Vec3 at) {
    Tower& tower = field.PlaceTower(at);
    field.Respawn(unit, from);
    EXPECT_EQ(unit.target(), &tower);
    TowerManager::RemoveTower(tower);
    return tower;
  }

  Battlefield field;
  const Vec3 from{-12, 0, -4};
  TestEnemy& unit = field.MakeEnemy(FighterKind(), from);
};

TEST_F(PooledEnemy, AStunFromTheLastLifeDoesNotDropTheNextLifesTarget) {
  field.Spawn(unit);
  field.world.RunFor(0.1f);
  unit.brain.ChangeState<EReceiveDamage>();  // the hero's blow
  field.world.RunFor(0.1f);
  field.KillIntoPool(unit);

  Tower& tower = TowerNextLifeGoesFor(from + Vec3(0, 0, 2.5f));  // in aggro range, out of reach
  field.world.RunFor(EReceiveDamage::STUN_TIME);  // well past the old stun's end
  EXPECT_TRUE(unit.brain.In<ETarget>());
  EXPECT_EQ(unit.target(), &tower);
}

TEST_F(PooledEnemy, AGiveUpCountFromTheLastLifeEndsWithIt) {
  field.hero.GetTransform().SetPosition(from + Vec3(2, 0, 0));
  field.Spawn(unit);
  ASSERT_EQ(unit.target(), &field.hero);
  field.hero.GetTransform().SetPosition(from + Vec3(8, 0, 0));
  field.world.RunFor(0.25f);
  ASSERT_TRUE(unit.State<ETarget>().isDeaggro());
  field.KillIntoPool(unit);  // 0.95 s into the 1 s count

  field.hero.GetTransform().SetPosition({14, 0, 6});
  Tower& tower = TowerNextLifeGoesFor(from + Vec3(0, 0, 2.5f));
  EXPECT_FALSE(unit.State<ETarget>().isDeaggro());
  field.world.RunFor(0.6f);
  EXPECT_EQ(unit.target(), &tower);
  EXPECT_EQ(unit.agent.Destination(), tower.GetTransform().Position());

  // The next life gives up on a hero in its own time.
  field.hero.GetTransform().SetPosition(from + Vec3(2, 0, 0));
  unit.enemy.target.Reset();
  field.world.RunFor(0.25f);
  ASSERT_EQ(unit.target(), &field.hero);
  field.hero.GetTransform().SetPosition(from + Vec3(8, 0, 0));
  field.world.RunFor(0.25f);
  EXPECT_TRUE(unit.State<ETarget>().isDeaggro());
  field.world.RunFor(1.0f);
  EXPECT_NE(unit.target(), &field.hero);
}

TEST_F(PooledEnemy, ASwingItsDeathCutOffDoesNotDisarmTheNextLife) {
  Tower& tower = field.PlaceTower(from + Vec3(0, 0, 1.5f));  // straight ahead, within reach
  field.Spawn(unit);
  ASSERT_TRUE(unit.brain.In<EAttack>());
  field.world.RunFor(0.25f);
  ASSERT_TRUE(unit.animator.GetBool("Attack"));
  ASSERT_FALSE(unit.State<EAttack>().canAttack());
  field.KillIntoPool(unit);  // no End event: the swing never finished

  field.Respawn(unit, from);
  ASSERT_EQ(unit.target(), &tower);
  EXPECT_TRUE(unit.State<EAttack>().canAttack());
  field.world.RunFor(0.25f);
  EXPECT_TRUE(unit.animator.GetBool("Attack"));
}

// Within one life: a give-up count started while chasing ends when the chase is left, so it
// cannot cut short the stun that the hero's blow started.
TEST(EnemyStun, IsNotCutShortByAGiveUpCountStartedBeforeIt) {
  Battlefield field;
  const Vec3 from{-12, 0, -4};
  field.hero.GetTransform().SetPosition(from + Vec3(2, 0, 0));
  TestEnemy& unit = field.MakeEnemy(FighterKind(), from);
  field.Spawn(unit);
  ASSERT_EQ(unit.target(), &field.hero);
  field.hero.GetTransform().SetPosition(from + Vec3(8, 0, 0));
  field.world.RunFor(0.25f);
  ASSERT_TRUE(unit.State<ETarget>().isDeaggro());

  unit.brain.ChangeState<EReceiveDamage>();
  EXPECT_FALSE(unit.State<ETarget>().isDeaggro());
  field.world.RunFor(EReceiveDamage::STUN_TIME - 0.1f);
  EXPECT_TRUE(unit.brain.In<EReceiveDamage>());
  EXPECT_EQ(unit.target(), &field.hero);
  field.world.RunFor(0.2f);
  EXPECT_TRUE(unit.brain.In<ETarget>());
}

}  // namespace
}  // namespace shardkeep
