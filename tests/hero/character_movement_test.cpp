/*
 * Runs a Character through physics frames on the HeroField fixture and checks how it walks, turns,
 * lands, falls and slides. Joystick events go in through Stick, Touch and Release, the world
 * advances by kStep, and the outcome is read back from the body, the transform and the hero's own
 * events. Tests that need a settled hero call Start first; the creation and first-frame tests do
 * without it. Distances walked are compared with _moveSpeed rather than with fixed numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "character_field.h"
#include "host/tween.h"
#include "towers/tower_placer.h"

namespace shardkeep {
namespace {

using testing::HeroField;
using testing::kStep;
using host::Vec3;

// The listeners must be added before the first frame, because that frame sends the starting
// values. Their order is checked too: dash, ultimate, then health. A bool prints as 1 and the time
// is cut to a whole number, so "dash 1 0" means ready with nothing left to wait.
TEST_F(HeroField, CreationFindsBodyPartsAndTheFirstFrameFillsHealthAndSkills) {
  std::vector<std::string> seen;
  hero->DashUp.Add([&](bool can, float t) { seen.push_back("dash " + std::to_string(can) +
                                                          " " + std::to_string(int(t))); });
  hero->UltiUp.Add([&](bool can, float t) { seen.push_back("ulti " + std::to_string(can) +
                                                          " " + std::to_string(int(t))); });
  hero->CurrentHealthChange.Add([&](int health) { seen.push_back(std::to_string(health)); });
  world.Frame(kStep);
  EXPECT_EQ(seen, (std::vector<std::string>{"dash 1 0", "ulti 1 0", "500"}));
  EXPECT_EQ(joystick.onMove().Count(), 1u);
  EXPECT_FALSE(hero->IsGround());
  world.Frame(kStep);  // physics steps begin once the first frame is over
  EXPECT_TRUE(hero->IsGround()) << "the first step's test stands it on the box";
}

TEST_F(HeroField, TheJoystickInTheMenuIsFoundEvenWhileHidden) {
  // Switched off before any frame has run, so the hero's search for the joystick meets it
  // inactive.
  joystickObject.SetActive(false);
  world.Frame(kStep);
  EXPECT_EQ(joystick.onMove().Count(), 1u);
}

struct StickCase {
  const char* name;
  float x, y;
  Vec3 direction;  // of travel and facing
  float speed;     // share of _moveSpeed
};

TEST_F(HeroField, StickDrivesTheBodyAtTheLargerComponentAndTurnsIt) {
  // The stick's length is 1 here, but each component is about 0.707. Speed follows the larger
  // component, so the diagonal case expects 0.707 of _moveSpeed, not all of it.
  const float diagonal = 1 / std::sqrt(2.0f);
  const StickCase cases[] = {
      {"right", 1, 0, {1, 0, 0}, 1},
      {"down", 0, -1, {0, 0, -1}, 1},
      {"diagonal", diagonal, diagonal, {diagonal, 0, diagonal}, diagonal},
      {"half left", -0.5f, 0, {-1, 0, 0}, 0.5f},
  };
  Start();
  for (const StickCase& c : cases) {
    Stick(c.x, c.y);
    RunFor(0.2f);  // up to speed
    const Vec3 from = Position();
    RunFor(0.5f);
    const Vec3 travelled = Flat(Position() - from);
    // Half a second of travel: "half left" gives 0.5 * _moveSpeed * 0.5, a quarter of _moveSpeed
    // in units of distance, with 3 % allowed either way.
    const float expected = c.speed * hero->_moveSpeed * 0.5f;
    EXPECT_NEAR(glm::length(travelled), expected, expected * 0.03f) << c.name;
    EXPECT_GT(glm::dot(glm::normalize(travelled), c.direction), 0.999f) << c.name;
    EXPECT_GT(glm::dot(Forward(), c.direction), 0.999f) << c.name;
    EXPECT_NEAR(hero->CurrentSpeed(), glm::length(body->Velocity()) / hero->_moveSpeed, 0.05f)
        << c.name;
    EXPECT_TRUE(hero->IsMoving()) << c.name;
    EXPECT_NEAR(Position().y, 0, 0.05f) << c.name << ": stays on the ground";
  }
}

TEST_F(HeroField, ReleaseEasesTheInputToZeroAndANewTouchDoesNotStopIt) {
  Start();
  // Unequal components show that both ease in proportion over 0.3 s: after 0.1 s two thirds are
  // left, 0.667 and 0.333; after 0.2 s x is at 0.333; after 0.3 s both are zero.
  Stick(1, 0.5f);
  RunFor(0.3f);
  // A tween on the hero's transform, as the level root's respawn move is.
  host::TweenHandle move =
      world.Tweens().MoveTo(hero->GetTransform(), Vec3(0, 0, 30), 5);
  Release();
  RunFor(0.1f);
  EXPECT_NEAR(hero->DirX, 2.0f / 3, 0.04f);
  EXPECT_NEAR(hero->DirY, 1.0f / 3, 0.02f);
  Touch();  // kills what targets the hero, not the targetless easing
  EXPECT_FALSE(move.IsActive());
  RunFor(0.1f);
  EXPECT_NEAR(hero->DirX, 1.0f / 3, 0.04f);
  EXPECT_TRUE(hero->IsMoving());
  RunFor(0.1f);
  EXPECT_NEAR(hero->DirX, 0, 1e-5f);
  EXPECT_NEAR(hero->DirY, 0, 1e-5f);
  RunFor(0.12f);
  EXPECT_FALSE(hero->IsMoving());
}

TEST_F(HeroField, ALaterStickWinsOverTheReleaseEasing) {
  Start();
  Stick(1, 0);
  RunFor(0.1f);
  Release();
  world.Frame(kStep);
  // Stick writes DirX and DirY at once but does not end the easing. The easing started from (1,
  // 0), so on the next frame it puts DirY back to 0 and DirX somewhere below 1.
  Stick(0, -1);
  EXPECT_FLOAT_EQ(hero->DirY, -1);
  world.Frame(kStep);
  EXPECT_LT(hero->DirX, 1);
  EXPECT_FLOAT_EQ(hero->DirY, 0) << "the easing wrote last";
}

TEST_F(HeroField, TheAttackPauseStopsMovingButNotTurning) {
  Start();
  // The hero must start out facing +z, or the later check that it faces +x would not prove a turn.
  ASSERT_GT(glm::dot(Forward(), Vec3(0, 0, 1)), 0.999f);
  hero->Attack();
  Stick(1, 0);
  const Vec3 from = Position();
  RunFor(0.5f);
  EXPECT_LT(glm::length(Flat(Position() - from)), 0.05f);
  EXPECT_FALSE(hero->IsMoving());
  EXPECT_GT(glm::dot(Forward(), Vec3(1, 0, 0)), 0.999f);
  // 0.5 s and 0.8 s make 1.3 s since the attack. The pause takes the first second, which leaves
  // 0.3 s of walking; the 0.2 tolerance leaves room for getting up to speed.
  RunFor(0.8f);  // the pause is over at 1 s
  EXPECT_TRUE(hero->IsMoving());
  EXPECT_NEAR(Position().x - from.x, 0.3f * hero->_moveSpeed, 0.2f);
}

TEST_F(HeroField, LockedMovementNeitherSteersNorTurnsAndKeepsIsMoving) {
  Start();
  Stick(1, 0);
  RunFor(0.3f);
  ASSERT_TRUE(hero->IsMoving());
  hero->AttackUlti();  // holds _lockMove for its whole time
  ASSERT_TRUE(hero->lockMove());
  // At right angles to the earlier stick, so any steering would show as velocity along z and any
  // turning as a change in Forward.
  Stick(0, 1);
  RunFor(1);
  EXPECT_EQ(hero->CurrentSpeed(), 0);
  EXPECT_TRUE(hero->IsMoving());
  EXPECT_GT(glm::dot(Forward(), Vec3(1, 0, 0)), 0.999f);
  EXPECT_LT(body->Velocity().z, 0.01f) << "the stick no longer reaches the body";
  // Only a moving stick is shut out: no input at all still reads as not moving.
  Stick(0, 0);
  RunFor(0.2f);
  EXPECT_FALSE(hero->IsMoving());
}

TEST_F(HeroField, EarlyTurnsAreSmoothedLaterOnesTakeOneStep) {
  world.Frame(kStep);  // physics clock 0.02 s: t = 0.1 at full deflection
  Stick(1, 0);
  world.Frame(kStep);
  // The dot product is 0 while the hero still faces +z and 1 once it faces +x, so a value between
  // 0.05 and 0.5 means the turn has begun but is far from done.
  const float early = glm::dot(Forward(), Vec3(1, 0, 0));
  EXPECT_LT(early, 0.5f);
  EXPECT_GT(early, 0.05f);
  RunFor(0.3f);
  // A half turn is the largest there is; finishing it in one frame shows that smoothing no longer
  // applies.
  Stick(-1, 0);
  world.Frame(kStep);
  EXPECT_GT(glm::dot(Forward(), Vec3(-1, 0, 0)), 0.999f);
}

TEST_F(HeroField, GroundOnAnotherLayerIsNoGroundAndStartsTheFall) {
  ground.SetLayer(host::Layers::Register(world, "Props"));
  std::vector<bool> changes;
  hero->isGroundChange.Add([&](bool g) { changes.push_back(g); });
  world.Frame(kStep);
  RunFor(0.2f);
  EXPECT_FALSE(hero->IsGround());
  EXPECT_TRUE(changes.empty()) << "false from the start";
  // Leave and come back to a "Default" ground to see the fall routine start on a real loss.
  ground.SetLayer(0);
  RunFor(0.1f);
  ASSERT_TRUE(hero->IsGround());
  ground.SetLayer(host::Layers::Register(world, "Props"));
  RunFor(0.1f);
  EXPECT_FALSE(hero->IsGround());
  EXPECT_TRUE(hero->isFallRunning());
  // Free fall at 9.8 m/s² would reach only about -1 in 0.1 s, so a speed beyond -9 has to come
  // from the fall routine.
  EXPECT_LT(body->Velocity().y, -9);
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

// The field and the tops of its rocks and hedges bear the hero; the water and other layers
// do not.
TEST_F(HeroField, TheFieldAndObstacleTopsAreGroundTheWaterIsNot) {
  const struct {
    const char* layer;
    bool bears;
  } cases[] = {{"Default", true}, {"Obstacle", true}, {"Water", false}, {"Props", false}};
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    ground.SetLayer(host::Layers::Register(world, c.layer));
    // Longer than the 0.1 s for which a new ground state is held, so the change is not dropped.
    // Going back to "Default" afterwards starts each case from a standing hero.
    RunFor(0.2f);
    EXPECT_EQ(hero->IsGround(), c.bears);
    ground.SetLayer(0);
    RunFor(0.2f);
    ASSERT_TRUE(hero->IsGround());
  }
}

TEST_F(HeroField, AGroundChangeWithinTheHoldIsDroppedAndRetakenLater) {
  Start();
  std::vector<std::pair<bool, double>> changes;
  hero->isGroundChange.Add([&](bool g) { changes.push_back({g, Now()}); });
  // Lifted well clear of the box, so the next step reports the loss and starts the hold that the
  // rest of the test measures.
  hero->GetTransform().SetPosition({0, 5, 0});
  world.Frame(kStep);
  ASSERT_EQ(changes.size(), 1u);
  const double lost = changes[0].second;
  world.Frames(2, kStep);
  hero->GetTransform().SetPosition({0, 0, 0});  // 0.04 s after the loss: back on the box
  body->SetVelocity({0, 0, 0});
  world.Frame(kStep);
  EXPECT_FALSE(hero->IsGround()) << "dropped within the hold";
  RunFor(0.1f);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_TRUE(changes[1].first);
  // Ground is tested on physics steps, so the retaken change may come up to one step after the 0.1
  // s hold ends.
  EXPECT_NEAR(changes[1].second - lost, 0.1, kStep + 1e-4);
  EXPECT_FALSE(hero->isFallRunning()) << "landing stops the fall";
}

TEST_F(HeroField, FallingOutOfTheWorldCallsDeathOnlyBelowMinusTen) {
  struct Case {
    float y;
    int deaths;
  };
  // Kinematic, so gravity cannot pull the hero below the height under test; at exactly -10 even a
  // tiny drop would turn the expected 0 deaths into 1.
  body->SetKinematic(true);
  for (Case c : {Case{-10, 0}, Case{-10.01f, 1}}) {
    int deaths = 0;
    host::ListenerToken token = hero->isDead.Add([&] { ++deaths; });
    hero->GetTransform().SetPosition({0, c.y, 0});
    world.Frame(0.01f);  // too short for a physics step: the hero stays put
    EXPECT_EQ(deaths, c.deaths) << c.y;
    EXPECT_EQ(hero->currentHealth(), 500) << "health is left alone";
    // The listener refers to this pass's `deaths`, so it must go before that variable does;
    // otherwise the next pass's death would write to a dead local.
    hero->isDead.Remove(token);
  }
}

// A player steering into a wall, even nearly head-on, expects to slide along it, not to stick.
TEST_F(HeroField, PushedIntoAWallTheHeroSlidesAlongIt) {
  host::SceneObject& wall = world.CreateObject("wall", &map.GetTransform());
  wall.GetTransform().SetPosition({3, 1.5f, 0});  // its face at x = 2, along z
  wall.Add<host::BoxCollider>().SetSize({2, 3, 60});
  Start();
  for (float offHeadOn : {20.0f, 45.0f, 70.0f}) {
    SCOPED_TRACE(offHeadOn);
    // Each angle starts anew at x = 0, clear of the wall, and near one end of its 60-unit length,
    // which leaves room to slide towards +z.
    hero->GetTransform().SetPosition({0, 0, -20});
    body->SetVelocity({0, 0, 0});
    const float into = std::cos(glm::radians(offHeadOn));
    const float along = std::sin(glm::radians(offHeadOn));
    Stick(into, along);
    RunFor(1.5f);  // at the wall and pressing on it
    ASSERT_NEAR(Position().x, 1.5f, 0.05f) << "the capsule touches the face";
    const float z = Position().z;
    RunFor(0.5f);
    // The stick sets the speed by its larger component, and only the part along the wall remains.
    // At 20 degrees that is 0.94 * 0.34, about 0.32 of _moveSpeed; at 45 degrees 0.5; at 70
    // degrees 0.88.
    const float commanded = std::max(into, along) * hero->_moveSpeed * along;
    EXPECT_GT((Position().z - z) / 0.5f, 0.95f * commanded) << "slides at the speed along it";
    EXPECT_NEAR(Position().x, 1.5f, 0.05f);
  }
  Stick(0, 0);
  const Vec3 velocity = body->Velocity();
  RunFor(0.5f);
  EXPECT_LT(glm::length(Flat(body->Velocity())), glm::length(Flat(velocity)) - 0.5f)
      << "the ground still brakes what the stick left";
}

TEST_F(HeroField, ThePlacerOnTheHeroIsTakenAtCreation) {
  host::SceneObject& other = world.CreateObject("other hero");
  // The placer is added before the Character, which looks for it while being created. No frame
  // runs here, so a later lookup would not pass.
  TowerPlacer& placer = other.Add<TowerPlacer>();
  Character& second = other.Add<Character>();
  EXPECT_EQ(second.placer.Get(), &placer);
  EXPECT_EQ(hero->placer.Get(), nullptr);
}

}  // namespace
}  // namespace shardkeep
