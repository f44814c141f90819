#pragma once

#include <imgui.h>

#include <vector>

#include "host/math.h"
#include "platform/ui/paint_space.h"

namespace host {
class Camera;
class RectLayout;
class SceneObject;
class Text3D;
class World;
}  // namespace host

namespace platform::ui {

class UiFont;

// Walks every loaded scene in order, each active object depth first in child order, and paints
// its visible widgets: screen widgets into `screen` (later over earlier), world-space widget
// trees and 3D texts into `world`, farthest first. Screen widgets are laid out for the world's
// screen size and stretched over the drawable if that differs.
class WidgetWalker {
 public:
  WidgetWalker(ImDrawList& screen, ImDrawList& world, const UiFont& font,
               host::Vec2 drawableSize);

  void Paint(const host::World& world);

 private:
  // The colour change a button's state puts on everything drawn for it.
  struct Look {
    float darken = 1;
    bool greyed = false;
    host::Color Apply(host::Color color) const;
  };
  struct WorldItem {
    const host::RectLayout* canvas = nullptr;  // a world-space tree, or
    const host::Text3D* text = nullptr;        // a 3D text
    float depth = 0;
    Surface surface;
  };

  void Visit(const host::SceneObject& object, const host::Camera* camera);
  void PaintTree(ImDrawList& list, const host::SceneObject& object, LayoutMap map, Look look,
                 const Surface& surface, bool isRoot);
  void PaintWidgets(ImDrawList& list, const host::SceneObject& object, const LayoutMap& map,
                    const Look& look, const Surface& surface);
  void PaintWorldItem(const WorldItem& item);

  ImDrawList& screenList_;
  ImDrawList& worldList_;
  const UiFont& font_;
  host::Vec2 drawableSize_;
  host::Vec2 layoutSize_;
  std::vector<WorldItem> worldItems_;
};

}  // namespace platform::ui
