#pragma once

#include <memory>

#include "host/math.h"

namespace host {
class World;
}

namespace platform {

// Draws the 3D scene of a world with the current GL context: every visible Renderer, particle
// effect and line strip of the active objects, seen through the main camera, lit by one sun with
// a shadow map. Screen-space and world-space widgets and 3D text are the UI renderer's.
class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Clears to the camera's background and draws into the bound framebuffer's `drawableSize`.
  void Draw(host::World& world, host::Vec2 drawableSize);
  // GL draw calls the last Draw issued (instanced batches count once).
  int LastDrawCalls() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
