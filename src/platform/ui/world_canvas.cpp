/*
 * Finds the plane on which a world-space widget tree or a 3D text is drawn. Both entry points
 * choose two axes, scale them from layout pixels to world units and hand them to Place, which
 * builds the surface and rejects it if a tested point is too near the camera or behind it.
 * WidgetWalker sorts by the returned depth and draws through the returned surface.
 */
#include "platform/ui/world_canvas.h"

#include <cmath>

#include "host/render.h"
#include "host/scene.h"
#include "host/ui.h"

namespace platform::ui {

namespace {

// Nearer than this the projection blows up; such widgets are as good as behind.
constexpr float kMinDepth = 0.05f;

// A unit quaternion with w at 1 or -1 is no rotation, as q and -q mean the same turn. The
// tolerance lets turns of up to about 1.6 degrees count as none.
bool KeepsParentOrientation(const host::Transform& transform) {
  const host::Quat q = transform.LocalRotation();
  return std::abs(std::abs(q.w) - 1.0f) < 1e-4f;
}

std::optional<WorldPlacement> Place(const host::Camera& camera, host::Vec2 screenSize,
                                    host::Vec3 origin, host::Vec3 axisX, host::Vec3 axisY,
                                    const host::Rect& extent) {
  WorldPlacement placement{Surface::World(camera, screenSize, origin, axisX, axisY), 0};
  placement.depth = placement.surface.Depth({0, 0});
  const host::Vec2 corners[] = {extent.min, extent.max, {extent.min.x, extent.max.y},
                                {extent.max.x, extent.min.y}};
  if (placement.depth < kMinDepth) return std::nullopt;
  // A tilted plane can have its origin in front of the camera and a corner behind it, so each
  // corner is tested too.
  for (host::Vec2 corner : corners)
    if (placement.surface.Depth(corner) < kMinDepth) return std::nullopt;
  return placement;
}

}  // namespace

std::optional<WorldPlacement> PlaceWorldCanvas(const host::RectLayout& root,
                                               const host::Camera& camera,
                                               host::Vec2 screenSize) {
  const host::Transform& transform = root.GetTransform();
  const host::Transform& eye = camera.GetTransform();
  host::Vec3 axisX = eye.Right();
  host::Vec3 axisY = eye.Up();
  if (!KeepsParentOrientation(transform)) {
    axisX = transform.Right();
    axisY = transform.Up();
    // Seen from behind, the plane would show its text mirrored; flipping X makes it read left to
    // right for the camera.
    if (glm::dot(axisX, eye.Right()) < 0) axisX = -axisX;
  }
  const host::Vec3 scale = transform.LossyScale() * kWorldUnitsPerPixel;
  return Place(camera, screenSize, transform.Position(), axisX * scale.x, axisY * scale.y,
               root.ScreenRect(screenSize));
}

std::optional<WorldPlacement> PlaceFacingCamera(const host::SceneObject& object,
                                                const host::Camera& camera,
                                                host::Vec2 screenSize) {
  const host::Transform& transform = object.GetTransform();
  const host::Transform& eye = camera.GetTransform();
  const host::Vec3 scale = transform.LossyScale() * kWorldUnitsPerPixel;
  return Place(camera, screenSize, transform.Position(), eye.Right() * scale.x,
               eye.Up() * scale.y, host::Rect{});
}

}  // namespace platform::ui
