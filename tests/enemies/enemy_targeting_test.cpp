/*
 * Checks which target an enemy picks on spawning, when it turns to another, when it gives up a
 * chase and where it stops walking. Cases build a fresh Battlefield, put the hero in place and
 * call Spawn, which chooses the first target at once, so whatever should count in that choice must
 * stand before it. After that the world runs for measured times and the tests read the target, the
 * current state and the agent. Ranges in EnemyData are squared distances, so an aggro range of 9
 * means 3 units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "battlefield.h"

namespace shardkeep {
namespace {

using host::Vec3;
using testing::Battlefield;
using testing::TestEnemy;

EnemyData Kind(float aggroRange) {
  EnemyData data;
  data.health = 50;
  data.attackRange = 1;
  data.aggroRange = aggroRange;
  // Four times the squared range is twice the distance: an aggro range of 9 (3 units) gives a
  // de-aggro range of 36 (6 units).
  data.deaggroRange = aggroRange * 4;
  data.deaggroTimer = 1;
  return data;
}

// A target needs both range and a complete path. With range 121 (11 units), a hero 10 units off
// across the gap loses to a tower 3 units off, but once the bridge is there the hero wins although
// the tower is nearer.
TEST(EnemyAggro, ChoosesTheHeroOrTheNearestReachableTowerWithinAggroRangeElseTheCrystal) {
  // AsGiven uses the number in the case. The others replace it with a distance measured in the
  // built scene, which is why those cases carry 0.
  enum class Range { AsGiven, AtHero, JustInsideHero, JustInsideFirstTower };
  enum class Expect { Hero, Crystal, FirstTower, SecondTower };
  struct Case {
    const char* name;
    bool bridge;
    Vec3 hero;
    std::vector<Vec3> towers;
    float aggroRange;
    Range range;
    Expect expected;
  };
  // From (-5, 0, 0) this is 19 and 6 units off, 361 + 36 = 397 squared, beyond the range of 100 in
  // the tower cases, so the hero cannot be chosen there.
  const Vec3 far{14, 0, 6};
  // The enemy stands at (-5, 0, 0), on the left ground.
  const Case cases[] = {
      {"hero at exactly the range", false, {-5, 0, 3}, {}, 0, Range::AtHero, Expect::Hero},
      {"hero just beyond the range", false, {-5, 0, 3}, {}, 0, Range::JustInsideHero,
       Expect::Crystal},
      {"hero across the gap goes for the tower", false, {5, 0, 0}, {{-8, 0, 0}}, 121,
       Range::AsGiven, Expect::FirstTower},
      {"hero across the gap, nothing else", false, {5, 0, 0}, {}, 121, Range::AsGiven,
       Expect::Crystal},
      {"hero across the bridge", true, {5, 0, 0}, {{-8, 0, 0}}, 121, Range::AsGiven,
       Expect::Hero},
      {"two towers at the same distance", false, far, {{-5, 0, 3}, {-5, 0, -3}}, 100,
       Range::AsGiven, Expect::FirstTower},
      {"nearer tower across the gap", false, far, {{3, 0, 0}, {-14, 0, 0}}, 100, Range::AsGiven,
       Expect::SecondTower},
      {"farther reachable tower registered first", false, far, {{-14, 0, 0}, {3, 0, 0}}, 100,
       Range::AsGiven, Expect::FirstTower},
      {"tower just beyond the range", false, far, {{-5, 0, 3}}, 0, Range::JustInsideFirstTower,
       Expect::Crystal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Battlefield field(c.bridge);
    field.hero.GetTransform().SetPosition(c.hero);
    std::vector<Tower*> towers;
    // Placing order is registration order, which decides between towers at equal distance and
    // gives FirstTower and SecondTower their indices.
    for (const Vec3& at : c.towers) towers.push_back(&field.PlaceTower(at));
    TestEnemy& unit = field.MakeEnemy(Kind(c.aggroRange), {-5, 0, 0});

    // Boundaries from the very positions the enemy will measure.
    const Vec3 self = unit.transform().Position();
    // The enemy holds the same EnemyData object, so a change made here reaches it, provided it
    // comes before Spawn.
    EnemyData& kind = *field.settings.back();
    const float toHero = host::SquaredDistance(self, field.hero.GetTransform().Position());
    if (c.range == Range::AtHero) kind.aggroRange = toHero;
    // The next float below the measured value puts the hero out of range by the smallest possible
    // step. At 3 units, 9 still takes the hero, and the float just under 9 leaves the crystal.
    if (c.range == Range::JustInsideHero) kind.aggroRange = std::nextafter(toHero, 0.0f);
    if (c.range == Range::JustInsideFirstTower)
      kind.aggroRange =
          std::nextafter(host::SquaredDistance(towers[0]->GetTransform().Position(), self), 0.0f);

    field.Spawn(unit);
    Damagable* expected = nullptr;
    switch (c.expected) {
      case Expect::Hero: expected = &field.hero; break;
      case Expect::Crystal: expected = &field.crystal; break;
      case Expect::FirstTower: expected = towers[0]; break;
      case Expect::SecondTower: expected = towers[1]; break;
    }
    EXPECT_EQ(unit.target(), expected);
    // posFromAggro is checked only for a hero or tower target; it must then hold the place where
    // the enemy stood when it chose.
    if (c.expected != Expect::Crystal) {
      EXPECT_EQ(unit.enemy.posFromAggro, self);
    }
  }
}

TEST(EnemyAggro, ACrystalTargetTurnsToATowerThatComesWithinRangeOnALaterTick) {
  Battlefield field;
  TestEnemy& unit = field.MakeEnemy(Kind(16), {-10, 0, 0});
  field.Spawn(unit);
  ASSERT_EQ(unit.target(), &field.crystal);
  // Placed after Spawn, so only a later tick can find it. Its squared distance of 9 lies within 16
  // but beyond the attack range of 1, so the enemy goes for it without attacking yet.
  Tower& tower = field.PlaceTower({-10, 0, 3});
  field.world.RunFor(0.25f);
  EXPECT_EQ(unit.target(), &tower);
  EXPECT_EQ(unit.agent.Destination(), tower.GetTransform().Position());
}

// The enemy chases a hero 2 units away (aggro 3 units, de-aggro 6 units, 1 s to give up); the
// hero then walks 8 units away and perhaps comes back half a second later.
TEST(EnemyDeaggro, TheCountStartsOnceAndOnlyTheAggroRangeCancelsIt) {
  struct Case {
    const char* name;
    // Given for z = 0 and moved to z = -4 when used. From the enemy at x = -12, x = -7 is 25
    // squared, inside 36 but outside 9, while x = -10 is 4, inside both.
    std::optional<Vec3> comesBackTo;
    bool givesUp;
  };
  const Case cases[] = {
      {"stays away", std::nullopt, true},
      {"back within the de-aggro range only", Vec3{-7, 0, 0}, true},
      {"back within the aggro range", Vec3{-10, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Battlefield field;
    field.hero.GetTransform().SetPosition({-10, 0, -4});
    EnemyData kind = Kind(9);
    kind.deaggroRange = 36;
    TestEnemy& unit = field.MakeEnemy(kind, {-12, 0, -4});
    field.Spawn(unit);
    ASSERT_EQ(unit.target(), &field.hero);
    field.world.RunFor(0.3f);
    const ETarget& targeting = unit.State<ETarget>();
    EXPECT_FALSE(targeting.isDeaggro()) << "within the de-aggro range with a complete path";

    // 8 units away is 64 squared, past 36. The hero stays on the same ground, so distance alone
    // starts the count, not a broken path.
    field.hero.GetTransform().SetPosition({-4, 0, -4});
    field.world.RunFor(0.25f);
    EXPECT_TRUE(targeting.isDeaggro());
    if (c.comesBackTo) field.hero.GetTransform().SetPosition(*c.comesBackTo + Vec3(0, 0, -4));
    field.world.RunFor(0.65f);  // 0.9 s after the hero left: a count never restarted is short
    EXPECT_EQ(unit.target(), &field.hero);
    EXPECT_EQ(targeting.isDeaggro(), c.givesUp);

    // 1.5 s after the hero left, the 1 s count has run out or been cancelled, so the flag is down
    // in both outcomes and only the target tells them apart.
    field.world.RunFor(0.6f);
    EXPECT_EQ(unit.target(), c.givesUp ? static_cast<Damagable*>(&field.crystal) : &field.hero);
    EXPECT_FALSE(targeting.isDeaggro());
  }
}

TEST(EnemyDeaggro, AHeroWithOnlyAPartialPathStartsTheCountEvenWithinRange) {
  Battlefield field;
  field.hero.GetTransform().SetPosition({-5, 0, 0});
  TestEnemy& unit = field.MakeEnemy(Kind(9), {-7, 0, 0});
  field.Spawn(unit);
  ASSERT_EQ(unit.target(), &field.hero);
  // 6 units off is 36 squared, exactly the de-aggro range, so it is the incomplete path that
  // starts the count.
  field.hero.GetTransform().SetPosition({-1, 0, 0});  // still within range, but over the gap
  field.world.RunFor(0.25f);
  EXPECT_TRUE(unit.State<ETarget>().isDeaggro());
  field.world.RunFor(1.4f);
  EXPECT_EQ(unit.target(), &field.crystal);
}

// The agent's stop is measured from its path's end, which lies on the mesh; a hero pressed
// against a wall stands off the mesh, beyond that end, and must still be within reach there.
TEST(EnemyApproach, AChasingEnemyComesWithinReachOfTheHeroEvenOffTheMesh) {
  struct Case {
    const char* name;
    Vec3 hero;
    bool offMesh;
  };
  const Case cases[] = {
      {"in the open", {-5, 0, 4}, false},
      // Where the hero's capsule (radius 0.4) touches the wall, and the edge too.
      {"against the wall", {-7.6f, 0, -4}, true},
      {"in the corner of the wall and the ground's edge", {-7.6f, 0, -7.6f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Battlefield field;
    field.AddWall({-9, 1.5f, -4}, {2, 3, 8});  // its face at x = -8, from z = -8 to 0
    field.hero.GetTransform().SetPosition(c.hero);
    const std::optional<Vec3> nearest = host::Navigation::Of(field.world).SamplePosition(c.hero, 1);
    ASSERT_TRUE(nearest);
    // Height is left out, so only the sideways gap between the hero and the mesh counts.
    const float offMesh = glm::length(Vec3(nearest->x - c.hero.x, 0, nearest->z - c.hero.z));
    // Guards the setup: if the hero stood on the mesh in the wall cases, they would pass without
    // testing anything new.
    if (c.offMesh) {
      ASSERT_GT(offMesh, 0.09f);
    } else {
      ASSERT_LT(offMesh, 1e-3f);
    }

    EnemyData kind = Kind(100);
    kind.attackRange = 2.25f;
    TestEnemy& unit = field.MakeEnemy(kind, {-4, 0, -2});
    // MakeEnemy leaves the agent at speed 0, so it must be given one to walk. In 3 s it can cover
    // 10.5 units, more than any case needs.
    unit.agent.speed = 3.5f;
    field.Spawn(unit);
    ASSERT_EQ(unit.target(), &field.hero);
    field.world.RunFor(3);
    EXPECT_TRUE(unit.enemy.IsTargetInAttackRange());
    EXPECT_TRUE(unit.brain.In<EAttack>());
    const float apart = host::Distance(unit.transform().Position(), c.hero);
    EXPECT_GT(apart, 1.3f) << "stops at the edge of its reach, not on the hero";
    // The plain stop, the square root of 2.25, is expected only in the open; off the mesh the path
    // ends short of the hero, so the value is not pinned there.
    if (!c.offMesh) {
      EXPECT_NEAR(unit.agent.stoppingDistance, 1.5f, 1e-4f);
    }

    // Given up on the hero, the enemy stops at its reach from the crystal again.
    field.hero.GetTransform().SetPosition({14, 0, 6});
    // The hero is now across the gap with no bridge, so the path is incomplete and the 1 s count
    // runs out within this time. It is also beyond the 10-unit aggro range, so it is not chosen
    // again.
    field.world.RunFor(1.5f);
    ASSERT_EQ(unit.target(), &field.crystal);
    EXPECT_FLOAT_EQ(unit.agent.stoppingDistance, 1.5f);
  }
}

}  // namespace
}  // namespace shardkeep
