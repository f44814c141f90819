#pragma once

#include <optional>

#include "host/math.h"
#include "platform/ui/paint_space.h"

namespace host {
class Camera;
class RectLayout;
class SceneObject;
}  // namespace host

namespace platform::ui {

// A hundred layout pixels make one world unit (at scale 1), as with sprites: a 110-pixel health
// bar spans 1.1 units over its unit.
inline constexpr float kWorldUnitsPerPixel = 0.01f;

// The plane a world-space widget tree lies on, from its root object's transform. A root that
// keeps its parent's orientation faces the camera (bars over units that turn as they walk);
// one turned on purpose (a range ring laid on the ground) keeps its own orientation, read from
// the side the camera sees.
struct WorldPlacement {
  Surface surface;
  float depth = 0;  // of the root's origin, for drawing far ones first
};

// Empty when any corner of `root`'s rectangle is behind the camera.
std::optional<WorldPlacement> PlaceWorldCanvas(const host::RectLayout& root,
                                               const host::Camera& camera,
                                               host::Vec2 screenSize);

// A camera-facing plane through `object`'s position, for 3D text; empty behind the camera.
std::optional<WorldPlacement> PlaceFacingCamera(const host::SceneObject& object,
                                                const host::Camera& camera,
                                                host::Vec2 screenSize);

}  // namespace platform::ui
