/*
 * Turns layout points into draw-list pixels, either by a plain stretch or by projecting a plane in
 * the world through a camera. Whether a camera is set decides which way both the position and the
 * depth are found.
 */
#include "platform/ui/paint_space.h"

#include "host/render.h"

namespace platform::ui {

Surface Surface::Screen(host::Vec2 layoutSize, host::Vec2 drawableSize) {
  Surface surface;
  surface.screenSize_ = drawableSize;
  // A layout size of zero keeps the stretch at 1, which avoids a division by zero.
  if (layoutSize.x > 0 && layoutSize.y > 0) surface.stretch_ = drawableSize / layoutSize;
  return surface;
}

Surface Surface::World(const host::Camera& camera, host::Vec2 screenSize, host::Vec3 origin,
                       host::Vec3 axisX, host::Vec3 axisY) {
  Surface surface;
  surface.screenSize_ = screenSize;
  // Only the address is kept, so the camera must outlive this surface.
  surface.camera_ = &camera;
  surface.origin_ = origin;
  surface.axisX_ = axisX;
  surface.axisY_ = axisY;
  return surface;
}

ImVec2 Surface::ToScreen(host::Vec2 layoutPoint) const {
  host::Vec2 pixel = layoutPoint * stretch_;
  if (camera_) {
    const host::Vec3 world = origin_ + axisX_ * layoutPoint.x + axisY_ * layoutPoint.y;
    pixel = host::Vec2(camera_->ProjectToScreen(world, screenSize_));
  }
  return {pixel.x, screenSize_.y - pixel.y};
}

float Surface::Depth(host::Vec2 layoutPoint) const {
  if (!camera_) return 1;
  const host::Vec3 world = origin_ + axisX_ * layoutPoint.x + axisY_ * layoutPoint.y;
  return camera_->ProjectToScreen(world, screenSize_).z;
}

void MapVertices(ImDrawList& list, int firstVertex, const LayoutMap& map, const Surface& surface) {
  for (int i = firstVertex; i < list.VtxBuffer.Size; ++i) {
    ImDrawVert& vertex = list.VtxBuffer[i];
    // Positions are overwritten in place, so a vertex must be sent through here only once.
    vertex.pos = surface.ToScreen(map.Apply(FromPaint(vertex.pos)));
  }
}

}  // namespace platform::ui
