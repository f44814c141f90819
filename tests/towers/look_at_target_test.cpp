/*
 * Checks how a pivot turns to face another transform as frames pass. Each test builds a small
 * world of its own, sets the rotation filter, hands the pivot a target with a turn time and a
 * callback, then steps the world and reads the pivot's forward vector. With a turn time of 0 the
 * target is reached at once; with a longer one it stays pending until the blend has run out.
 */
#include "towers/look_at_target.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/math.h"
#include "host/world.h"

namespace shardkeep {
namespace {

using host::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kTolerance = 1e-4f;

void ExpectNear(const Vec3& actual, const Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// `world` comes first because the two references below are initialised from objects created in it.
struct PivotScene {
  host::World world;
  LookAtTarget& pivot = world.CreateObject("pivot").Add<LookAtTarget>();
  host::Transform& aim = world.CreateObject("aim").GetTransform();
};

TEST(LookAtTargetTest, FacesItsTargetAfterEachFrameThroughTheFilter) {
  struct Case {
    const char* name;
    Vec3 filter;
    Vec3 target;
    Vec3 forward;  // expected
    Vec3 up;
  };
  const Vec3 up{0, 1, 0};
  // `target` is an offset from the pivot. The offset (3, 4, 0) has length 5, so the unfiltered
  // forward is (0.6, 0.8, 0); with only y let through, the climb drops out and (1, 0, 0) is left.
  const Case cases[] = {
      {"unfiltered, up and to the side", {1, 1, 1}, {3, 4, 0}, {0.6f, 0.8f, 0}, {-0.8f, 0.6f, 0}},
      {"yaw only, target above", {0, 1, 0}, {3, 4, 0}, {1, 0, 0}, up},
      {"yaw only, target below and behind", {0, 1, 0}, {0, -5, -2}, {0, 0, -1}, up},
      {"yaw only, straight ahead", {0, 1, 0}, {0, 0, 7}, {0, 0, 1}, up},
      {"no turn at all", {0, 0, 0}, {-2, 3, -2}, {0, 0, 1}, up},
      {"on top of the pivot: identity", {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, up},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PivotScene scene;
    scene.pivot.filterRotation = c.filter;
    scene.pivot.GetTransform().SetPosition({1, 1, 1});
    // Both objects are shifted by (1, 1, 1), so a turn worked out from the aim's position alone,
    // without subtracting the pivot's, would fail.
    scene.aim.SetPosition(c.target + Vec3(1, 1, 1));
    int completed = 0;
    scene.pivot.Target(scene.aim, 0, [&] { ++completed; });
    // With no turn time the callback has run before Target returns, ahead of any frame.
    EXPECT_EQ(completed, 1);
    scene.world.Frame(kFrame);
    ExpectNear(scene.pivot.GetTransform().Forward(), c.forward);
    ExpectNear(scene.pivot.GetTransform().Up(), c.up);
  }
}

TEST(LookAtTargetTest, FollowsAMovingTargetAndLeavesTheRotationAloneOnceReset) {
  PivotScene scene;
  scene.pivot.filterRotation = {0, 1, 0};
  scene.aim.SetPosition({5, 2, 0});
  scene.pivot.Target(scene.aim, 0, [] {});
  scene.world.Frame(kFrame);
  ExpectNear(scene.pivot.GetTransform().Forward(), {1, 0, 0});

  scene.aim.SetPosition({0, 2, -5});
  scene.world.Frame(kFrame);
  ExpectNear(scene.pivot.GetTransform().Forward(), {0, 0, -1});

  scene.pivot.Reset();
  scene.aim.SetPosition({5, 0, 0});
  scene.world.Frame(kFrame);
  // The aim has moved to the +x side, yet the facing from before Reset stays.
  ExpectNear(scene.pivot.GetTransform().Forward(), {0, 0, -1});
}

TEST(LookAtTargetTest, ATimedTurnBlendsFromTheCurrentFacingThenKeepsTheTarget) {
  PivotScene scene;
  scene.pivot.filterRotation = {0, 1, 0};
  scene.aim.SetPosition({4, 0, 0});  // a quarter turn to the right
  int completed = 0;
  scene.pivot.Target(scene.aim, 0.5f, [&] { ++completed; });
  // While the blend runs, `target` is still null; it is filled only when the turn completes.
  EXPECT_EQ(scene.pivot.target.Get(), nullptr);
  EXPECT_EQ(completed, 0);

  scene.world.RunFor(0.25f, 0.05f);
  const Vec3 halfway = scene.pivot.GetTransform().Forward();
  // Half of the 0.5 seconds gives half of the quarter turn: at 45 degrees both sine and cosine are
  // the root of 0.5, about 0.707.
  EXPECT_NEAR(halfway.x, std::sqrt(0.5f), 1e-3f);
  EXPECT_NEAR(halfway.z, std::sqrt(0.5f), 1e-3f);
  EXPECT_EQ(completed, 0);

  // The total is now 0.55 seconds, one 0.05 step past the end of the turn, so rounding in the
  // summed steps cannot leave it unfinished.
  scene.world.RunFor(0.3f, 0.05f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(scene.pivot.target.Get(), &scene.aim);
  EXPECT_EQ(scene.pivot.pendingTarget(), nullptr);
  ExpectNear(scene.pivot.GetTransform().Forward(), {1, 0, 0});
}

}  // namespace
}  // namespace shardkeep
