/*
 * Checks the cameras of the home scene frame by frame. CamTarget follows the ground position of
 * the hero in player.Character, LookCam turns a label against the view held in cam.brimCamera, and
 * the built rig eases its camera after its target. The Cameras tests take the first two with a
 * hand-made view; the Rig tests move the target by hand, so they need no hero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "content/camera_builder.h"
#include "hero/cam.h"
#include "hero/cam_target.h"
#include "hero/camera_follow.h"
#include "hero/character.h"
#include "hero/look_cam.h"
#include "host/math.h"
#include "host/render.h"
#include "host/world.h"
#include "support/game/home_fixture.h"
#include "towers/player.h"

namespace shardkeep {
namespace {

using testing::kFrame;

void ExpectNear(const host::Vec3& actual, const host::Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation, whichever of the two quaternions that stand for it.
void ExpectSameRotation(const host::Quat& actual, const host::Quat& expected) {
  // For unit quaternions the same rotation gives a dot product of 1 or -1, so the sign is dropped.
  EXPECT_NEAR(std::fabs(glm::dot(actual, expected)), 1.0f, 1e-5f);
}

struct Cameras : testing::HomeFixture {
  host::SceneObject& viewObject = world.CreateObject("view");
  host::Camera& view = viewObject.Add<host::Camera>();
  host::SceneObject& targetObject = world.CreateObject("target");
  CamTarget& target = targetObject.Add<CamTarget>();

  Cameras() { cam.brimCamera = host::Ref<host::Camera>(view); }

  Character& AddHero(const host::Vec3& at) {
    host::SceneObject& hero = world.CreateObject("hero");
    hero.GetTransform().SetPosition(at);
    Character& character = hero.Add<Character>();
    player.Character = host::Ref<Character>(character);
    return character;
  }
};

TEST_F(Cameras, TargetSitsUnderTheHeroOnTheGroundPlane) {
  Character& hero = AddHero({4, 2.5f, -7});
  world.Frame(kFrame);
  ExpectNear(targetObject.GetTransform().Position(), {4, 0, -7});

  // Jumps and falls leave the view's height alone; moving along the ground carries it.
  hero.GetTransform().SetPosition({-1, -3, 2});
  world.Frame(kFrame);
  ExpectNear(targetObject.GetTransform().Position(), {-1, 0, 2});
}

// The starting height of 1 would become 0 if the target were still being placed on the ground
// plane, so an unchanged y shows that it is not written at all.
TEST_F(Cameras, TargetStaysWhereItIsWithoutAHero) {
  targetObject.GetTransform().SetPosition({3, 1, 3});
  world.Frames(3, kFrame);
  ExpectNear(targetObject.GetTransform().Position(), {3, 1, 3});

  // A hero that went with its map counts as none.
  Character& hero = AddHero({5, 0, 5});
  world.Frame(kFrame);
  ExpectNear(targetObject.GetTransform().Position(), {5, 0, 5});
  world.Destroy(hero.Owner());
  // Destroy is used here, not DestroyNow, so a second frame makes sure that one runs wholly
  // without the hero.
  world.Frame(kFrame);
  world.Frame(kFrame);
  ExpectNear(targetObject.GetTransform().Position(), {5, 0, 5});
}

TEST_F(Cameras, LookCamFacesBackAlongTheView) {
  host::SceneObject& label = world.CreateObject("label");
  label.GetTransform().SetPosition({2, 1, 6});
  label.Add<LookCam>();

  struct Case {
    host::Vec3 viewForward;
  };
  // The label's own place does not enter the expected value: it faces opposite to the view's
  // direction, not towards the camera's position. The third direction looks down, so the label has
  // to tilt as well.
  for (const Case& c : {Case{{0, 0, 1}}, Case{{1, 0, 0}}, Case{{0, -0.8f, 0.6f}}}) {
    viewObject.GetTransform().SetRotation(host::LookRotation(c.viewForward));
    world.Frame(kFrame);
    ExpectNear(label.GetTransform().Forward(), -glm::normalize(c.viewForward));
  }
  // Looking along +z, the label's front is world -z and it stands upright.
  viewObject.GetTransform().SetRotation(host::QuatIdentity());
  world.Frame(kFrame);
  ExpectNear(label.GetTransform().Forward(), {0, 0, -1});
  ExpectNear(label.GetTransform().Up(), {0, 1, 0});
}

TEST_F(Cameras, LookCamDoesNothingWithoutACamera) {
  cam.brimCamera = nullptr;
  host::SceneObject& label = world.CreateObject("label");
  const host::Quat turned = host::EulerDegrees(0, 30, 0);
  label.GetTransform().SetRotation(turned);
  label.Add<LookCam>();
  world.Frames(2, kFrame);
  ExpectSameRotation(label.GetTransform().Rotation(), turned);
}

// The camera rig as the home scene gets it.
struct Rig : ::testing::Test {
  host::World world{"Home"};
  // The offset (0, 10, -6), the 50 degree pitch and the damping of 0.2 come back in the expected
  // values below.
  content::CameraRig rig = content::BuildCameraRig(world, {{0, 10, -6}, 50, 0, 0.2f, 45});

  host::Transform& CameraAt() { return rig.camera->GetTransform(); }
  host::Transform& TargetAt() { return rig.target->GetTransform(); }
};

TEST_F(Rig, IsTheRegistrysCameraAndTheMainOne) {
  ASSERT_EQ(BrimBehaviour::CAM(world), rig.cam);
  EXPECT_EQ(rig.cam->brimCamera.Get(), rig.camera);
  EXPECT_EQ(host::Camera::Main(world), rig.camera);
  EXPECT_EQ(rig.follow->target.Get(), &TargetAt());
}

TEST_F(Rig, JumpsToTheTargetFirstThenEasesAfterItAtAFixedAngle) {
  // The first frame takes the camera straight to target plus offset, (5, 0 + 10, 5 - 6), with no
  // easing.
  TargetAt().SetPosition({5, 0, 5});
  world.Frame(kFrame);
  ExpectNear(CameraAt().Position(), {5, 10, -1});
  ExpectSameRotation(CameraAt().Rotation(), host::EulerDegrees(50, 0, 0));
  EXPECT_LT(CameraAt().Forward().y, 0);  // looking down at the target

  // A step of the target: the camera closes 1 - e^(-t/damping) of the gap per t.
  TargetAt().SetPosition({8, 0, 5});
  world.Frame(0.1f);
  // The share is 1 - e^-0.5, about 0.39, so x goes from 5 to about 6.18. The three seconds that
  // follow are 15 damping times, which leave far less of the gap than the 0.001 allowed.
  const float share = 1 - std::exp(-0.1f / 0.2f);
  ExpectNear(CameraAt().Position(), {5 + 3 * share, 10, -1}, 1e-3f);
  world.RunFor(3.0f, kFrame);
  ExpectNear(CameraAt().Position(), {8, 10, -1}, 1e-3f);
  ExpectSameRotation(CameraAt().Rotation(), host::EulerDegrees(50, 0, 0));
}

// With the scale at 0 no game time passes, so the eased share is 1 - e^0 = 0. The frame before the
// freeze gets the first jump to the target out of the way.
TEST_F(Rig, FrozenGameTimeHoldsTheCamera) {
  TargetAt().SetPosition({0, 0, 0});
  world.Frame(kFrame);
  const host::Vec3 before = CameraAt().Position();
  world.GetTime().SetScale(0);
  TargetAt().SetPosition({6, 0, 0});
  world.Frames(10, kFrame);
  ExpectNear(CameraAt().Position(), before);
}

}  // namespace
}  // namespace shardkeep
