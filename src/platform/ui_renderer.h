#pragma once

#include <memory>
#include <span>

#include "host/math.h"
#include "platform/overlay_text.h"

namespace host {
class World;
}

namespace platform {

class GlWindow;

// Draws the interface over the scene with the current GL context: every visible widget of the
// active objects from its rectangle (images with their fill, sliders, texts in a real font,
// buttons with pressed and disabled looks), world-space widgets (health bars) and 3D text
// (damage numbers) where the main camera sees them.
class UiRenderer {
 public:
  explicit UiRenderer(GlWindow& window);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // `drawableSize` is the world's screen size in pixels (widget coordinates, origin bottom left).
  // The overlays go over everything, in the world's screen pixels like the widgets.
  void Draw(host::World& world, host::Vec2 drawableSize,
            std::span<const OverlayText> overlays = {});

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
