#pragma once

#include <string>
#include <string_view>

#include "host/math.h"

namespace host {
class SceneObject;
class Widget;
class World;
}  // namespace host

namespace app {

// "UI/Game/Pause": a root object's name in any loaded scene, then child names, '/' between.
host::SceneObject* FindObjectByPath(const host::World& world, std::string_view path);
// The button on the object if it has one, else any widget; null if none or no such object.
host::Widget* FindWidgetByPath(const host::World& world, std::string_view path);
// The object's path as FindObjectByPath reads it.
std::string PathOf(const host::SceneObject& object);

// A point where a finger may start a joystick pan: over no widget, in the lower half of the
// screen, nearest its centre line.
host::Vec2 FreeStickPoint(const host::World& world);

}  // namespace app
