/*
 * Renders small worlds through SceneRenderer into an offscreen target and judges them by the
 * pixels read back and the number of draw calls. The fixture opens a hidden window, then makes the
 * target and the renderer, since both need a GL context. A rendering test fills a host::World with
 * the helpers, calls Draw, then samples single pixels or whole frames. Colour checks compare
 * channels with wide margins, because lighting changes the exact values. The mesh test works on
 * plain data and needs no window.
 */
#include "platform/scene_renderer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/options.h"
#include "host/render.h"
#include "host/world.h"
#include "platform/gl/primitive_meshes.h"
#include "platform/gl/shader_program.h"
#include "platform/gl_window.h"
#include "offscreen_target.h"
#include "support/host/temp_dir.h"
#include "waves/wave_manager.h"

namespace platform {
namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 585;

// Channels run from 0 to 1, the same range as host::Color, so thresholds can be set against
// material colours.
struct Pixel {
  float r, g, b;
};

// A hidden window's own framebuffer may not keep pixels, so each test draws into its own.
class SceneRendererTest : public ::testing::Test {
 protected:
  // The order matters: the target makes GL calls in its constructor, so the window has to be open
  // by then. Where no window can be opened the test is skipped, not failed.
  void SetUp() override {
    std::string error;
    window_ = GlWindow::Open({.title = "scene", .width = kWidth, .height = kHeight,
                              .hidden = true}, error);
    if (!window_) GTEST_SKIP() << error;
    target_.emplace(kWidth, kHeight);
    ASSERT_TRUE(target_->Complete());
    renderer_ = std::make_unique<SceneRenderer>();
  }

  // Runs after a skipped SetUp too, when neither the renderer nor the target was made. Otherwise
  // both go while the window is still open, because the target's destructor makes GL calls.
  void TearDown() override {
    if (!window_) return;
    renderer_.reset();
    target_.reset();
  }

  // Binds the target first, as the renderer is told only a size and not where to draw. The ASSERT
  // leaves just this helper: a GL error fails the test, but the lines after the call still run.
  void Draw(host::World& world) {
    target_->Bind();
    renderer_->Draw(world, {kWidth, kHeight});
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }

