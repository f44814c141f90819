/*
 * Converts between slash-separated paths and scene objects, finds the widget at such a path, and
 * picks a screen point clear of widgets.
 */
#include "app/widget_path.h"

#include <vector>

#include "host/scene.h"
#include "host/ui.h"
#include "host/world.h"

namespace app {

host::SceneObject* FindObjectByPath(const host::World& world, std::string_view path) {
  std::vector<std::string_view> names;
  // "UI/Game" gives "UI" and "Game". A trailing slash adds no name, while a leading or doubled one
  // adds an empty name that must match too.
  while (!path.empty()) {
    const auto slash = path.find('/');
    names.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  if (names.empty()) return nullptr;
  for (host::Scene* scene : world.Scenes()) {
    for (host::SceneObject* root : scene->Roots()) {
      if (root->Name() != names[0]) continue;
      host::Transform* at = &root->GetTransform();
      // A missing child makes `at` null and ends the descent; the search then goes on, so a later
      // root of the same name still gets its try.
      for (std::size_t i = 1; at && i < names.size(); ++i) at = at->FindChild(names[i]);
      if (at) return &at->Owner();
    }
  }
  return nullptr;
}

host::Widget* FindWidgetByPath(const host::World& world, std::string_view path) {
  host::SceneObject* object = FindObjectByPath(world, path);
  if (!object) return nullptr;
  if (host::Button* button = object->Get<host::Button>()) return button;
  return object->Get<host::Widget>();
}

std::string PathOf(const host::SceneObject& object) {
  std::string path = object.Name();
  for (const host::Transform* up = object.GetTransform().Parent(); up; up = up->Parent())
    path = up->Owner().Name() + "/" + path;
  return path;
}

host::Vec2 FreeStickPoint(const host::World& world) {
  const host::Vec2 screen = world.ScreenSize();
  // Rows from a third of the way up downwards, columns from the centre outwards.
  for (float row : {0.33f, 0.4f, 0.28f, 0.45f, 0.22f, 0.5f}) {
    for (float column : {0.5f, 0.42f, 0.58f, 0.34f, 0.66f, 0.26f}) {
      const host::Vec2 point(screen.x * column, screen.y * row);
      if (!host::IsOverWidget(world, point)) return point;
    }
  }
  // With every candidate covered, the first one tried is returned anyway, so callers get a point
  // in any case.
  return {screen.x * 0.5f, screen.y * 0.33f};
}

}  // namespace app
