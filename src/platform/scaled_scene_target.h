#pragma once

#include <memory>

#include "host/math.h"

namespace platform {

// An off-screen colour and depth target for drawing the 3D scene at fewer pixels than the
// window has, then stretched over the window's framebuffer. Needs the GL context current.
class ScaledSceneTarget {
 public:
  ScaledSceneTarget();
  ~ScaledSceneTarget();
  ScaledSceneTarget(const ScaledSceneTarget&) = delete;
  ScaledSceneTarget& operator=(const ScaledSceneTarget&) = delete;

  // Binds the target, sized `size` pixels (rebuilt when that changes), for drawing.
  void Begin(host::Vec2 size);
  // Stretches what was drawn over `drawableSize` pixels of `framebuffer`, left bound.
  void Present(unsigned framebuffer, host::Vec2 drawableSize);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
