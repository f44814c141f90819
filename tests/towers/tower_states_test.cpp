/*
 * Checks how a placed tower moves between idle, targeting, attack and death. Each test builds its
 * own TowerField, makes a tower and enemies, calls Place and then advances the world frame by
 * frame, since the states act on ticks of simulated time. Results are read from the brain's
 * current state, the tower's and the pivot's target, and the shot log. Whether an enemy is made
 * before or after Place matters: with one in range, Place itself leads through to the attack, and
 * with none the tower stays idle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tower_field.h"

namespace shardkeep::testing {
namespace {

using host::Vec3;

TEST(TowerTargeting, ChoosesTheClosestLivingEnemyInTheInclusiveRing) {
  struct Placed {
    Vec3 at;
    int health;
  };
  // The bounds follow from squared distances: {0, 4, 3} gives 16 + 9 = 25 and is in, 5.01 gives
  // about 25.1 and is out, 1.99 gives about 3.96 and is under the inner 4.
  struct Case {
    const char* name;
    std::vector<Placed> enemies;  // in the map's list order
    int chosen;                   // -1 for none
  };
  // Range 25 and inner range 4, both squared, around a tower at the origin.
  const Case cases[] = {
      {"on the outer bound", {{{5, 0, 0}, 10}}, 0},
      {"on the outer bound, height included", {{{0, 4, 3}, 10}}, 0},
      {"just beyond the outer bound", {{{5.01f, 0, 0}, 10}}, -1},
      {"on the inner bound", {{{2, 0, 0}, 10}}, 0},
      {"just inside the inner bound", {{{1.99f, 0, 0}, 10}}, -1},
      {"the closer of two", {{{4, 0, 0}, 10}, {{3, 0, 0}, 10}}, 1},
      {"a closer one at health 0 is skipped", {{{3, 0, 0}, 0}, {{4, 0, 0}, 10}}, 1},
      {"equal distances: the later in the list", {{{3, 0, 0}, 10}, {{0, 0, -3}, 10}}, 1},
      {"equal distances the other way round", {{{0, 0, -3}, 10}, {{3, 0, 0}, 10}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TowerField field;
    TestTower& unit = field.MakeTower(Kind(25, 4));
    // Placed before the enemies exist, so the tower stays idle and GetTarget is asked directly,
    // with no tick having picked a target first.
    unit.tower.Place();
    ASSERT_TRUE(unit.brain.In<TIdle>());
    std::vector<Enemy*> enemies;
    for (const Placed& p : c.enemies) enemies.push_back(&field.MakeEnemy(p.at, p.health));
    EXPECT_EQ(unit.State<TTargeting>().GetTarget(), c.chosen < 0 ? nullptr : enemies[c.chosen]);
  }
}

TEST(TowerAttack, ShootsAtTheActionMomentAndAttacksAgainOnTheFirstTickAfterTheCooldown) {
  TowerField field;
  TestTower& unit = field.MakeTower(Kind());
  Enemy& enemy = field.MakeEnemy({3, 0, 0});
  const double placed = field.Now();
  unit.tower.Place();
  // Idle sees the enemy, targeting picks it on the activation tick, the attack starts at once.
  EXPECT_TRUE(unit.brain.In<TAttack>());
  EXPECT_EQ(unit.tower.target.Get(), &enemy);
  EXPECT_EQ(unit.pivot.target.Get(), &enemy.GetTransform());
  EXPECT_FALSE(unit.State<TAttack>().canAttack());
  EXPECT_TRUE(unit.animator.GetBool("Attack"));
  EXPECT_TRUE(unit.shooter.shots.empty()) << "the trigger alone fires nothing";

  std::vector<double> ready, attacks;
  // Starts false to match the check above, so the attack begun by Place is not recorded as a new
  // one. A rise of canAttack marks the end of a cooldown and a fall marks the next attack.
  bool could = false;
  while (field.Now() - placed < 2.0) {
    field.world.Frame(kFrame);
    const bool can = unit.State<TAttack>().canAttack();
    if (can && !could) ready.push_back(field.Now() - placed);
    if (!can && could) attacks.push_back(field.Now() - placed);
    could = can;
  }
  const float attackSpeed = unit.tower.settings->attackSpeed;
  // Two shots fit in the 2 s window: the second attack starts at 1.4 s and is ready again about
  // 1.25 s later, so a third cannot start before about 2.65 s.
  ASSERT_EQ(unit.shooter.shots.size(), 2u);
  const ShotLog::Shot& first = unit.shooter.shots[0];
  EXPECT_EQ(first.from, &unit.tower);
  EXPECT_EQ(first.target, &enemy);
  EXPECT_EQ(first.damages, 7);
  EXPECT_NEAR(first.at - placed, kShotMoment, 2 * kFrame);
  ASSERT_GE(ready.size(), 1u);
  ASSERT_GE(attacks.size(), 1u);
  // The cooldown runs from the shot, not from the trigger.
  EXPECT_NEAR(ready[0], first.at - placed + attackSpeed, 2 * kFrame);
  // Ready at about 1.25 s; ticks fall every 0.2 s from the placing, so the next one is 1.4 s.
  EXPECT_NEAR(attacks[0], 1.4, 2 * kFrame);
  EXPECT_NEAR(unit.shooter.shots[1].at - placed, 1.4 + kShotMoment, 2 * kFrame);
  EXPECT_TRUE(unit.brain.In<TAttack>());
}

TEST(TowerAttack, AnEnemyExactlyOnEitherBoundIsChosenAndShot) {
  struct Case {
    const char* name;
    Vec3 at;
  };
  // Range 25 and inner range 4, both squared, around a tower at the origin.
  const Case cases[] = {
      {"on the outer bound", {5, 0, 0}},
      {"on the outer bound, height included", {0, 4, 3}},
      {"on the inner bound", {0, 0, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TowerField field;
    TestTower& unit = field.MakeTower(Kind(25, 4));
    Enemy& enemy = field.MakeEnemy(c.at);
    unit.tower.Place();
    EXPECT_EQ(unit.tower.target.Get(), &enemy);
    // Half a second is past the shot moment but well before the tower is ready again at about 1.25
    // s, so one shot is the exact count.
    field.world.RunFor(0.5f);
    // Targeting and attack agree on the ring: no hand-over back to idle without a shot.
    EXPECT_EQ(unit.shooter.shots.size(), 1u);
    // EXPECT lets the test go on after a failure, so this guards the index into an empty log.
    if (!unit.shooter.shots.empty()) {
      EXPECT_EQ(unit.shooter.shots[0].target, &enemy);
    }
    EXPECT_TRUE(unit.brain.In<TAttack>());
  }
}

TEST(TowerAttack, ATargetDyingInTheCooldownIsLetGoOnlyAfterItThenIdleSendsBackToTargeting) {
  TowerField field;
  TestTower& unit = field.MakeTower(Kind());
  Enemy& first = field.MakeEnemy({3, 0, 0});
  // Its being alive lets idle hand over to targeting, and its distance keeps targeting from
  // picking it.
  Enemy& far = field.MakeEnemy({20, 0, 0});  // alive, out of range
  const double placed = field.Now();
  unit.tower.Place();
  field.world.RunFor(0.5f);
  ASSERT_EQ(unit.shooter.shots.size(), 1u);
  first.TakeDamages(5000);

  field.world.RunFor(0.65f);  // 1.15 s: the cooldown runs until about 1.25 s
  EXPECT_TRUE(unit.brain.In<TAttack>());
  EXPECT_EQ(unit.pivot.target.Get(), &first.GetTransform()) << "the pivot follows the body";

  while (field.Now() - placed < 1.5) field.world.Frame(kFrame);
  // Of the ticks every 0.2 s only the one at 1.4 s falls between the cooldown's end and 1.5 s, so
  // attack to idle and idle to targeting are both done by then.
  EXPECT_TRUE(unit.brain.In<TTargeting>());
  EXPECT_EQ(unit.pivot.target.Get(), nullptr) << "idle cleared the pivots on the way";
  EXPECT_EQ(unit.tower.target.Get(), nullptr);

  field.world.RunFor(1.0f);  // someone lives but nobody is in the ring: searching every tick
  EXPECT_TRUE(unit.brain.In<TTargeting>());
  EXPECT_EQ(unit.shooter.shots.size(), 1u);

  far.GetTransform().SetPosition({0, 0, 4});
  // Longer than one 0.2 s tick, so targeting has searched at least once since the move.
  field.world.RunFor(0.25f);
  EXPECT_TRUE(unit.brain.In<TAttack>());
  EXPECT_EQ(unit.tower.target.Get(), &far);
  EXPECT_EQ(unit.pivot.target.Get(), &far.GetTransform());
}

TEST(TowerIdle, APlacedTowerWaitsWhileNoEnemyLivesAndWakesOnTheNextTick) {
  TowerField field;
  TestTower& unit = field.MakeTower(Kind());
  unit.tower.Place();
  EXPECT_TRUE(unit.brain.In<TIdle>());
  field.world.RunFor(2);
  EXPECT_TRUE(unit.brain.In<TIdle>());
  EXPECT_TRUE(unit.shooter.shots.empty());

  Enemy& enemy = field.MakeEnemy({0, 0, 3});
  field.world.RunFor(0.2f + kFrame);  // idle's tick hands over; targeting picks on the next
  EXPECT_TRUE(unit.brain.In<TTargeting>());
  field.world.RunFor(0.2f);
  EXPECT_TRUE(unit.brain.In<TAttack>());
  EXPECT_EQ(unit.tower.target.Get(), &enemy);
}

TEST(TowerDeath, ShrinksForHalfASecondThenRaisesOnDeathOnce) {
  TowerField field;
  TestTower& unit = field.MakeTower(Kind(), {2, 0, 3});
  unit.tower.Place();
  field.world.Frame(kFrame);
  int deaths = 0;
  unit.tower.onDeath.Add([&] { ++deaths; });

  const double killed = field.Now();
  unit.tower.TakeDamages(1000);
  // The brain stops and the registry drops the tower inside TakeDamages, before any shrinking
  // frame has run.
  EXPECT_TRUE(unit.brain.Stopped());
  EXPECT_TRUE(field.registry.towers().empty());
  while (field.Now() - killed < TDeath::SHRINK_TIME - 2 * kFrame) field.world.Frame(kFrame);
  EXPECT_EQ(deaths, 0);
  EXPECT_GT(unit.transform().LocalScale().x, 0);

  // The loop stopped between one and two frames short of SHRINK_TIME, so three more frames are
  // sure to cross it.
  field.world.RunFor(3 * kFrame);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(unit.transform().LocalScale(), host::kVecZero);
  unit.tower.TakeDamages(10);
  field.world.RunFor(1);
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(host::Alive(&unit.tower)) << "the shrunken tower stays in the map";
  EXPECT_TRUE(unit.brain.Stopped());
}

}  // namespace
}  // namespace shardkeep::testing
