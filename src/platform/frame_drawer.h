#pragma once

#include <memory>
#include <span>

#include "host/graphics_quality.h"
#include "host/math.h"
#include "platform/overlay_text.h"

namespace host {
class World;
}

namespace platform {

class GlWindow;

// One drawn frame of a world into the bound framebuffer (the window's back buffer unless the
// caller binds another), at its own pixel size: the 3D scene, at fewer pixels stretched over
// it when the quality asks, then the interface and any overlays sharp over it, as the given
// quality allows.
class FrameDrawer {
 public:
  explicit FrameDrawer(GlWindow& window);
  ~FrameDrawer();
  FrameDrawer(const FrameDrawer&) = delete;
  FrameDrawer& operator=(const FrameDrawer&) = delete;

  // `drawable`: the window's size in pixels. The world's screen size holds the layout units,
  // which the interface is mapped from.
  void Draw(host::World& world, host::Vec2 drawable, const host::GraphicsProfile& profile,
            std::span<const OverlayText> overlays = {});

  // GL draw calls of the last frame's 3D scene (instanced batches count once).
  int LastDrawCalls() const;
  // Shadow map texels across in the last frame, 0 when it had no shadows.
  int LastShadowResolution() const;
  // The pixels the last frame's 3D scene was drawn at.
  host::Vec2 LastSceneSize() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
