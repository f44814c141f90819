/*
 * Follows one enemy from spawn through death and pooling into a second life, then checks attack
 * reach and the reading of EnemyData from JSON. The life tests share a fixture whose listeners
 * write to a journal, so the order of events can be compared as a list of strings. The reach test
 * sets the target by hand and never spawns the enemy, which keeps target choice out of the result.
 * The record test needs no scene at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battlefield.h"
#include "host/json.h"
#include "waves/wave_set.h"
#include "support/host/refusal.h"

namespace shardkeep {
namespace {

using testing::Battlefield;
using testing::TestEnemy;

// The aggro range of 1 keeps the distant hero out of the choice, leaving the crystal as target.
// The attack range of 2.25 is squared and means 1.5 units.
EnemyData Kind(int health = 5) {
  EnemyData data;
  data.health = health;
  data.damages = 7;
  data.attackRange = 2.25f;
  data.attackSpeed = 1;
  data.aggroRange = 1;
  data.deaggroRange = 4;
  data.deaggroTimer = 1;
  return data;
}

// Members are built in the order declared, so field must stay ahead of unit, and unit ahead of
// enemy.
struct EnemyLife : ::testing::Test {
  Battlefield field;
  TestEnemy& unit = field.MakeEnemy(Kind(), {-12, 0, 0});
  Enemy& enemy = unit.enemy;
  std::vector<std::string> journal;
};

TEST_F(EnemyLife, SpawnDeathAndResetRunInOrderAndTheNextLifeReusesTheStates) {
  // Two waves of one enemy each: the first death ends the first wave.
  WaveManager::StartSet(field.world,
                        std::make_shared<WaveSet>(WaveSet{{Wave{{}, 1}, Wave{{}, 1}}}));
  int waveEnds = 0;
  field.waves.onWaveEnd.Add([&] { ++waveEnds; });
  // The first wave has to be running before the enemy dies, since that death is expected to end
  // it.
  field.world.RunFor(WaveManager::DELAY_FIRST_WAVE + 0.1f);
  ASSERT_TRUE(field.waves.hasWaveStarted());

  enemy.onSpawned.Add([&] { journal.push_back("spawned"); });
  enemy.isDead.Add([&] {
    journal.push_back(std::string("dead while ") + (enemy.isAlive() ? "alive" : "not alive"));
  });
  // Appends a word for whatever is still switched on, so a bare "took 25" proves that by the time
  // of this event the enemy is dead, off the map, and its agent and brain are stopped.
  enemy.onTakingDamage.Add([&](int damage) {
    // Every death step has run by now.
    journal.push_back("took " + std::to_string(damage) + (enemy.isAlive() ? " alive" : "") +
                      (field.OnMap(enemy) ? " on map" : "") +
                      (unit.agent.Enabled() ? " agent on" : "") +
                      (unit.brain.Stopped() ? "" : " brain on"));
  });

  field.Spawn(unit);
  EXPECT_EQ(journal, (std::vector<std::string>{"spawned"}));
  EXPECT_TRUE(enemy.isAlive());
  EXPECT_EQ(enemy.currentHealth(), 5);
  EXPECT_EQ(enemy.maxHealth(), 5);
  EXPECT_FLOAT_EQ(unit.agent.stoppingDistance, 1.5f);
  EXPECT_TRUE(field.OnMap(enemy));
  EXPECT_TRUE(unit.brain.In<ETarget>());
  EXPECT_EQ(unit.target(), &field.crystal);  // nothing else in reach
  // Keeps the addresses of the state objects, to be compared with those of the second life.
  std::vector<const AState<Enemy>*> states;
  for (const auto& slot : unit.brain.states()) states.push_back(slot.state.get());
  journal.clear();

  enemy.TakeDamages(25);
  enemy.TakeDamages(3);  // already dead: not even an event
  EXPECT_EQ(journal, (std::vector<std::string>{"dead while not alive", "took 25"}));
  // Health is not clamped at zero: 5 - 25 = -20. Had the second blow counted, it would be -23.
  EXPECT_EQ(enemy.currentHealth(), -20);
  EXPECT_TRUE(unit.animator.GetBool("Death"));

  // Read after the death but before the shrinking ends, because the reward is paid only when the
  // enemy goes back to the pool.
  const int coins = field.data.coin();
  field.world.RunFor(0.55f);
  EXPECT_TRUE(enemy.Owner().ActiveSelf()) << "still shrinking";
  EXPECT_LT(unit.transform().LocalScale().x, 1.0f);
  EXPECT_EQ(field.data.coin(), coins);
  EXPECT_EQ(waveEnds, 0);

  // 0.65 s after the death the shrinking is over. The pooling, the scale reset, the reward and the
  // end of the wave all fall between the two checks.
  field.world.RunFor(0.1f);
  EXPECT_FALSE(enemy.Owner().ActiveSelf());
  EXPECT_EQ(unit.transform().Parent(), &field.pool.GetTransform());
  EXPECT_EQ(unit.transform().LocalScale(), host::kVecOne);
  EXPECT_FALSE(unit.animator.GetBool("Death")) << "the animator was rebound";
  EXPECT_EQ(unit.target(), nullptr);
  EXPECT_EQ(field.data.coin(), coins + EDeath::KILL_REWARD);
  EXPECT_EQ(waveEnds, 1);

  // The pool hands it out again.
  enemy.Owner().SetActive(true);
  // The parent changes before the position is set, so the enemy starts at the given point whatever
  // the change does to its transform. Spawn comes last because it chooses a target from there.
  unit.transform().SetParent(&field.map.GetTransform());
  unit.transform().SetPosition({-12, 0, 0});
  field.Spawn(unit);
  EXPECT_TRUE(enemy.isAlive());
  EXPECT_EQ(enemy.currentHealth(), 5);
  // Exactly one entry: the first life's was removed and the second life added only its own.
  EXPECT_EQ(field.map.GetEnemies().size(), 1u);
  EXPECT_TRUE(unit.brain.In<ETarget>());
  std::vector<const AState<Enemy>*> again;
  for (const auto& slot : unit.brain.states()) again.push_back(slot.state.get());
  // Equal addresses in equal order mean the brain kept its states, so anything a state remembers
  // has to be reset between lives.
  EXPECT_EQ(again, states);
}

TEST_F(EnemyLife, ASpawnWithoutSettingsIsRefusedAndReported) {
  enemy.settings = nullptr;
  // Must exist before Spawn to catch the error. The name 'enemy 0' comes from MakeEnemy, which
  // numbers enemies from zero.
  host::LogCapture capture;
  field.Spawn(unit);
  EXPECT_TRUE(capture.ContainsError("enemy 'enemy 0' cannot spawn: it has no settings"));
  EXPECT_FALSE(field.OnMap(enemy));
  EXPECT_TRUE(unit.brain.Stopped());
}

// The crystal is aimed at 2 units from its centre, on the enemy's side. From 2.5 units only 0.5 is
// left, within a range of 1, while a tower at 2.5 gives 6.25 squared and is out of reach. The
// limit itself counts as in range: 3 - 2 = 1 passes, but 3.01 leaves 1.01, or 1.0201 squared.
TEST(EnemyAttackRange, TheCrystalIsReachedAtItsSurfaceOtherTargetsAtTheirCentre) {
  struct Case {
    const char* name;
    bool crystal;
    float away;  // along +z from the target's centre
    float attackRange;
    bool inRange;
  };
  const Case cases[] = {
      {"crystal at 2.5", true, 2.5f, 1, true},
      {"tower at 2.5", false, 2.5f, 1, false},
      {"crystal at exactly the range", true, 3, 1, true},
      {"crystal just beyond", true, 3.01f, 1, false},
      {"tower at exactly the range", false, 1, 1, true},
      {"zero range, on the aim point", true, 2, 0, true},
      {"zero range, next to it", true, 2.01f, 0, false},
      {"on the crystal's centre", true, 0, 0, true},  // no side to aim at: the centre itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Battlefield field;
    const host::Vec3 centre{-12, 0, 0};
    field.crystal.GetTransform().SetPosition(centre);
    // Shares the crystal's centre, so the same distance can be tried against either target.
    Tower& tower = field.PlaceTower(centre);
    EnemyData kind = Kind();
    kind.attackRange = c.attackRange;
    TestEnemy& unit = field.MakeEnemy(kind, centre + host::Vec3(0, 0, c.away));
    Damagable& target = c.crystal ? static_cast<Damagable&>(field.crystal) : tower;
    unit.enemy.target = host::Ref<Damagable>(target);
    EXPECT_EQ(unit.enemy.IsTargetInAttackRange(), c.inRange);
  }
}

TEST(EnemyDataRecord, ReadsTheNumbersAndNamesTheFieldThatIsWrong) {
  const host::Json good = host::ParseJson(R"({"health": 260, "damages": 25, "attackRange": 2.25,
      "attackSpeed": 1.2, "aggroRange": 25, "deaggroRange": 64, "deaggroTimer": 3})", "grunt");
  const EnemyData data = host::ReadRecord<EnemyData>(good, "grunt.json");
  EXPECT_EQ(data.health, 260);
  EXPECT_FLOAT_EQ(data.attackRange, 2.25f);
  EXPECT_FLOAT_EQ(data.deaggroTimer, 3);
  EXPECT_EQ(data.name, "");

  // Each row spoils one field and gives the full message, which names the source, then the field,
  // then the rule. Zero is refused for health, but the aggro range may be 0.
  const testing_support::ChangedField cases[] = {
      {"health", nullptr, "bad.json: health: missing required field"},
      {"health", 0, "bad.json: health: must be at least 1, got 0"},
      {"aggroRange", -4, "bad.json: aggroRange: must be 0 or more"},
      {"attackSpeed", "fast", "bad.json: attackSpeed: expected a number"},
  };
  for (const auto& change : cases)
    testing_support::ExpectRecordRefused<EnemyData>(good, "bad.json", change);
}

}  // namespace
}  // namespace shardkeep
