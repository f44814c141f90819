#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/json.h"
#include "host/math.h"
#include "host/template.h"

namespace host {
class Assets;
class AnimatorController;
class Transform;
class World;
}  // namespace host

namespace shardkeep {
class MenuBuild;
}

namespace shardkeep::content {

// A fixed-size widget placed by its centre: `position` pixels from `anchor` (a fraction of the
// parent), on the portrait 1248 x 2688 reference screen.
struct WidgetPlace {
  host::Vec2 anchor{0.5f, 0.5f};
  host::Vec2 position{0, 0};
  host::Vec2 size{100, 100};

  static WidgetPlace FromJson(const host::FieldReader& in);
};

struct ButtonLook {
  WidgetPlace place;
  std::string label;
  host::Color color;

  static ButtonLook FromJson(const host::FieldReader& in);
};

// The build menu's layout, from ui/build_menu.json.
struct BuildMenuLayout {
  std::string animator;  // asset path of the menu's controller
  host::Color textColor;
  float fontSize = 56;
  ButtonLook tower, start, place, cancel;
  WidgetPlace arrow;
  std::string arrowSprite;
  host::Color arrowColor;

  WidgetPlace list;
  host::Color listColor;
  std::string title;
  float titleSize = 72;
  float titleHeight = 160;  // the top band of the panel that the entries leave free
  ButtonLook back;
  float padding = 40;

  float entryHeight = 250;
  float entrySpacing = 30;
  host::Color entryBackground;
  float iconSize = 170;
  float glowSize = 220;
  float nameSize = 60;
  ButtonLook info;  // its place's anchor and position are set by the entry
  host::Vec2 buySize{280, 160};
  float priceSize = 64;

  static BuildMenuLayout FromJson(const host::FieldReader& in);
};

struct BuildMenuContent {
  std::shared_ptr<const BuildMenuLayout> layout;
  std::shared_ptr<const host::AnimatorController> animator;
};

// Reads the layout and the controller it names; a broken file throws an AssetError.
BuildMenuContent LoadBuildMenu(host::Assets& assets, std::string_view path = "ui/build_menu.json");

// The entry of the tower list: a BTower with its icon, glow, name, info button and buy button
// with the price. Each copy stacks itself below the entries already in its parent.
host::TemplateRef TowerButtonTemplate(std::shared_ptr<const BuildMenuLayout> layout);

// The build menu over the whole screen, under `parent`:
//   BuildMenu: MenuBuild, Animator
//     Tower, Start, Place, Cancel: buttons with a face and a label
//     Arrow: the first-launch ArrowTuto over the tower button
//     Towers: the list panel (Title, Back, Content where the entries go)
// The list is filled on the menu's first frame from the tower registry.
MenuBuild& BuildBuildMenu(host::World& world, host::Transform* parent,
                          const BuildMenuContent& content);

}  // namespace shardkeep::content
