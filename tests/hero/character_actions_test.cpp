/*
 * Takes the hero through its actions, death and sword hits in a stepped world and checks events,
 * locks and times. HeroActions listens to the skill events, starts the hero and then clears the
 * log, so a test begins with empty records. An action raises its event and sets locks that refuse
 * others until timed steps release them. HeroDeath adds the respawn screen and SwordContact an
 * enemy on top of that start. Times have a step or two of slack because waits end on a step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <typeindex>
#include <string>
#include <utility>
#include <vector>

#include "character_field.h"
#include "enemies/e_idle.h"
#include "enemies/e_receive_damage.h"
#include "enemies/enemy.h"
#include "enemies/enemy_brain.h"
#include "host/input.h"
#include "host/ui.h"
#include "host/random.h"
#include "host/tween.h"
#include "util/brim_utils.h"

namespace shardkeep {
namespace {

using host::Vec3;
using testing::HeroField;
using testing::kStep;

// Every skill availability the hero announces, with its time.
struct SkillLog {
  struct Entry {
    bool can;
    float cooldown;
    double at;
  };
  std::vector<Entry> dash, ulti;
};

struct HeroActions : HeroField {
  SkillLog skills;

  HeroActions() {
    hero->DashUp.Add([this](bool can, float t) { skills.dash.push_back({can, t, Now()}); });
    hero->UltiUp.Add([this](bool can, float t) { skills.ulti.push_back({can, t, Now()}); });
    Start();
    skills = {};
  }

  // A failed ASSERT here ends only this function, not the calling test. From 30 units up the hero
  // is still in the air when the caller goes on.
  void LeaveGround() {
    hero->GetTransform().SetPosition({0, 30, 0});
    RunFor(0.12f);  // past any hold of a landing just before
    ASSERT_FALSE(hero->IsGround());
  }
};

// The pause lasts 1 s. Attacks at 0 and 0.5 s must give a single reset at 1.5 s, because the
// second one cancels the end that was due at 1 s. Running on to 1.7 s would show an extra reset as
// a fourth entry.
TEST_F(HeroActions, AttackNeedsGroundAndANewAttackRestartsThePause) {
  std::vector<std::pair<std::string, double>> seen;
  hero->isAttacking.Add([&] { seen.push_back({"attack", Now()}); });
  hero->ResetAnim.Add([&] { seen.push_back({"reset", Now()}); });
  const double first = Now();
  hero->Attack();
  RunFor(0.5f);
  hero->Attack();
  RunFor(1.2f);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].first, "attack");
  EXPECT_EQ(seen[2].first, "reset");
  EXPECT_NEAR(seen[2].second - first, 1.5, kStep + 1e-4);
  EXPECT_FALSE(hero->isAttackPaused());

  LeaveGround();
  seen.clear();
  hero->Attack();
  EXPECT_TRUE(seen.empty()) << "refused in the air";
}

TEST_F(HeroActions, JumpRisesAndEndsOnLandingAndIsRefusedWhileFalling) {
  std::vector<bool> jumps;
  hero->isJumping.Add([&](bool j) { jumps.push_back(j); });
  // Strong enough to clear the ground probe (half a unit) before the ground's hold ends.
  hero->_jumpForce = 10;
  hero->JumpCharacter();
  EXPECT_EQ(jumps, std::vector<bool>{true});
  EXPECT_TRUE(hero->isJumpRunning());
  float highest = 0;
  // The step limit keeps the loop from running for ever if the jump does not end.
  for (int i = 0; i < 150 && hero->isJumpRunning(); ++i) {
    world.Frame(kStep);
    highest = std::max(highest, Position().y);
  }
  EXPECT_GT(highest, 2.0f);
  EXPECT_FALSE(hero->isJumpRunning());
  EXPECT_TRUE(hero->IsGround());
  EXPECT_FALSE(hero->isFallRunning()) << "a jump never hands over to the fall";

  LeaveGround();
  ASSERT_TRUE(hero->isFallRunning());
  hero->JumpCharacter();
  EXPECT_FALSE(hero->isJumpRunning());
  // Still one entry: isJumping is raised when a jump starts, and neither the landing nor a refused
  // press adds another.
  EXPECT_EQ(jumps.size(), 1u);
}

// After a landing the ground counts as touched for a short hold, even if the hero has risen. A
// jump begun inside that hold sees ground on its first step and ends as landed, although its
// upward speed is real.
TEST_F(HeroActions, AJumpRightAfterALandingEndsAfterItsFirstFrame) {
  LeaveGround();
  hero->GetTransform().SetPosition({0, 0.3f, 0});
  body->SetVelocity({0, 0, 0});
  while (!hero->IsGround() && Now() < 5) world.Frame(kStep);
  ASSERT_TRUE(hero->IsGround());
  hero->JumpCharacter();
  EXPECT_TRUE(hero->isJumpRunning());
  EXPECT_GT(body->Velocity().y, 4);
  world.Frame(kStep);  // its take-off falls in the landing's hold
  EXPECT_FALSE(hero->isJumpRunning());
  EXPECT_TRUE(hero->IsGround());
}

// Counted from the call, the dash runs to 2 s and the cooldown to 5 s, so the announced 5 includes
// the dashing. Four locks are set at the start; at 2 s the others open while lockDash stays, and
// the next call is refused.
TEST_F(HeroActions, DashRunsItsTimeThenCoolsDown) {
  std::vector<std::pair<bool, double>> dashes;
  hero->Dash.Add([&](bool d) { dashes.push_back({d, Now()}); });
  const double start = Now();
  hero->DashCharacter();
  ASSERT_EQ(skills.dash.size(), 1u);
  EXPECT_FALSE(skills.dash[0].can);
  EXPECT_FLOAT_EQ(skills.dash[0].cooldown, 5);
  ASSERT_EQ(dashes.size(), 1u);
  EXPECT_TRUE(dashes[0].first);
  EXPECT_TRUE(hero->lockAttack() && hero->lockDash() && hero->lockJump() && hero->lockMove());
  Stick(-1, 0);  // locked out: the dash keeps its line
  const Vec3 from = Position();
  RunFor(1);
  EXPECT_GT(Position().z - from.z, 0.9f * hero->_dashForce * 0.9f) << "along the facing (+z)";
  EXPECT_LT(std::abs(Position().x - from.x), 0.05f);

  RunFor(1.1f);
  ASSERT_EQ(dashes.size(), 2u);
  EXPECT_FALSE(dashes[1].first);
  EXPECT_NEAR(dashes[1].second - start, 2, kStep + 1e-4);
  EXPECT_FALSE(hero->lockAttack() || hero->lockJump() || hero->lockMove());
  EXPECT_TRUE(hero->lockDash());
  hero->DashCharacter();
  EXPECT_EQ(dashes.size(), 2u) << "refused while cooling down";

  RunFor(3);
  ASSERT_EQ(skills.dash.size(), 2u);
  EXPECT_TRUE(skills.dash[1].can);
  EXPECT_EQ(skills.dash[1].cooldown, 0);
  EXPECT_NEAR(skills.dash[1].at - start, 5, 2 * kStep + 1e-4);
  hero->DashCharacter();
  EXPECT_EQ(dashes.size(), 3u);
}

// Counted from the call, the ultimate runs to 7 s and is ready again at 10 s. lockFall keeps the
// fall from starting when the ground is lost in between; it opens at 7 s with the move, jump and
// attack locks, while lockUlti is still set.
TEST_F(HeroActions, UltimateWorksInTheAirHoldsTheFallAndCoolsDown) {
  std::vector<std::pair<bool, double>> ultis;
  hero->Ulti.Add([&](bool u) { ultis.push_back({u, Now()}); });
  LeaveGround();
  ASSERT_TRUE(hero->isFallRunning());
  RunFor(0.5f);  // let the next landing come from the box below, not the teleport
  hero->GetTransform().SetPosition({0, 0, 0});
  body->SetVelocity({0, 0, 0});
  RunFor(0.2f);
  ASSERT_TRUE(hero->IsGround());

  const double start = Now();
  hero->AttackUlti();
  ASSERT_EQ(skills.ulti.size(), 1u);
  EXPECT_FALSE(skills.ulti[0].can);
  EXPECT_FLOAT_EQ(skills.ulti[0].cooldown, 10);
  EXPECT_TRUE(hero->lockUlti() && hero->lockJump() && hero->lockMove() && hero->lockAttack() &&
              hero->lockFall());
  hero->GetTransform().SetPosition({0, 30, 0});  // a ground loss in the ultimate
  RunFor(0.2f);
  EXPECT_FALSE(hero->IsGround());
  EXPECT_FALSE(hero->isFallRunning());
  hero->AttackUlti();
  EXPECT_EQ(ultis.size(), 1u);

  RunFor(7);
  ASSERT_EQ(ultis.size(), 2u);
  EXPECT_NEAR(ultis[1].second - start, 7, kStep + 1e-4);
  EXPECT_FALSE(hero->lockJump() || hero->lockMove() || hero->lockAttack() || hero->lockFall());
  EXPECT_TRUE(hero->lockUlti());
  RunFor(3);
  ASSERT_EQ(skills.ulti.size(), 2u);
  EXPECT_TRUE(skills.ulti[1].can);
  EXPECT_NEAR(skills.ulti[1].at - start, 10, 2 * kStep + 1e-4);
}

// Both actions use the move, attack and jump locks, and the one that ends first opens them for
// both. At 2.1 s the ultimate has almost 5 s left but keeps only the fall and ultimate locks,
// which the dash does not touch.
TEST_F(HeroActions, ADashInsideTheUltimateFreesTheUltimatesLocksWhenItEnds) {
  hero->AttackUlti();
  hero->DashCharacter();  // the ultimate sets no dash lock
  ASSERT_TRUE(hero->isDashRunning());
  RunFor(2.1f);
  EXPECT_TRUE(hero->isUltiRunning());
  EXPECT_FALSE(hero->lockMove() || hero->lockAttack() || hero->lockJump());
  EXPECT_TRUE(hero->lockFall() && hero->lockUlti());
}

TEST_F(HeroActions, KeysCallTheActions) {
  std::vector<std::string> seen;
  hero->isJumping.Add([&](bool) { seen.push_back("jump"); });
  hero->isAttacking.Add([&] { seen.push_back("attack"); });
  hero->Dash.Add([&](bool d) { if (d) seen.push_back("dash"); });
  hero->Ulti.Add([&](bool u) { if (u) seen.push_back("ulti"); });
  host::Input& input = world.GetInput();
  const host::Key keys[] = {host::Key::K, host::Key::J, host::Key::C};
  for (host::Key key : keys) {
    // Held for one frame and then released, so the order of the frames gives the order of the
    // actions: K attacks, J starts the ultimate, C dashes.
    input.InjectKey(key, true);
    world.Frame(kStep);
    input.InjectKey(key, false);
    world.Frame(kStep);
  }
  // Attack first; the ultimate then locks the jump, and the dash goes through regardless.
  EXPECT_EQ(seen, (std::vector<std::string>{"attack", "ulti", "dash"}));
  input.InjectKey(host::Key::Space, true);
  world.Frame(kStep);
  EXPECT_EQ(seen.size(), 3u) << "the jump is locked";
}

// The respawn countdown screen beside the hero; the hero's death effect (which deactivates it)
// is played by a listener here.
struct HeroDeath : HeroActions {
  host::SceneObject& timerObject = world.CreateObject("dead timer");
  host::Text& timerText = timerObject.CreateChild("text").Add<host::Text>();
  DeadTimer& timer = timerObject.Add<DeadTimer>();

  HeroDeath() {
    timer._Text = host::Ref<host::Text>(timerText);
    hero->isDead.Add([this] { heroObject.SetActive(false); });
  }
};

// The hero dies below y = -10. By 1.55 s it has been moved to the spawn point while inactive; at 3
// s it turns active with full health and a small scale, and some 0.6 s later it settles and the
// locks open. The 120 damage leaves 380 of 500, so the refill can be seen.
TEST_F(HeroDeath, FallingOutRespawnsAtTheSpawnPointThreeSecondsLater) {
  hero->TakeDamages(120);
  hero->DashCharacter();  // its cooldown will be pending at death
  RunFor(0.5f);
  int deaths = 0;
  hero->isDead.Add([&] { ++deaths; });
  hero->GetTransform().SetPosition({0, -8, 0});  // under the box: it falls out
  while (deaths == 0 && Now() < 10) world.Frame(kStep);
  const double died = Now();
  EXPECT_LT(Position().y, -10);
  ASSERT_EQ(deaths, 1);
  EXPECT_FALSE(heroObject.ActiveSelf());
  EXPECT_TRUE(hero->isAlive()) << "a fall-out leaves health and life as they were";
  EXPECT_EQ(hero->currentHealth(), 380);
  EXPECT_TRUE(timerObject.ActiveSelf());
  EXPECT_EQ(timerText.text, "Respawn in 3...");

  RunFor(1.55f);
  EXPECT_NEAR(glm::distance(Position(), Vec3(20, 0, 0)), 0, 1e-3f);
  // Emptied while the hero is inactive, so the entries counted next come from the respawn.
  skills = {};
  while (!heroObject.ActiveSelf() && Now() - died < 4) world.Frame(kStep);
  EXPECT_NEAR(Now() - died, 3, kStep + 1e-4);
  EXPECT_EQ(hero->currentHealth(), 500);
  EXPECT_LT(hero->GetTransform().LocalScale().x, 0.2f) << "growing from 0.05";
  EXPECT_FALSE(hero->lockMove());
  EXPECT_TRUE(hero->lockDash()) << "held until the respawn settles";
  ASSERT_EQ(skills.dash.size(), 1u);
  EXPECT_TRUE(skills.dash[0].can);
  EXPECT_EQ(skills.ulti.size(), 1u);
  EXPECT_EQ(glm::length(body->Velocity()), 0);

  RunFor(0.62f);
  EXPECT_EQ(hero->GetTransform().LocalScale(), host::kVecOne);
  EXPECT_EQ(skills.dash.size(), 2u);
  EXPECT_FALSE(hero->lockDash() || hero->lockAttack() || hero->lockJump() || hero->lockMove());
  EXPECT_FALSE(hero->isDashRunning());
  EXPECT_FALSE(timerObject.ActiveSelf());
  hero->DashCharacter();
  EXPECT_TRUE(hero->isDashRunning()) << "the pending cooldown was skipped";
}

// Shoved or stepped off the field, the hero lands out of every enemy's reach: the water around
// it drowns him and the respawn brings him back. Lower ground of any other kind does not.
TEST_F(HeroDeath, LandingInTheWaterDrownsTheHeroAndTheRespawnBringsHimBack) {
  // Both passes build the same box, but only the first puts it on the Water layer. Its half width
  // of 150 reaches well past x = 60, so the hero comes down on it either way.
  for (const char* below : {"Water", "Lower ground"}) {
    SCOPED_TRACE(below);
    const bool drowns = std::string(below) == "Water";
    host::SceneObject& water = world.CreateObject(below, &map.GetTransform());
    if (drowns) water.SetLayer(host::Layers::Register(world, "Water"));
    water.GetTransform().SetPosition({0, -1.7f, 0});  // its top at y = -1.2, around the field
    water.Add<host::BoxCollider>().SetSize({300, 1, 300});
    int deaths = 0;
    host::ListenerToken token = hero->isDead.Add([&] { ++deaths; });
    RunFor(1);
    EXPECT_EQ(deaths, 0) << "on the field, above it";

    hero->GetTransform().SetPosition({60, 0, 0});  // past the field's edge at x = 50
    RunFor(1.5f);
    EXPECT_EQ(deaths, drowns ? 1 : 0);
    if (drowns) {
      EXPECT_FALSE(heroObject.ActiveSelf());
      EXPECT_EQ(hero->currentHealth(), 500) << "health is left alone, as in a fall out";
      RunFor(3);
      EXPECT_TRUE(heroObject.ActiveSelf());
      EXPECT_NEAR(glm::distance(Position(), Vec3(20, 0, 0)), 0, 0.05f);
      RunFor(1);
      EXPECT_EQ(deaths, 1) << "back on the field, he lives";
    } else {
      EXPECT_NEAR(Position().y, -1.2f, 0.05f) << "standing on it";
    }
    // The listener refers to this pass's deaths counter, so it has to go before the pass ends; a
    // later death would write to a variable that no longer exists.
    hero->isDead.Remove(token);
    hero->GetTransform().SetPosition({20, 0, 0});
    world.DestroyNow(water);
    RunFor(0.5f);
  }
}

// The killing blow switches the hero off, which stops the pause but leaves its flag set. Active
// again at 3 s, he ignores the stick until the respawn settles about 0.6 s later and the flag is
// cleared: at 3.55 s he has not moved, at 3.85 s he has.
TEST_F(HeroDeath, AHeroKilledInTheAttackPauseStandsStillUntilTheRespawnSettles) {
  hero->Attack();
  hero->TakeDamages(500);
  ASSERT_FALSE(heroObject.ActiveSelf());
  RunFor(3.05f);
  ASSERT_TRUE(heroObject.ActiveSelf());
  EXPECT_TRUE(hero->isAlive());
  EXPECT_TRUE(hero->isAttackPaused()) << "a leftover of the stopped pause";
  RunFor(0.2f);
  Stick(1, 0);
  const Vec3 from = Position();
  RunFor(0.3f);
  EXPECT_LT(glm::length(Flat(Position() - from)), 0.05f);
  RunFor(0.3f);
  EXPECT_FALSE(hero->isAttackPaused());
  EXPECT_GT(Position().x - from.x, 0.5f);
}

// The brain with its current state in view.
class WatchedBrain : public EnemyBrain {
 public:
  template <class S>
  bool In() const {
    // Matches the exact type; a state derived from S does not count.
    return current() == std::type_index(typeid(S));
  }
};

// An enemy standing still with its brain parked, and a trigger box around it.
struct SwordContact : HeroActions {
  BrimUtils& utils = world.CreateObject("utils").Add<BrimUtils>();
  host::SceneObject& enemyObject = world.CreateObject("enemy");
  Enemy* enemy = nullptr;
  WatchedBrain* brain = nullptr;
  host::BoxCollider* box = nullptr;

  SwordContact() {
    world.GetRandom().Seed(7);
    enemyObject.GetTransform().SetPosition({10, 0, 10});
    {
      host::World::Batch batch(world);
      enemy = &enemyObject.Add<Enemy>();
      brain = &enemyObject.Add<WatchedBrain>();
      brain->_container = std::make_shared<const StatesContainer>(
          StatesContainer{{"EIdle", "EReceiveDamage"}});
      box = &enemyObject.Add<host::BoxCollider>();
      box->SetCenter({0, 1, 0});
      box->SetTrigger(true);
    }
    brain->Activate<EIdle>();
    enemy->SetCurrentHealth(1000);
  }

  // Moves the enemy and runs one step, so that the world can notice a contact that begins or ends
  // there.
  void Touch(Vec3 at) {
    enemyObject.GetTransform().SetPosition(at);
    world.Frame(kStep);
  }
};

// A contact deals damage once, when it begins: the second frame at the same place adds no hit, and
// the enemy has to move away before it can be touched again.
TEST_F(SwordContact, EachContactThatBeginsDealsEightyToAHundredAndStuns) {
  std::vector<int> hits;
  bool stunBeforeDamage = false;
  enemy->onTakingDamage.Add([&](int damage) {
    hits.push_back(damage);
    // Only the first two hits find the brain in EIdle. The direct calls further down hit an enemy
    // that is already stunned, so its state would say nothing about the order.
    if (hits.size() <= 2) stunBeforeDamage |= !brain->In<EIdle>();
  });
  Touch({0, 0, 0.8f});  // into the hero's capsule
  world.Frame(kStep);
  ASSERT_EQ(hits.size(), 1u) << "once per contact, not per step";
  EXPECT_EQ(enemy->currentHealth(), 1000 - hits[0]);
  EXPECT_TRUE(brain->In<EReceiveDamage>());

  brain->ChangeState<EIdle>();
  Touch({10, 0, 10});
  Touch({0, 0, 0.8f});
  EXPECT_EQ(hits.size(), 2u) << "the next touch is the next hit";
  EXPECT_TRUE(brain->In<EReceiveDamage>());
  EXPECT_FALSE(stunBeforeDamage) << "the stun follows the damage";

  // The whole range, both ends included.
  for (int i = 0; i < 300; ++i) hero->OnTriggerContact(*box);
  for (int damage : hits) {
    EXPECT_GE(damage, 80);
    EXPECT_LE(damage, 100);
  }
  EXPECT_EQ(*std::min_element(hits.begin(), hits.end()), 80);
  EXPECT_EQ(*std::max_element(hits.begin(), hits.end()), 100);
}

TEST_F(SwordContact, AKillingBlowStillStunsAndOtherObjectsAreIgnored) {
  host::SceneObject& crate = world.CreateObject("crate");
  host::BoxCollider& crateBox = crate.Add<host::BoxCollider>();
  crateBox.SetTrigger(true);
  hero->OnTriggerContact(crateBox);
  EXPECT_EQ(enemy->currentHealth(), 1000);

  // Below the lowest roll of 80, so whatever is rolled kills.
  enemy->SetCurrentHealth(50);
  hero->OnTriggerContact(*box);
  EXPECT_FALSE(enemy->isAlive());
  EXPECT_TRUE(brain->In<EReceiveDamage>());
}

}  // namespace
}  // namespace shardkeep
