/*
 * Draws one frame in two passes: the 3D scene, either straight into the caller's framebuffer or
 * into a smaller target stretched over it, then the interface on top at full pixel size. The size
 * used for the scene is kept so it can be asked for afterwards.
 */
#include "platform/frame_drawer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "host/world.h"
#include "platform/scaled_scene_target.h"
#include "platform/scene_renderer.h"
#include "platform/ui_renderer.h"

namespace platform {
namespace {

// Below this the scene is a smear; the profile's scale is held to it.
constexpr float kSmallestScale = 0.25f;

}  // namespace

struct FrameDrawer::State {
  explicit State(GlWindow& window) : ui(window) {}

  SceneRenderer scene;
  UiRenderer ui;
  ScaledSceneTarget scaled;
  host::Vec2 sceneSize{0, 0};
};

FrameDrawer::FrameDrawer(GlWindow& window) : state_(std::make_unique<State>(window)) {}

FrameDrawer::~FrameDrawer() = default;

void FrameDrawer::Draw(host::World& world, host::Vec2 drawable,
                       const host::GraphicsProfile& profile,
                       std::span<const OverlayText> overlays) {
  State& s = *state_;
  const host::Vec2 pixels{std::floor(drawable.x), std::floor(drawable.y)};
  // With no whole pixel to draw, the figures of the last drawn frame stay as they were.
  if (pixels.x <= 0 || pixels.y <= 0) return;
  // The caller's framebuffer is noted before the scaled pass begins, because Present needs it as
  // its destination.
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  const auto target = static_cast<GLuint>(bound);

  const SceneLook look{profile.shadows, profile.maxParticles};
  const float scale = std::clamp(profile.resolutionScale, kSmallestScale, 1.0f);
  if (scale < 1) {
    // At a scale of 0.7, 1000 x 601 pixels become 700 x 421 after rounding; the lower bound of 1
    // keeps a tiny window from asking for an empty target.
    s.sceneSize = glm::max(glm::round(pixels * scale), host::Vec2(1));
    s.scaled.Begin(s.sceneSize);
    s.scene.Draw(world, s.sceneSize, look);
    s.scaled.Present(target, pixels);
  } else {
    s.sceneSize = pixels;
    s.scene.Draw(world, pixels, look);
  }
  // The interface is laid out in the world's screen units and mapped onto every pixel.
  s.ui.Draw(world, pixels, overlays);
}

int FrameDrawer::LastDrawCalls() const { return state_->scene.LastDrawCalls(); }
int FrameDrawer::LastShadowResolution() const { return state_->scene.LastShadowResolution(); }
host::Vec2 FrameDrawer::LastSceneSize() const { return state_->sceneSize; }

}  // namespace platform
