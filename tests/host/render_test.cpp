/*
 * Exercises the drawing side of the host without drawing anything: material sharing, effect
 * timing, line points and camera maths. The fixtures give each test a fresh world, and components
 * are added to objects made in it. Effects move on through world frames or direct Advance() calls,
 * while the camera tests turn pixels into rays and back and compare the results with the matrices
 * a drawer would use.
 */
#include "host/render.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/log.h"
#include "host/world.h"

namespace {

using host::Camera;
using host::Color;
using host::Material;
using host::ParticleEffect;
using host::Renderer;
using host::Vec2;
using host::Vec3;

// Ten such frames make one second of game time.
constexpr float kFrame = 0.1f;

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// ---- materials ----

TEST(Material, KeywordsAndIntPropertiesAreValues) {
  Material a;
  a.keywords.Enable("_ALPHABLEND_ON");
  a.keywords.Enable("_ALPHABLEND_ON");
  a.SetInt("_SrcBlend", 5);
  a.SetInt("_SrcBlend", 1);
  Material b = a;
  b.keywords.Disable("_ALPHABLEND_ON");
  // Disabling a keyword that was never enabled has no effect.
  b.keywords.Disable("_NEVER_ON");
  b.SetInt("_ZWrite", 0);

  EXPECT_TRUE(a.keywords.IsEnabled("_ALPHABLEND_ON"));
  EXPECT_EQ(a.keywords.All().size(), 1u);
  EXPECT_FALSE(b.keywords.IsEnabled("_ALPHABLEND_ON"));
  EXPECT_EQ(a.GetInt("_SrcBlend"), 1);
  EXPECT_EQ(a.GetInt("_ZWrite", 7), 7);  // absent: the fallback
  EXPECT_FALSE(a.HasInt("_ZWrite"));
  // A stored 0 still counts as present, which GetInt() alone could not tell from a fallback of 0.
  EXPECT_TRUE(b.HasInt("_ZWrite"));
  EXPECT_NE(a, b);
}

struct RenderTest : ::testing::Test {
  host::World world;
  host::SceneObject& Make(const char* name) { return world.CreateObject(name); }
};

TEST_F(RenderTest, OwnMaterialIsACopyMadeOnFirstUse) {
  auto stone = std::make_shared<Material>();
  stone->color = Color{0.5f, 0.5f, 0.5f, 1};
  auto& first = Make("a").Add<Renderer>("box", stone);
  auto& second = Make("b").Add<Renderer>("box", stone);

  EXPECT_FALSE(first.HasOwnMaterial());
  EXPECT_EQ(&first.DrawnMaterial(), stone.get());

  Material& own = first.OwnMaterial();
  EXPECT_EQ(&first.OwnMaterial(), &own);  // made once
  // The copy starts equal to the shared material; the two part only when one of them is changed.
  EXPECT_EQ(own, *stone);
  own.color = Color{1, 0, 0, 1};
  EXPECT_EQ(&first.DrawnMaterial(), &own);
  EXPECT_EQ(stone->color.r, 0.5f);           // the shared one is untouched
  EXPECT_EQ(second.DrawnMaterial().color.r, 0.5f);

  // Changing the shared material shows on every renderer without a copy of its own.
  stone->color.g = 0.9f;
  EXPECT_EQ(second.DrawnMaterial().color.g, 0.9f);
  EXPECT_EQ(first.DrawnMaterial().color.g, 0.0f);  // its copy keeps its own tint

  // A new shared material replaces the copy.
  auto glass = std::make_shared<Material>();
  glass->renderQueue = 3000;
  // The earlier tint goes with the copy, so code that wants to keep it has to apply it again after
  // switching materials.
  first.SetSharedMaterial(glass);
  EXPECT_FALSE(first.HasOwnMaterial());
  EXPECT_EQ(first.DrawnMaterial().renderQueue, 3000);
}

TEST_F(RenderTest, RendererWithoutSharedMaterialUsesTheDefault) {
  auto& renderer = Make("a").Add<Renderer>("sphere");
  EXPECT_EQ(renderer.DrawnMaterial(), Material{});
  renderer.OwnMaterial().renderQueue = 2450;
  EXPECT_EQ(renderer.DrawnMaterial().renderQueue, 2450);
  // The change to 2450 went into the first renderer's own copy, so another renderer without a
  // material still sees the default queue.
  EXPECT_EQ(Make("b").Add<Renderer>().DrawnMaterial().renderQueue, Material::kShaderQueue);
}

// ---- particle effects ----

TEST_F(RenderTest, EffectPlaysOnEnableAndStopsAfterItsDurationOfGameTime) {
  host::SceneObject& object = Make("fx");
  auto& fx = object.Add<ParticleEffect>();
  EXPECT_TRUE(fx.IsPlaying());  // played on creation
  EXPECT_EQ(fx.PlayCount(), 1);

  // Three frames reach 0.3 s, short of 0.35. The five frozen frames add nothing, and the next one
  // reaches 0.4 and ends the effect.
  fx.duration = 0.35f;
  world.Frames(3, kFrame);
  EXPECT_TRUE(fx.IsPlaying());
  world.GetTime().SetScale(0);  // frozen game time: no progress
  world.Frames(5, kFrame);
  EXPECT_TRUE(fx.IsPlaying());
  world.GetTime().SetScale(1);
  world.Frame(kFrame);
  EXPECT_FALSE(fx.IsPlaying());

  // Deactivation stops it; activation plays it again.
  fx.Play();
  object.SetActive(false);
  EXPECT_FALSE(fx.IsPlaying());
  object.SetActive(true);
  EXPECT_TRUE(fx.IsPlaying());
  // One play on creation, one by hand and one on reactivation.
  EXPECT_EQ(fx.PlayCount(), 3);
}

TEST_F(RenderTest, LoopingEffectPlaysUntilStoppedAndPlayRestarts) {
  auto& fx = Make("fx").Add<ParticleEffect>();
  fx.looping = true;
  fx.duration = 0.2f;
  world.Frames(10, kFrame);
  EXPECT_TRUE(fx.IsPlaying());
  // Elapsed time runs on across loops instead of wrapping at the duration: five rounds of 0.2 s
  // read as 1.0.
  EXPECT_NEAR(fx.Elapsed(), 1.0f, 1e-4f);
  fx.Play();
  EXPECT_EQ(fx.Elapsed(), 0.0f);
  fx.Stop();
  // A stopped effect ignores time, so Elapsed() stays at zero.
  fx.Advance(5);
  EXPECT_FALSE(fx.IsPlaying());
  EXPECT_EQ(fx.Elapsed(), 0.0f);
}

TEST_F(RenderTest, EffectWithoutPlayOnEnableWaitsForPlay) {
  host::SceneObject& object = Make("fx");
  // The object is switched off before the effect is added; on an active object the effect would
  // play inside Add(), before playOnEnable could be cleared.
  object.SetActive(false);
  auto& fx = object.Add<ParticleEffect>();
  fx.playOnEnable = false;
  object.SetActive(true);
  EXPECT_FALSE(fx.IsPlaying());
  EXPECT_EQ(fx.PlayCount(), 0);
  fx.Play();
  // The default duration is one second, and reaching it exactly already ends the effect.
  fx.Advance(0.999f);
  EXPECT_TRUE(fx.IsPlaying());
  fx.Advance(0.001f);
  EXPECT_FALSE(fx.IsPlaying());
}

// ---- lines ----

TEST_F(RenderTest, LinePointsGrowShrinkAndRefuseBadIndices) {
  host::LogCapture log;
  auto& line = Make("line").Add<host::LineStrip>();
  line.SetPoints({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  line.SetPointCount(2);
  EXPECT_EQ(line.Points(), (std::vector<Vec3>{{1, 0, 0}, {2, 0, 0}}));
  // Growing fills with zero points. The third point reads {0, 0, 0}, not the {3, 0, 0} that was
  // cut off above.
  line.SetPointCount(4);
  line.SetPoint(3, {9, 9, 9});
  EXPECT_EQ(line.Points(), (std::vector<Vec3>{{1, 0, 0}, {2, 0, 0}, {0, 0, 0}, {9, 9, 9}}));
  // With four points the valid indices are 0 to 3. A bad index is logged and ignored; it does not
  // grow the line.
  line.SetPoint(4, {5, 5, 5});
  EXPECT_TRUE(log.ContainsError("point 4 is outside its 4 points"));
  EXPECT_EQ(line.PointCount(), 4);
  // A negative count is treated as zero.
  line.SetPointCount(-1);
  EXPECT_EQ(line.PointCount(), 0);
}

// ---- cameras ----

struct CameraTest : RenderTest {
  // The base fixture is constructed first, so world is ready when this initializer creates the
  // camera in it.
  Camera& camera = Make("camera").Add<Camera>();
  Vec2 screen{1248, 2688};
  void SetUp() override {
    // A pose that is off the origin and turned about two axes, so that a swapped axis or a
    // forgotten offset shows up.
    camera.GetTransform().SetPosition({3, 10, -5});
    camera.GetTransform().SetRotation(host::EulerDegrees(40, 25, 0));
  }
};

TEST_F(CameraTest, RayThroughTheScreenCentreIsTheForwardAxis) {
  const host::Ray ray = camera.RayFromScreen(screen * 0.5f, screen);
  ExpectNear(ray.direction, camera.GetTransform().Forward());
  // Rays start on the near plane, not at the camera's own position.
  ExpectNear(ray.origin, Vec3(3, 10, -5) + camera.GetTransform().Forward() * camera.nearPlane);
}

TEST_F(CameraTest, EdgesOfTheScreenFollowTheFieldOfViewAndTheScreenOrigin) {
  camera.GetTransform().SetRotation(host::QuatIdentity());
  camera.fieldOfView = 90;
  // Top edge centre: 45 degrees up; bottom-left is the origin of screen space.
  ExpectNear(camera.RayFromScreen({624, 2688}, screen).direction,
             glm::normalize(Vec3(0, 1, 1)));
  const Vec3 corner = camera.RayFromScreen({0, 0}, screen).direction;
  EXPECT_LT(corner.x, 0);
  EXPECT_LT(corner.y, 0);
  // The field of view is vertical: half of 90 degrees has a tangent of 1, and the sideways slope
  // is that times the aspect ratio, 1248 / 2688, or about 0.46.
  EXPECT_NEAR(corner.x / corner.z, -1248.0f / 2688.0f, 1e-4f);
}

TEST_F(CameraTest, ProjectingAPointOnARayGivesBackItsPixel) {
  for (Vec2 pixel : {Vec2(0, 0), Vec2(624, 1344), Vec2(1000, 200), Vec2(1247, 2687)}) {
    SCOPED_TRACE(::testing::Message() << pixel.x << ", " << pixel.y);
    const host::Ray ray = camera.RayFromScreen(pixel, screen);
    // The distance of 25 is arbitrary, since any point in front along the ray must land on the
    // same pixel.
    const Vec3 back = camera.ProjectToScreen(ray.At(25), screen);
    EXPECT_NEAR(back.x, pixel.x, 0.05f);
    EXPECT_NEAR(back.y, pixel.y, 0.05f);
    EXPECT_GT(back.z, 0);
  }
  const Vec3 behind = camera.GetTransform().Position() - camera.GetTransform().Forward() * 4.0f;
  // The z result is the signed depth along the forward axis, so callers can tell by its sign that
  // a point is behind the camera.
  EXPECT_NEAR(camera.ProjectToScreen(behind, screen).z, -4, 1e-4f);
}

TEST_F(CameraTest, DrawerMatricesAgreeWithProjectToScreen) {
  const Vec3 point = camera.RayFromScreen({300, 2000}, screen).At(40);
  // Read from right to left: world to view, then view to clip. After the division by w, x and y
  // run from -1 to 1 across the screen, so an x of 0 becomes (0 + 1) * 0.5 * 1248 = 624.
  const host::Vec4 clip = camera.ProjectionMatrix(screen.x / screen.y) *
                          camera.ViewMatrix() * host::Vec4(point, 1);
  const Vec2 ndc = Vec2(clip.x, clip.y) / clip.w;
  const Vec3 pixel = camera.ProjectToScreen(point, screen);
  EXPECT_NEAR((ndc.x + 1) * 0.5f * screen.x, pixel.x, 0.05f);
  EXPECT_NEAR((ndc.y + 1) * 0.5f * screen.y, pixel.y, 0.05f);
  EXPECT_GT(clip.z / clip.w, -1);
  EXPECT_LT(clip.z / clip.w, 1);
}

TEST_F(RenderTest, MainCameraPrefersTheMarkedOneAndSkipsSwitchedOff) {
  EXPECT_EQ(Camera::Main(world), nullptr);
  auto& first = Make("first").Add<Camera>();
  auto& marked = Make("marked").Add<Camera>();
  // With no camera marked, an unmarked one serves as the fallback.
  EXPECT_EQ(Camera::Main(world), &first);
  marked.isMain = true;
  EXPECT_EQ(Camera::Main(world), &marked);
  // Disabling the component and deactivating its object both take a camera out of the choice, even
  // a marked one.
  marked.SetEnabled(false);
  EXPECT_EQ(Camera::Main(world), &first);
  first.Owner().SetActive(false);
  EXPECT_EQ(Camera::Main(world), nullptr);
}

TEST_F(RenderTest, DrawingCameraReadsAsNothingOnceDestroyed) {
  auto& camera = Make("cam").Add<Camera>();
  EXPECT_EQ(Camera::Drawing(world), nullptr);
  Camera::SetDrawing(world, &camera);
  EXPECT_EQ(Camera::Drawing(world), &camera);
  // The camera reference dangles after this, so the lookup must notice the destruction itself and
  // not hand back the old pointer.
  world.DestroyNow(camera.Owner());
  EXPECT_EQ(Camera::Drawing(world), nullptr);
}

}  // namespace
