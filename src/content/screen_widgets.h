#pragma once

#include <string>

#include "content/home_layout.h"

namespace host {
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace host

namespace shardkeep::content {

// The small pieces every screen of the home scene is made of. Each makes a named child of
// `parent` laid out as its look says.

// A child stretched over its whole parent, with no widget of its own.
host::SceneObject& AddPanel(host::SceneObject& parent, const std::string& name);
// A whole-screen picture of one colour that keeps presses from what lies below.
host::Image& AddShade(host::SceneObject& parent, const std::string& name,
                      const host::Color& color);
// Decoration only: presses go through it.
host::Image& AddImage(host::SceneObject& parent, const std::string& name, const ImageLook& look);
host::Text& AddText(host::SceneObject& parent, const std::string& name, const TextLook& look);
// A face image and a button on one object, with a "Label" text over them.
host::Button& AddButton(host::SceneObject& parent, const std::string& name,
                        const ButtonLook& look, const HomeLayout& layout);

}  // namespace shardkeep::content
