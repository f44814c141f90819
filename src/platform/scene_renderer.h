#pragma once

#include <memory>

#include "host/math.h"

namespace host {
class World;
}

namespace platform {

// How much of the look a frame affords.
struct SceneLook {
  bool shadows = true;
  int maxParticles = -1;  // sparks drawn at the most; negative: all of them
};

// Draws the 3D scene of a world with the current GL context: every visible Renderer, particle
// effect and line strip of the active objects, seen through the main camera, lit by one sun with
// a shadow map fitted to the ground in view. Screen-space and world-space widgets and 3D text
// are the UI renderer's.
class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Clears to the camera's background and draws into the bound framebuffer's `drawableSize`.
  void Draw(host::World& world, host::Vec2 drawableSize, const SceneLook& look = {});
  // GL draw calls the last Draw issued (instanced batches count once), the shadow pass's too.
  int LastDrawCalls() const;
  // Texels across the shadow map the last Draw rendered, 0 when it drew no shadows; and the
  // world units its box spanned.
  int LastShadowResolution() const;
  float LastShadowExtent() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
