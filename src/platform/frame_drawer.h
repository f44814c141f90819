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

// One drawn frame of a world into the window's back buffer: the 3D scene, then the interface
// and any overlays over it, as the given quality allows.
class FrameDrawer {
 public:
  explicit FrameDrawer(GlWindow& window);
  ~FrameDrawer();
  FrameDrawer(const FrameDrawer&) = delete;
  FrameDrawer& operator=(const FrameDrawer&) = delete;

  // `drawable`: the window's size in pixels. The world's screen size holds the layout units.
  void Draw(host::World& world, host::Vec2 drawable, const host::GraphicsProfile& profile,
            std::span<const OverlayText> overlays = {});

  // GL draw calls of the last frame's 3D scene (instanced batches count once).
  int LastDrawCalls() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
