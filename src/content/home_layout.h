#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "content/build_menu_builder.h"
#include "content/camera_builder.h"
#include "host/json.h"
#include "host/math.h"
#include "host/ui.h"

namespace host {
class AnimatorController;
class Assets;
}  // namespace host

namespace shardkeep::content {

// Every place in the home scene's layout is authored on this portrait phone screen; anchors
// keep the widgets at their edges on other sizes.
inline constexpr host::Vec2 kReferenceScreen{1248, 2688};

// Where a WidgetPlace lands on a screen of `screen` pixels, its parent being the whole screen.
host::Rect ScreenRectOf(const WidgetPlace& place, host::Vec2 screen = kReferenceScreen);

struct TextLook {
  WidgetPlace place;
  std::string text;
  float fontSize = 56;
  host::Color color;
  host::TextAlign align = host::TextAlign::Center;

  static TextLook FromJson(const host::FieldReader& in);
};

struct ImageLook {
  WidgetPlace place;
  std::string sprite;  // empty: a plain rectangle of the colour
  host::Color color;

  static ImageLook FromJson(const host::FieldReader& in);
};

// A battle button: the usable face is the ButtonLook's colour, the other one `noPushColor`;
// skill buttons draw their cooldown in `fillColor` over the unusable face.
struct ActionButtonLook {
  ButtonLook button;
  std::string sprite;
  host::Color noPushColor;
  host::Color fillColor;

  static ActionButtonLook FromJson(const host::FieldReader& in);
};

// A rectangle placed as a RectLayout is, inside the whole screen.
struct ScreenArea {
  host::Vec2 anchorMin{0, 0};
  host::Vec2 anchorMax{1, 1};
  host::Vec2 offsetMin{0, 0};
  host::Vec2 offsetMax{0, 0};

  host::Rect On(host::Vec2 screen) const;

  static ScreenArea FromJson(const host::FieldReader& in);
};

// The layout of the home scene's screens, from ui/home.json. Places of widgets are relative to
// the whole screen, whatever object they hang under.
struct HomeLayout {
  std::string buildMenu;       // asset path of the build menu's layout
  std::string battleAnimator;  // asset path of the battle panel's controller
  host::Color textColor;       // button labels
  float labelSize = 56;
  CameraRigLook camera;

  // What went wrong on the way to a map, over the home screen; clear of its play button.
  struct Notice {
    ButtonLook box;    // a tap on it closes the notice
    TextLook message;  // its text is the notice's
    TextLook hint;
    float seconds = 6;  // real time it stays up untouched
  };
  struct Home {
    host::Color background;
    TextLook title, tagline;
    ButtonLook bPlay;
    Notice notice;
  } home;

  struct Hud {
    ButtonLook bPause;
    ImageLook coinPanel, coinIcon;
    TextLook coins;
  } hud;

  struct Battle {
    ActionButtonLook attack, jump, dash, ulti;
  } battle;

  struct Joystick {
    bool isStatic = false;
    ImageLook base, knob;  // their places give only the size: they follow the finger
    // Kept free of every widget of the game's screens, so a finger there always steers.
    ScreenArea stickArea;
  } joystick;

  struct Overlay {
    host::Color shade;  // over the whole screen; it also keeps presses from what lies below
    TextLook title;
  };
  struct Pause {
    Overlay screen;
    ButtonLook bContinue, bRestart, bLeave;
    ButtonLook bGraphics;  // its label names the quality in use, whatever the file says
  } pause;
  struct Lose {
    Overlay screen;
    ButtonLook bHome;
  } lose;
  struct Win {
    Overlay screen;
    ButtonLook bContinue;
  } win;

  Overlay loading;
  TextLook respawn;

  static HomeLayout FromJson(const host::FieldReader& in);
};

struct HomeContent {
  std::shared_ptr<const HomeLayout> layout;
  std::shared_ptr<const host::AnimatorController> battleAnimator;
  BuildMenuContent buildMenu;
};

// Reads the layout and the assets it names; a broken file throws an AssetError naming the file
// and the field.
HomeContent LoadHome(host::Assets& assets, std::string_view path = "ui/home.json");

}  // namespace shardkeep::content
