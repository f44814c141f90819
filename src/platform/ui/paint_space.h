#pragma once

#include <imgui.h>

#include "host/math.h"
#include "host/ui.h"

namespace host {
class Camera;
}

namespace platform::ui {

// Shapes and glyphs are painted in "paint space": layout pixels with y turned down, (x, -y),
// which is the way the draw list lays out text. Once a widget is painted its vertices are sent
// through a LayoutMap and a Surface to the screen; that is the only place y flips back.
struct PaintRect {
  ImVec2 min;  // upper left
  ImVec2 max;  // lower right

  float Width() const { return max.x - min.x; }
  float Height() const { return max.y - min.y; }
  ImVec2 Center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
};

inline PaintRect ToPaint(const host::Rect& rect) {
  return {{rect.min.x, -rect.max.y}, {rect.max.x, -rect.min.y}};
}
inline host::Vec2 FromPaint(ImVec2 point) { return {point.x, -point.y}; }

// An axis-aligned scaling of layout space, p -> offset + scale * p: the local scales of the
// widgets above, each about its own pivot, which is how pulses and intros show.
struct LayoutMap {
  host::Vec2 scale{1, 1};
  host::Vec2 offset{0, 0};

  host::Vec2 Apply(host::Vec2 point) const { return offset + scale * point; }
  // This map after a scaling by `factor` about `pivot`.
  LayoutMap ScaledAbout(host::Vec2 pivot, host::Vec2 factor) const {
    return {scale * factor, offset + scale * pivot * (host::Vec2{1, 1} - factor)};
  }
};

// Where a tree of widgets lands: on the screen, or on a plane in the world seen by a camera.
class Surface {
 public:
  // Layout pixels of a `layoutSize` screen stretched over `drawableSize` pixels (the same size
  // unless the world lays out for another screen than the one drawn on).
  static Surface Screen(host::Vec2 layoutSize, host::Vec2 drawableSize);
  // A plane through `origin` spanned by `axisX` and `axisY`, the world offsets of one layout
  // pixel.
  static Surface World(const host::Camera& camera, host::Vec2 screenSize, host::Vec3 origin,
                       host::Vec3 axisX, host::Vec3 axisY);

  // A layout point in the draw list's screen coordinates (pixels, y down).
  ImVec2 ToScreen(host::Vec2 layoutPoint) const;
  // Depth of a layout point in front of the camera; positive everywhere on the screen.
  float Depth(host::Vec2 layoutPoint) const;
  bool InWorld() const { return camera_ != nullptr; }

 private:
  host::Vec2 screenSize_{0, 0};  // drawable pixels
  host::Vec2 stretch_{1, 1};     // drawable pixels per layout pixel, on the screen
  const host::Camera* camera_ = nullptr;
  host::Vec3 origin_{0, 0, 0};
  host::Vec3 axisX_{0, 0, 0};
  host::Vec3 axisY_{0, 0, 0};
};

// Sends the vertices painted since `firstVertex` from paint space to the screen.
void MapVertices(ImDrawList& list, int firstVertex, const LayoutMap& map, const Surface& surface);

}  // namespace platform::ui