  // The whole frame as RGBA bytes, for exact comparison between draws. A row is 270 * 4 = 1080
  // bytes, a multiple of 4, so GL's default pack alignment adds no padding and the buffer size is
  // exact.
  std::vector<unsigned char> Frame() {
    std::vector<unsigned char> pixels(kWidth * kHeight * 4);
    target_->Bind();
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

  // Counts x and y from the bottom left, as glReadPixels does. Nothing is clamped, so callers must
  // stay within kWidth and kHeight.
  Pixel At(int x, int y) {
    unsigned char rgba[4] = {};
    target_->Bind();
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f};
  }
  // Passes the projected position on without flipping y, so screen and framebuffer must share a
  // bottom-left origin. The point has to be in view; the fraction of a pixel is cut off.
  Pixel AtWorld(const host::Camera& camera, const host::Vec3& point) {
    const host::Vec3 screen = camera.ProjectToScreen(point, {kWidth, kHeight});
    return At(static_cast<int>(screen.x), static_cast<int>(screen.y));
  }

  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::optional<platform_testing::OffscreenTarget> target_;
};

// The two points must differ, since their difference gives the view direction. The mostly blue
// background cannot pass for the green ground or a red box.
host::Camera& AddCamera(host::World& world, const host::Vec3& at, const host::Vec3& lookAt) {
  host::SceneObject& object = world.CreateObject("Camera");
  object.GetTransform().SetPosition(at);
  object.GetTransform().SetRotation(host::LookRotation(lookAt - at));
  auto& camera = object.Add<host::Camera>();
  camera.isMain = true;
  camera.background = {0.1f, 0.2f, 0.9f, 1};
  return camera;
}

// Each call makes a material of its own, so changing one shape leaves the others alone. Meshes
// fill a unit cube about their centre, so scale is the full size: a box scaled {1, 3, 1} at height
// 1.5 stands from 0 to 3.
host::Renderer& AddShape(host::World& world, const char* mesh, const host::Vec3& at,
                         const host::Vec3& scale, const host::Color& color) {
  host::SceneObject& object = world.CreateObject(mesh);
  object.GetTransform().SetPosition(at);
  object.GetTransform().SetLocalScale(scale);
  auto material = std::make_shared<host::Material>();
  material->color = color;
  return object.Add<host::Renderer>(mesh, material);
}

// The slab is 0.1 thick and centred at -0.05, which puts its top at exactly y = 0. It reaches 20
// units each way from the origin.
void AddGround(host::World& world) {
  AddShape(world, "box", {0, -0.05f, 0}, {40, 0.1f, 40}, {0.1f, 0.8f, 0.1f, 1});
}

TEST_F(SceneRendererTest, DrawsALitRedBoxOnGreenGroundWithItsShadow) {
  host::World world;
  host::Camera& camera = AddCamera(world, {0, 15, -3}, {0, 0, 0});
  AddGround(world);
  AddShape(world, "box", {0, 1.5f, 0}, {1, 3, 1}, {0.9f, 0.1f, 0.1f, 1});
  Draw(world);

  // The centre ray runs from (0, 15, -3) to the origin and meets the box's face at z = -0.5, at
  // height 2.5. That face is turned towards the sun, so its red should be strong.
  const Pixel centre = At(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.r, 0.5f);
  EXPECT_LT(centre.g, 0.25f);
  const Pixel corner = At(2, kHeight - 3);
  EXPECT_GT(corner.g, corner.r + 0.3f) << "the ground fills the view to its corners";
  // The sun comes from -x, -z: the ground on the far side of the box lies in its shadow.
  const Pixel shaded = AtWorld(camera, {1.2f, 0, 1.6f});
  // The same distance from the box on the sunward side, where its shadow cannot fall. Comparing
  // the two points avoids relying on an absolute brightness.
  const Pixel lit = AtWorld(camera, {-1.2f, 0, -1.6f});
  EXPECT_GT(shaded.g, shaded.r) << "ground, not the box";
  EXPECT_LT(shaded.g, lit.g * 0.8f);
}

TEST_F(SceneRendererTest, ClearsToTheBackgroundAndDrawsNothingWithoutACamera) {
  host::World world;
  AddGround(world);
  Draw(world);
  // Without a main camera the frame must still be cleared, to near black, and no draw may be
  // issued even though the world holds a ground.
  EXPECT_EQ(renderer_->LastDrawCalls(), 0);
  const Pixel empty = At(kWidth / 2, kHeight / 2);
  EXPECT_LT(empty.r + empty.g + empty.b, 0.05f);

  AddCamera(world, {0, 5, 0}, {0, 50, 1});  // looking at the sky
  Draw(world);
  const Pixel sky = At(kWidth / 2, kHeight / 2);
  // The tight margin holds only if the background reaches the target unlit: 0.9 is stored as about
  // 230 of 255, or 0.902.
  EXPECT_NEAR(sky.b, 0.9f, 0.02f);
  EXPECT_NEAR(sky.r, 0.1f, 0.02f);
}

// Checks the two ways of hiding one after the other. The centre shows the ground's strong green if
// the box is skipped, and the box's green of 0.1 if it is not.
TEST_F(SceneRendererTest, SkipsInactiveObjectsAndHiddenRenderers) {
  host::World world;
  AddCamera(world, {0, 15, -3}, {0, 0, 0});
  AddGround(world);
  host::Renderer& box = AddShape(world, "box", {0, 1.5f, 0}, {1, 3, 1}, {0.9f, 0.1f, 0.1f, 1});
  box.visible = false;
  Draw(world);
  EXPECT_GT(At(kWidth / 2, kHeight / 2).g, 0.4f);
  // Made visible again, so that only the inactive owner can keep the box out of the second frame.
  box.visible = true;
  box.Owner().SetActive(false);
  Draw(world);
  EXPECT_GT(At(kWidth / 2, kHeight / 2).g, 0.4f);
}

TEST_F(SceneRendererTest, InstancesManyBoxesOfAFewColoursInAHandfulOfDraws) {
  host::World world;
  AddCamera(world, {0, 30, -20}, {0, 0, 0});
  AddGround(world);
  const host::Color colours[] = {{1, 0, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  std::vector<std::shared_ptr<host::Material>> shared;
  for (const host::Color& c : colours) {
    shared.push_back(std::make_shared<host::Material>());
    shared.back()->color = c;
  }
  for (int i = 0; i < 200; ++i) {
    host::SceneObject& object = world.CreateObject("crate");
    // Twenty crates to a row and ten rows: x runs from -10 to 9 and, by the integer division, z
    // from -7 to 6.5.
    object.GetTransform().SetPosition({(i % 20) - 10.0f, 0.5f, (i / 20) * 1.5f - 7});
    object.GetTransform().SetLocalScale({0.6f, 0.6f, 0.6f});
    // Own copies, not one shared material: batches go by colour, not by material object.
    object.Add<host::Renderer>("box", shared[static_cast<std::size_t>(i % 3)]).OwnMaterial();
  }
  Draw(world);
  // Four colours of box, then once more for the sun's depth pass.
  EXPECT_LE(renderer_->LastDrawCalls(), 5);
  // The lower bound catches a lost batch: the ground and three crate colours cannot share one, so
  // fewer than four draws would mean something was left out.
  EXPECT_GE(renderer_->LastDrawCalls(), 4);
}

TEST_F(SceneRendererTest, ParticlesShowWhilePlayingAndVanishWhenStopped) {
  host::World world;
  AddCamera(world, {0, 6, -6}, {0, 0.5f, 0});
  AddGround(world);
  host::SceneObject& object = world.CreateObject("burst");
  object.GetTransform().SetPosition({0, 0.5f, 0});
  auto& effect = object.Add<host::ParticleEffect>();
  effect.duration = 2;
  effect.color = {1, 0.5f, 0.1f, 1};
  // Stopping it gives a frame without sparks, the reference for the last comparison.
  effect.Stop();  // it played on creation
  world.Frame(1 / 60.f);
  Draw(world);
  const std::vector<unsigned char> before = Frame();

  effect.Play();
  world.Frame(0.2f);
  Draw(world);
  const std::vector<unsigned char> early = Frame();
  EXPECT_NE(early, before);
  // Drawn again with no time passing, so the picture may depend on the effect's state but not on
  // how often it is drawn.
  Draw(world);
  EXPECT_EQ(Frame(), early) << "the same moment of one burst looks the same";
  // Brings the burst to 0.7 seconds, well inside its duration of 2, so a changed picture means
  // movement and not the end of the effect.
  world.Frame(0.5f);
  Draw(world);
  EXPECT_NE(Frame(), early) << "the sparks fly on";

  effect.Stop();
  Draw(world);
  // An exact match: stopping must leave no spark behind and disturb nothing else in the frame.
  EXPECT_EQ(Frame(), before);
}

// One way of setting up the pane's material and whether the wall behind must then show. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct BlendCase {
  const char* name;
  void (*setUp)(host::Material&);
  bool blends;
};

// Takes over the window, target and renderer set-up and adds the parameter that TEST_P needs.
class SceneRendererBlendTest : public SceneRendererTest,
                               public ::testing::WithParamInterface<BlendCase> {};

TEST_P(SceneRendererBlendTest, SeeThroughMaterialsMixWithWhatIsBehind) {
  host::World world;
  AddCamera(world, {0, 2, -8}, {0, 2, 0});
  AddShape(world, "box", {0, 2, 6}, {30, 30, 1}, {0.9f, 0.05f, 0.05f, 1});  // a red wall
  // Stands between the camera and the wall. Its alpha is 0.5 in the opaque case too, which shows
  // that alpha alone does not make a material blend. Before lighting, an even mix has a red of 0.5
  // * 0.9 + 0.5 * 0.05 = 0.475, against 0.05 for the pane alone.
  host::Renderer& pane =
      AddShape(world, "box", {0, 2, 0}, {4, 4, 0.2f}, {0.05f, 0.05f, 0.9f, 0.5f});
  GetParam().setUp(pane.OwnMaterial());
  Draw(world);
  const Pixel centre = At(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.b, 0.2f);
  if (GetParam().blends)
    EXPECT_GT(centre.r, 0.2f) << "the red wall shows through";
  else
    EXPECT_LT(centre.r, 0.1f) << "an opaque pane hides the wall";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SceneRendererBlendTest,
    ::testing::Values(
        BlendCase{"AlphaBlendKeyword",
                  [](host::Material& m) { m.keywords.Enable("_ALPHABLEND_ON"); }, true},
        BlendCase{"TransparentQueue", [](host::Material& m) { m.renderQueue = 3000; }, true},
        // Colours already multiplied by their alpha: one of the source, the rest behind.
        BlendCase{"PremultipliedAlpha",
                  [](host::Material& m) {
                    m.keywords.Enable("_ALPHAPREMULTIPLY_ON");
                    m.SetInt("_SrcBlend", 1);
                    m.SetInt("_DstBlend", 10);
                    m.SetInt("_ZWrite", 0);
                  },
                  true},
        BlendCase{"Opaque", [](host::Material&) {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneRendererTest, LineStripsDrawAsRibbonsOfTheirWidth) {
  host::World world;
  host::Camera& camera = AddCamera(world, {0, 15, -3}, {0, 0, 0});
  AddGround(world);
  auto& line = world.CreateObject("guide").Add<host::LineStrip>();
  line.width = 0.6f;
  line.color = {1, 1, 1, 1};
  line.SetPoints({{-4, 0.1f, 0}, {0, 0.1f, 0}, {0, 0.1f, 4}});
  Draw(world);
  // Halfway along the first segment, on its centre line. The other sample lies 1.5 units to the
  // side, far beyond the half width of 0.3. White shows in red and blue, where the ground has just
  // 0.1.
  const Pixel on = AtWorld(camera, {-2, 0.1f, 0});
  const Pixel off = AtWorld(camera, {-2, 0.1f, 1.5f});
  EXPECT_GT(on.r, 0.8f);
  EXPECT_GT(on.b, 0.8f);
  EXPECT_LT(off.r, 0.3f);
}

// The real game on its first map with a wave under way stays a cheap frame to draw.
TEST_F(SceneRendererTest, FirstMapMidWaveNeedsFewDrawCalls) {
  testing_support::TempDir dataDir("shardkeep_scene");
  app::Options options;
  options.headless = true;
  // Autoplay gets a wave going without input, and the fixed seed keeps the run the same from one
  // time to the next.
  options.autoplay = true;
  options.seed = 1;
  app::GameSession session(options, dataDir.Path());
  int frames = 0;
  // Looks the manager up afresh at each call and counts a missing one as no wave yet.
  auto waveRunning = [&session] {
    auto* waves = shardkeep::WaveManager::Instance(session.World());
    return waves && waves->hasWaveStarted();
  };
  // The limit of 7200 frames is two minutes at 60 frames a second, so a game that never starts a
  // wave fails instead of hanging.
  while (!waveRunning() && frames < 60 * 120) {
    session.Frame();
    ++frames;
  }
  ASSERT_TRUE(waveRunning()) << "no wave started within two minutes of play";
  // Look in on the wave every two seconds while enemies come and towers fire.
  int most = 0;
  for (int look = 0; look < 12; ++look) {
    for (int i = 0; i < 120; ++i) session.Frame();
    Draw(session.World());
    most = std::max(most, renderer_->LastDrawCalls());
  }
  // A floor as well as a ceiling: a nearly empty scene would meet the budget without proving
  // anything. The worst of the twelve looks is what counts.
  EXPECT_GT(most, 5);
  EXPECT_LT(most, 100);
  RecordProperty("most_draw_calls", most);
}

// Content sizes parts by scale, so each solid must fill the unit cube exactly; the see-through
// pass culls by winding, so every triangle must face out.
TEST(PrimitiveMeshes, SolidsFillTheUnitCubeAndFaceOutwards) {
  for (const char* name : {"box", "cylinder", "cone", "sphere"}) {
    SCOPED_TRACE(name);
    const gl::MeshData mesh = gl::BuildMesh(gl::MeshKindFromName(name));
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    // Start inside out, so the first vertex replaces both bounds.
    host::Vec3 low(1e9f), high(-1e9f);
    for (const host::Vec3& p : mesh.positions) {
      low = glm::min(low, p);
      high = glm::max(high, p);
    }
    for (int axis = 0; axis < 3; ++axis) {
      // The margin leaves room for rounded solids, whose vertices need not fall exactly on each
      // axis.
      EXPECT_NEAR(low[axis], -0.5f, 0.03f);
      EXPECT_NEAR(high[axis], 0.5f, 0.03f);
    }
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
      const host::Vec3 a = mesh.positions[mesh.indices[i]];
      const host::Vec3 b = mesh.positions[mesh.indices[i + 1]];
      const host::Vec3 c = mesh.positions[mesh.indices[i + 2]];
      // The cross product is the triangle's normal by its winding, and a + b + c points from the
      // origin to its centroid. In a convex solid centred on the origin the two agree when the
      // face looks out. A triangle of no area gives 0 and fails as well.
      ASSERT_GT(glm::dot(glm::cross(b - a, c - a), a + b + c), 0) << "triangle " << i / 3;
    }
  }
  // An unknown name falls back to a box, so content with an unmodelled name still has a shape.
  EXPECT_EQ(gl::MeshKindFromName("a model nobody made"), gl::MeshKind::Box);
}

struct BrokenShader {
  const char* vertex;
  const char* fragment;
  const char* says;
};

// Draws nothing; it uses the fixture for its GL context, without which no shader can be compiled.
TEST_F(SceneRendererTest, BrokenShadersSayWhichProgramAndStage) {
  const char* vertex = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  const char* fragment = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  const char* noMain = "#version 330 core\nvoid Helper() {}\n";  // compiles, cannot link
  const BrokenShader cases[] = {
      {"#version 330 core\nvoid main() { nonsense; }\n", fragment, "vertex stage"},
      {vertex, "#version 330 core\nvoid main() { 1 = 2; }\n", "fragment stage"},
      {noMain, fragment, "does not link"},
  };
  // A fresh program and message each time, so no case can pass on what an earlier one left behind.
  for (const BrokenShader& c : cases) {
    SCOPED_TRACE(c.says);
    gl::ShaderProgram program;
    std::string error;
    EXPECT_FALSE(program.Build("probe", c.vertex, c.fragment, error));
    EXPECT_FALSE(program.Valid());
    EXPECT_NE(error.find("'probe'"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // The control: the sound sources lent to the broken cases do build together, so each failure
  // above came from its broken part.
  gl::ShaderProgram good;
  std::string error;
  EXPECT_TRUE(good.Build("probe", vertex, fragment, error)) << error;
}

}  // namespace
}  // namespace platform
