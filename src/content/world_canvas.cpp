/*
 * Hangs a world-space layout on a unit as a child object, raised along the root's local y axis so
 * that it follows the root's transform.
 */
#include "content/world_canvas.h"

#include "host/ui.h"

namespace shardkeep::content {

host::SceneObject& WorldCanvas(host::SceneObject& root, const char* name, float height,
                               host::Vec2 size) {
  host::SceneObject& canvas = root.CreateChild(name);
  canvas.GetTransform().SetLocalPosition({0, height, 0});
  auto& layout = canvas.Add<host::RectLayout>();
  layout.inWorld = true;
  layout.SetFixed({0.5f, 0.5f}, size);
  return canvas;
}

}  // namespace shardkeep::content
