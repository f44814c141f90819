#include "platform/frame_drawer.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/graphics_quality.h"
#include "host/render.h"
#include "host/ui.h"
#include "host/world.h"
#include "platform/gl_window.h"
#include "offscreen_target.h"
#include "platform/input_devices.h"
#include "platform/screen_layout.h"

namespace platform {
namespace {

using host::Vec2;
using host::Vec3;

// A window of a size no layout is made for: its screen is laid out larger and in its shape.
constexpr int kWindowWidth = 300;
constexpr int kWindowHeight = 650;

struct Pixel {
  int r, g, b;
};

const host::GraphicsProfile kHigh = host::ProfileOf(host::GraphicsQuality::High);
const host::GraphicsProfile kLow = host::ProfileOf(host::GraphicsQuality::Low);

// The drawer draws into whatever framebuffer is bound; this one keeps its pixels whatever the
// window system does with a hidden window's own.
class FrameDrawerTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window_ = GlWindow::Open(
        {.title = "frame", .width = kWindowWidth, .height = kWindowHeight, .hidden = true},
        error);
    if (!window_) GTEST_SKIP() << error;
    drawable_ = window_->DrawableSize();
    width_ = static_cast<int>(drawable_.x);
    height_ = static_cast<int>(drawable_.y);
    target_.emplace(width_, height_);
    ASSERT_TRUE(target_->Complete());
    drawer_ = std::make_unique<FrameDrawer>(*window_);
    world_.SetScreenSize(ScreenSizeFor(drawable_));
  }

  void TearDown() override {
    if (!window_) return;
    drawer_.reset();
    target_.reset();
  }

  void Draw(const host::GraphicsProfile& profile) {
    target_->Bind();
    drawer_->Draw(world_, drawable_, profile);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    target_->Bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
  }

  // Bottom-left origin, in drawable pixels.
  Pixel At(int x, int y) const {
    const unsigned char* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2]};
  }
  Pixel AtWorld(const host::Camera& camera, const Vec3& point) const {
    const Vec3 screen = camera.ProjectToScreen(point, drawable_);
    return At(static_cast<int>(screen.x), static_cast<int>(screen.y));
  }
  // The middle of the pixels that `test` accepts; (-1, -1) when there are none.
  template <class F>
  Vec2 CentreOf(F test) const {
    Vec2 sum{0, 0};
    int count = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (test(At(x, y))) sum += Vec2(x + 0.5f, y + 0.5f), ++count;
    return count ? sum / static_cast<float>(count) : Vec2(-1, -1);
  }

  host::Camera& AddCamera(const Vec3& at, const Vec3& lookAt) {
    host::SceneObject& object = world_.CreateObject("Camera");
    object.GetTransform().SetPosition(at);
    object.GetTransform().SetRotation(host::LookRotation(lookAt - at));
    auto& camera = object.Add<host::Camera>();
    camera.isMain = true;
    camera.background = {0.1f, 0.2f, 0.9f, 1};
    return camera;
  }
  void AddShape(const Vec3& at, const Vec3& scale, const host::Color& color) {
    host::SceneObject& object = world_.CreateObject("box");
    object.GetTransform().SetPosition(at);
    object.GetTransform().SetLocalScale(scale);
    auto material = std::make_shared<host::Material>();
    material->color = color;
    object.Add<host::Renderer>("box", material);
  }
  // A tall red box on green ground, seen from above.
  host::Camera& AddBoxOnGround() {
    host::Camera& camera = AddCamera({0, 15, -3}, {0, 0, 0});
    AddShape({0, -0.05f, 0}, {40, 0.1f, 40}, {0.1f, 0.8f, 0.1f, 1});
    AddShape({0, 1.5f, 0}, {1, 3, 1}, {0.9f, 0.1f, 0.1f, 1});
    return camera;
  }
  // A widget at `rect` in layout units, anchored at the bottom left.
  host::SceneObject& AddWidget(const char* name, host::Rect rect, host::Color color) {
    host::SceneObject& object = world_.CreateObject(name);
    auto& layout = object.Add<host::RectLayout>();
    layout.anchorMin = layout.anchorMax = {0, 0};
    layout.offsetMin = rect.min;
    layout.offsetMax = rect.max;
    object.Add<host::Image>().color = color;
    return object;
  }

  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<FrameDrawer> drawer_;
  host::World world_;
  Vec2 drawable_{0, 0};
  int width_ = 0, height_ = 0;
  std::optional<platform_testing::OffscreenTarget> target_;
  std::vector<unsigned char> pixels_;
};

