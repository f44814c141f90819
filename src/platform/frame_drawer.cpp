#include "platform/frame_drawer.h"

#include "host/world.h"
#include "platform/reference_canvas.h"
#include "platform/scene_renderer.h"
#include "platform/ui_renderer.h"

namespace platform {

struct FrameDrawer::State {
  explicit State(GlWindow& window) : ui(window) {}

  SceneRenderer scene;
  UiRenderer ui;
  ReferenceCanvas canvas;
};

FrameDrawer::FrameDrawer(GlWindow& window) : state_(std::make_unique<State>(window)) {}

FrameDrawer::~FrameDrawer() = default;

void FrameDrawer::Draw(host::World& world, host::Vec2 drawable,
                       const host::GraphicsProfile& /*profile*/,
                       std::span<const OverlayText> overlays) {
  const host::Vec2 screen = world.ScreenSize();
  state_->canvas.Begin(screen);
  state_->scene.Draw(world, screen);
  state_->ui.Draw(world, screen, overlays);
  state_->canvas.Present(drawable);
}

int FrameDrawer::LastDrawCalls() const { return state_->scene.LastDrawCalls(); }

}  // namespace platform
