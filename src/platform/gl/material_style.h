#pragma once

#include "platform/gl/instance_batcher.h"

namespace host {
struct Material;
}

namespace platform::gl {

// How a material wants to be drawn, read from the render-mode settings the game writes on it
// (blend-factor codes, depth writes, keywords, queue).
struct SurfaceStyle {
  bool transparent = false;
  bool hidden = false;  // an alpha-tested surface whose colour is below the cut
  BlendStyle blend;
};

SurfaceStyle StyleOf(const host::Material& material);

}  // namespace platform::gl