bool Red(const Pixel& p) { return p.r > 180 && p.g < 80 && p.b < 80; }
bool Ground(const Pixel& p) { return p.g > p.r + 60 && p.g > p.b + 60; }

TEST_F(FrameDrawerTest, TheSceneFillsTheDrawableAndTheInterfaceIsMappedOntoIt) {
  const host::Camera& camera = AddBoxOnGround();
  // A white bar across the bottom fifth of the layout, whatever its size in pixels.
  const Vec2 layout = world_.ScreenSize();
  ASSERT_NE(layout, drawable_);
  AddWidget("bar", {{0, 0}, {layout.x, layout.y / 5}}, {1, 1, 1, 1});
  Draw(kHigh);

  EXPECT_EQ(drawer_->LastSceneSize(), drawable_);
  EXPECT_TRUE(Red(AtWorld(camera, {0, 3, 0}))) << "the box's top where the camera sees it";
  EXPECT_TRUE(Ground(At(width_ - 2, height_ - 2))) << "the ground reaches the far corner";
  const int barTop = height_ / 5;
  const Pixel inBar = At(width_ - 2, barTop - 2), aboveBar = At(width_ - 2, barTop + 2);
  EXPECT_GT(inBar.r + inBar.g + inBar.b, 740);
  EXPECT_TRUE(Ground(aboveBar));
}

TEST_F(FrameDrawerTest, TheLowQualityDrawsAThinnerSceneWithoutShadowsAndASharpInterface) {
  const host::Camera& camera = AddBoxOnGround();
  const Vec2 layout = world_.ScreenSize();
  // Its edge falls mid-pixel of a half-sized scene, on a whole pixel of the window.
  const float edge = 101.0f / drawable_.x * layout.x;
  AddWidget("panel", {{0, 0}, {edge, layout.y / 5}}, {1, 1, 1, 1});
  // The sun comes from -x, -z: the ground on the far side of the box lies in its shadow.
  const Vec3 shaded{1.2f, 0, 1.6f}, open{-1.2f, 0, -1.6f};

  Draw(kHigh);
  EXPECT_GT(drawer_->LastShadowResolution(), 0);
  EXPECT_LT(AtWorld(camera, shaded).g, AtWorld(camera, open).g * 0.8f);

  ASSERT_LT(kLow.resolutionScale, 1.0f);
  ASSERT_FALSE(kLow.shadows);
  Draw(kLow);
  EXPECT_EQ(drawer_->LastShadowResolution(), 0);
  EXPECT_EQ(drawer_->LastSceneSize(), glm::round(drawable_ * kLow.resolutionScale));
  EXPECT_NEAR(AtWorld(camera, shaded).g, AtWorld(camera, open).g, 12) << "no shadow";
  EXPECT_TRUE(Red(AtWorld(camera, {0, 3, 0})));
  EXPECT_TRUE(Ground(At(width_ - 2, height_ - 2))) << "the small scene is stretched over all";
  const int row = height_ / 10;
  const Pixel inside = At(100, row), outside = At(101, row);
  EXPECT_GT(inside.r + inside.g + inside.b, 740) << "the interface is drawn at full size";
  EXPECT_TRUE(Ground(outside));
}

// A click where the button shows in the window lands on it, at a window size other than the
// layout's: the drawing and the input map layout units the same way.
TEST_F(FrameDrawerTest, AClickWhereAButtonShowsPressesIt) {
  world_.AddSystem<host::UiSystem>();
  AddCamera({0, 5, 0}, {0, 50, 1});
  const Vec2 layout = world_.ScreenSize();
  host::SceneObject& object =
      AddWidget("button", {{layout.x * 0.6f, layout.y * 0.7f}, {layout.x * 0.8f, layout.y * 0.75f}},
                {1, 0, 0, 1});
  int clicks = 0;
  object.Add<host::Button>().onClick.Add([&clicks] { ++clicks; });
  InputDevices devices(*window_);
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  Draw(kHigh);

  const Vec2 shown = CentreOf(Red);
  ASSERT_GE(shown.x, 0) << "the button is drawn";
  const Vec2 window = window_->WindowSize();
  const Vec2 at{shown.x * window.x / drawable_.x, (drawable_.y - shown.y) * window.y / drawable_.y};
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = static_cast<int>(at.x);
    event.button.y = static_cast<int>(at.y);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    devices.Poll(world_.GetInput(), layout);
    world_.Frame(1 / 60.0f);
  }
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace platform
