/*
 * Checks the fitting of the sun's shadow box to the ground a camera sees, by arithmetic alone and
 * without GL. VisibleGround turns a camera into ground points, FitSunView turns those into a view
 * projection, and Clip shows where world points land in it.
 */
#include "platform/gl/shadow_fit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/render.h"
#include "host/world.h"

namespace platform::gl {
namespace {

// The way the light travels, downwards and of unit length, so subtracting a multiple of it moves a
// point towards the sun.
const host::Vec3 kSun = glm::normalize(host::Vec3(0.35f, -1.0f, 0.45f));
constexpr host::Vec2 kPhone{540, 1170};

host::Camera& GameCamera(host::World& world, const host::Vec3& lookAt) {
  host::SceneObject& object = world.CreateObject("Camera");
  const host::Vec3 eye = lookAt + host::Vec3(0, 12, -8);  // the game's height and angle
  object.GetTransform().SetPosition(eye);
  object.GetTransform().SetRotation(host::LookRotation(lookAt - eye));
  host::Camera& camera = object.Add<host::Camera>();
  camera.fieldOfView = 45;
  return camera;
}

// After the division by w, a point inside the box has each coordinate between -1 and 1.
host::Vec3 Clip(const host::Mat4& m, const host::Vec3& p) {
  const host::Vec4 c = m * host::Vec4(p, 1);
  return host::Vec3(c) / c.w;
}

TEST(ShadowFit, TheSunsBoxHoldsTheGroundInViewAndWhatShadesIt) {
  host::World world;
  const host::Camera& camera = GameCamera(world, {3, 0, 20});
  const auto ground = VisibleGround(camera, kPhone);
  for (const host::Vec3& point : ground) {
    const host::Vec3 seen = camera.ProjectToScreen(point, kPhone);
    EXPECT_GT(seen.z, 0) << "in front of the camera";
    // Rounding to the nearest multiple of the width gives 0 or 540 for a point on screen, so x
    // must lie within a pixel of either side edge.
    EXPECT_NEAR(seen.x, std::round(seen.x / kPhone.x) * kPhone.x, 1) << "at a screen corner";
  }
  const SunView sun = FitSunView(ground, kSun, 1024);
  EXPECT_LT(sun.extent, 40) << "fitted to the view, not a fixed stretch of the map";
  for (const host::Vec3& point : ground) {
    for (const host::Vec3& on : {point, point - kSun * 30.0f}) {  // a receiver, a caster above
      const host::Vec3 clip = Clip(sun.viewProjection, on);
      EXPECT_LE(std::abs(clip.x), 1);
      EXPECT_LE(std::abs(clip.y), 1);
      EXPECT_LE(std::abs(clip.z), 1);
    }
  }
}

// As the camera glides, the box moves by whole texels, so shadow edges do not crawl.
TEST(ShadowFit, TheBoxMovesByWholeTexels) {
  constexpr int kTexels = 1024;
  host::World world;
  host::Camera& camera = GameCamera(world, {0, 0, 0});
  const SunView before = FitSunView(VisibleGround(camera, kPhone), kSun, kTexels);
  camera.GetTransform().SetPosition(camera.GetTransform().Position() + host::Vec3(0.37f, 0, 0.11f));
  const SunView after = FitSunView(VisibleGround(camera, kPhone), kSun, kTexels);
  // Exactly equal, not nearly: a change of extent would change the texel size, and whole steps
  // could not be compared.
  ASSERT_EQ(before.extent, after.extent);
  const host::Vec3 fixed{1, 0, 2};
  const host::Vec3 shift = Clip(after.viewProjection, fixed) - Clip(before.viewProjection, fixed);
  // Clip space is 2 wide and spans 1024 texels, so a shift of 2 / 1024 is one texel.
  const float texels[] = {shift.x * kTexels / 2, shift.y * kTexels / 2};
  for (float moved : texels) EXPECT_NEAR(moved, std::round(moved), 0.01f);
  // Without this, a box that never moved would pass.
  EXPECT_GT(std::abs(texels[0]) + std::abs(texels[1]), 0.5f) << "it did follow the camera";
}

}  // namespace
}  // namespace platform::gl
