#include <gtest/gtest.h>

#include "battlefield.h"

namespace shardkeep {
namespace {

using host::Vec3;
using testing::Battlefield;
using testing::FighterKind;
using testing::TestEnemy;

// The enemy faces +z; its tower stands 1.5 units off, within reach.
struct EnemyAttack : ::testing::Test {
  void Start(Vec3 towerOffset) {
    tower = &field.PlaceTower(at + towerOffset);
    field.Spawn(unit);
    ASSERT_EQ(unit.target(), tower);
    ASSERT_TRUE(unit.brain.In<EAttack>());
  }
  bool TriggerSet() const { return unit.animator.GetBool("Attack"); }
  const EAttack& attack() const { return unit.State<EAttack>(); }

  Battlefield field;
  const Vec3 at{-12, 0, 0};
  TestEnemy& unit = field.MakeEnemy(FighterKind(), at);
  Tower* tower = nullptr;
};

TEST_F(EnemyAttack, AStraightAheadTargetIsStruckWithoutATurn) {
  Start({0, 0, 1.5f});
  field.world.RunFor(0.25f);  // the first attack tick, 0.2 s in
  EXPECT_TRUE(TriggerSet());
  EXPECT_FALSE(attack().canAttack());
}

TEST_F(EnemyAttack, ATurnCutShortByTheNextTickLeavesTheEnemyFreeToAttackAgain) {
  Start({1.5f, 0, 0});  // 90 degrees off: a 0.25 s turn, longer than a tick
  field.world.RunFor(0.25f);
  EXPECT_FALSE(attack().canAttack()) << "turning";
  field.world.RunFor(0.2f);  // the tick at 0.4 s left EAttack and killed the turn
  EXPECT_FALSE(TriggerSet());
  EXPECT_TRUE(attack().canAttack());

  field.world.RunFor(0.25f);  // the tick at 0.6 s finishes the little turn that is left
  EXPECT_TRUE(TriggerSet());
  EXPECT_GT(glm::dot(unit.transform().Forward(), Vec3(1, 0, 0)), 0.999f);
  field.world.RunFor(0.2f);  // a completed turn is not undone by leaving EAttack
  EXPECT_FALSE(attack().canAttack());

  unit.animator.ResetTrigger("Attack");
  unit.enemy.onAttack.Invoke(AttackState::End);
  field.world.RunFor(0.45f);
  EXPECT_FALSE(attack().canAttack()) << "cooling down";
  field.world.RunFor(0.1f);
  EXPECT_TRUE(attack().canAttack());
  field.world.RunFor(0.2f);
  EXPECT_TRUE(TriggerSet());
}

TEST_F(EnemyAttack, DyingMidTurnDoesNotDisarmTheNextLife) {
  Start({1.5f, 0, 0});
  field.world.RunFor(0.25f);
  ASSERT_FALSE(attack().canAttack());
  unit.enemy.TakeDamages(1000);
  field.world.RunFor(0.7f);
  ASSERT_FALSE(unit.enemy.Owner().ActiveSelf());

  unit.enemy.Owner().SetActive(true);
  unit.transform().SetParent(&field.map.GetTransform());
  unit.transform().SetPositionAndRotation(at, host::QuatIdentity());
  field.Spawn(unit);
  ASSERT_EQ(unit.target(), tower);
  field.world.RunFor(0.25f);  // a whole 90-degree turn again, cut short at 0.4 s
  field.world.RunFor(0.45f);
  EXPECT_TRUE(TriggerSet());
}

TEST(EnemyBlow, LandsWhenTheEnemyFacesItsTargetWhereverTheHeroIs) {
  struct Case {
    const char* name;
    bool atTower;
    bool facingTarget;
    bool lands;
  };
  const Case cases[] = {
      {"crystal ahead, hero behind", false, true, true},
      {"crystal behind, hero ahead", false, false, false},
      {"tower ahead, hero behind", true, true, true},
      {"tower behind, hero ahead", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target lies on -z of the enemy, the hero 3 units on +z.
    const Vec3 at{-12, 0, 2.5f};
    Battlefield field(false, at - Vec3(0, 0, 2.5f));
    Tower* tower = c.atTower ? &field.PlaceTower(at - Vec3(0, 0, 1)) : nullptr;
    field.hero.GetTransform().SetPosition(at + Vec3(0, 0, 3));
    EnemyData kind = FighterKind();
    kind.attackRange = 1;
    kind.aggroRange = 1;
    TestEnemy& unit = field.MakeEnemy(kind, at);
    field.Spawn(unit);
    Damagable& target = c.atTower ? static_cast<Damagable&>(*tower) : field.crystal;
    ASSERT_EQ(unit.target(), &target);
    ASSERT_TRUE(unit.enemy.IsTargetInAttackRange());

    unit.transform().SetRotation(c.facingTarget ? host::EulerDegrees(0, 180, 0)
                                                : host::QuatIdentity());
    const int before = target.currentHealth();
    const int heroBefore = field.hero.currentHealth();
    unit.enemy.onAttack.Invoke(AttackState::Hit);
    EXPECT_EQ(target.currentHealth(), before - (c.lands ? kind.damages : 0));
    EXPECT_EQ(field.hero.currentHealth(), heroBefore);
  }
}

TEST(EnemyStun, LastsOneAndAHalfSecondsFromTheFirstHitAndDropsTheTarget) {
  Battlefield field;
  TestEnemy& unit = field.MakeEnemy(FighterKind(), {-12, 0, 0});
  Tower& tower = field.PlaceTower({-12, 0, 2.5f});  // within aggro range, out of reach
  field.Spawn(unit);
  ASSERT_EQ(unit.target(), &tower);
  field.world.RunFor(0.1f);

  unit.brain.ChangeState<EReceiveDamage>();
  EXPECT_TRUE(unit.brain.In<EReceiveDamage>());
  EXPECT_TRUE(unit.animator.GetBool("Damaged"));
  EXPECT_TRUE(unit.agent.isStopped);
  TowerManager::RemoveTower(tower);  // so choosing afresh shows the target was dropped
  field.world.RunFor(1.0f);
  unit.animator.ResetTrigger("Damaged");
  unit.brain.ChangeState<EReceiveDamage>();  // a second hit changes nothing
  EXPECT_FALSE(unit.animator.GetBool("Damaged"));
  field.world.RunFor(0.45f);
  EXPECT_TRUE(unit.brain.In<EReceiveDamage>());
  EXPECT_EQ(unit.target(), &tower);
  field.world.RunFor(0.1f);
  EXPECT_TRUE(unit.brain.In<ETarget>());
  EXPECT_EQ(unit.target(), &field.crystal);
}

}  // namespace
}  // namespace shardkeep
