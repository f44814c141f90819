/*
 * Turns the home scene's JSON document into a HomeLayout and loads the assets that layout names.
 * HomeLayout::FromJson walks the document one screen at a time, handing a nested FieldReader to
 * the record readers, so a failure is reported against the field that caused it. Most widgets pass
 * through OnScreen, which checks their place as soon as they are read. Checks between two widgets
 * need both of them already read, and this fixes part of the reading order. LoadHome then adds
 * what takes other files: whether the named assets exist, and whether the build menu's buttons
 * leave the stick's area free.
 */
#include "content/home_layout.h"

#include <string>
#include <utility>
#include <vector>

#include "content/field_checks.h"
#include "host/animation.h"
#include "host/assets.h"

namespace shardkeep::content {

namespace {

// Shared edges count as inside, so a widget may sit flush with the border: a max.x of exactly 1248
// passes on the reference screen, 1249 does not.
bool Inside(const host::Rect& inner, const host::Rect& outer) {
  return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y &&
         inner.max.x <= outer.max.x && inner.max.y <= outer.max.y;
}

// The comparisons are strict, so neighbours that only share an edge do not overlap: x ranges 0 to
// 100 and 100 to 200 fail at 100 < 100.
bool Overlap(const host::Rect& a, const host::Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

const host::Rect kScreen{{0, 0}, kReferenceScreen};
const std::string kOffScreen = "lies outside the 1248 x 2688 reference screen";

// One overload per look lets OnScreen find the place wherever the type keeps it; a new widget type
// needs its own overload here before OnScreen will compile for it.
const WidgetPlace& PlaceOf(const ButtonLook& look) { return look.place; }
const WidgetPlace& PlaceOf(const TextLook& look) { return look.place; }
const WidgetPlace& PlaceOf(const ImageLook& look) { return look.place; }
const WidgetPlace& PlaceOf(const ActionButtonLook& look) { return look.button.place; }

// A record placed on the whole screen, which it must not leave at the reference size.
template <class T>
T OnScreen(const host::FieldReader& in, std::string_view name) {
  // The record is read before its place is judged, so bad fields inside the widget are reported
  // first. The place is then blamed on the widget's own name in the parent reader, as no single
  // field of it need be at fault.
  T record = T::FromJson(in.Object(name));
  if (!Inside(ScreenRectOf(PlaceOf(record)), kScreen)) in.Fail(name, kOffScreen);
  return record;
}

ActionButtonLook SkillButton(const host::FieldReader& in, std::string_view name) {
  ActionButtonLook look = OnScreen<ActionButtonLook>(in, name);
  // ActionButtonLook::FromJson lets fillColor fall back to noPushColor, which would make the
  // cooldown invisible against the unusable face. Reading the field again without a fallback keeps
  // a skill button from ending up with that default.
  const host::FieldReader skill = in.Object(name);
  look.fillColor = skill.Get<host::Color>("fillColor");  // a skill shows its cooldown
  return look;
}

// Takes the screen's own object, so the shade and title sit beside the screen's buttons in the
// file rather than in an object of their own.
HomeLayout::Overlay ReadOverlay(const host::FieldReader& in) {
  HomeLayout::Overlay overlay;
  overlay.shade = in.Get<host::Color>("shade");
  overlay.title = OnScreen<TextLook>(in, "title");
  return overlay;
}

// Takes the reader of the whole home object rather than of the notice, because the overlap message
// quotes the path of the play button. The caller must have read `play` already.
HomeLayout::Notice ReadNotice(const host::FieldReader& home, const ButtonLook& play) {
  const host::FieldReader in = home.Object("notice");
  HomeLayout::Notice notice;
  notice.box = OnScreen<ButtonLook>(in, "box");
  notice.message = OnScreen<TextLook>(in, "message");
  notice.hint = OnScreen<TextLook>(in, "hint");
  notice.seconds = Positive(in, "seconds", notice.seconds);
  // The player reads it and plays again: it must not catch the press meant for play.
  if (Overlap(ScreenRectOf(notice.box.place), ScreenRectOf(play.place)))
    in.Fail("box", "overlaps " + home.FieldPath("play") + ", which stays pressable under it");
  return notice;
}

// Every field passes the rig's initial value as its fallback, so a camera object may name just the
// fields it changes.
CameraRigLook ReadCamera(const host::FieldReader& in) {
  CameraRigLook look;
  look.offset = in.Get<host::Vec3>("offset", look.offset);
  look.pitch = in.Get<float>("pitch", look.pitch);
  look.yaw = in.Get<float>("yaw", look.yaw);
  look.damping = NotNegative(in, "damping", look.damping);
  look.fieldOfView = Positive(in, "fieldOfView", look.fieldOfView);
  // Together with Positive this keeps the angle strictly between 0 and 180. At 180 the half angle
  // is 90 degrees, whose tangent has no finite value to build a perspective from.
  if (look.fieldOfView >= 180) in.Fail("fieldOfView", "must be below 180 degrees");
  return look;
}

// The stick's area must be open to the finger: no button or panel of the game's screens on it.
void CheckStickArea(const host::FieldReader& joystick, const ScreenArea& area,
                    const std::vector<std::pair<std::string, host::Rect>>& widgets) {
  // The area is resolved on the same reference screen as the widgets, so the rectangles can be
  // compared directly.
  const host::Rect rect = area.On(kReferenceScreen);
  // Crossed anchors or offsets give a negative size, and such a rectangle could pass Inside and
  // slip by Overlap, so this test comes first. Written as a negation it also refuses a NaN size,
  // for which every comparison is false.
  if (!(rect.Width() > 0 && rect.Height() > 0))
    joystick.Fail("stickArea", "is empty on the reference screen");
  if (!Inside(rect, kScreen)) joystick.Fail("stickArea", kOffScreen);
  for (const auto& [name, widget] : widgets)
    if (Overlap(rect, widget)) joystick.Fail("stickArea", "overlaps " + name);
}

}  // namespace

// The anchor is a fraction of the screen and the position an offset in pixels from there to the
// widget's centre. On 1248 x 2688, anchor (0.5, 0), position (0, 200) and size (400, 100) give the
// centre (624, 200) and the rectangle from (424, 150) to (824, 250).
host::Rect ScreenRectOf(const WidgetPlace& place, host::Vec2 screen) {
  const host::Vec2 centre = place.anchor * screen + place.position;
  return host::Rect{centre - place.size * 0.5f, centre + place.size * 0.5f};
}

TextLook TextLook::FromJson(const host::FieldReader& in) {
  TextLook look;
  // The place is read from the same object as the text, so its fields lie flat beside `text` and
  // `color` in the file.
  look.place = WidgetPlace::FromJson(in);
  look.text = in.Get("text", "");
  look.fontSize = Positive(in, "fontSize", look.fontSize);
  look.color = in.Get<host::Color>("color");
  // Without the field the look keeps its initial Center; with it, these three words are the
  // choices.
  if (in.Has("align"))
    look.align = in.GetOneOf<host::TextAlign>("align", {{"left", host::TextAlign::Left},
                                                        {"center", host::TextAlign::Center},
                                                        {"right", host::TextAlign::Right}});
  return look;
}

ImageLook ImageLook::FromJson(const host::FieldReader& in) {
  ImageLook look;
  look.place = WidgetPlace::FromJson(in);
  look.sprite = in.Get("sprite", "");
  look.color = in.Get<host::Color>("color");
  return look;
}

ActionButtonLook ActionButtonLook::FromJson(const host::FieldReader& in) {
  ActionButtonLook look;
  // The button's fields, the sprite and the two extra colours all come from one flat object.
  look.button = ButtonLook::FromJson(in);
  look.sprite = in.Get("sprite", "");
  look.noPushColor = in.Get<host::Color>("noPushColor");
  // noPushColor has to be read first, since it is the fallback here. Attack and jump may rely on
  // it; SkillButton does not let dash and ulti do so.
  look.fillColor = in.Get<host::Color>("fillColor", look.noPushColor);
  return look;
}

// The screen stands in for the parent rectangle with its corner at (0, 0), which puts the result
// in the same coordinates as ScreenRectOf.
host::Rect ScreenArea::On(host::Vec2 screen) const {
  return host::PlaceInParent(host::Rect{{0, 0}, screen}, anchorMin, anchorMax, offsetMin,
                             offsetMax);
}

ScreenArea ScreenArea::FromJson(const host::FieldReader& in) {
  ScreenArea area;
  // The anchors are read without a fallback, unlike the offsets: the initial ones, 0 to 1, span
  // the whole screen and would make a poor silent default for a stick.
  area.anchorMin = in.Get<host::Vec2>("anchorMin");
  area.anchorMax = in.Get<host::Vec2>("anchorMax");
  area.offsetMin = in.Get<host::Vec2>("offsetMin", area.offsetMin);
  area.offsetMax = in.Get<host::Vec2>("offsetMax", area.offsetMax);
  return area;
}

// The order matters in two places: `play` is read before the notice that must stay clear of it,
// and the hud and battle widgets before the stick area that is checked against them.
HomeLayout HomeLayout::FromJson(const host::FieldReader& in) {
  HomeLayout l;
  l.buildMenu = in.Get<std::string>("buildMenu");
  l.battleAnimator = in.Get<std::string>("battleAnimator");
  l.textColor = in.Get<host::Color>("textColor");
  l.labelSize = Positive(in, "labelSize", l.labelSize);
  if (in.Has("camera")) l.camera = ReadCamera(in.Object("camera"));

  const host::FieldReader home = in.Object("home");
  l.home.background = home.Get<host::Color>("background");
  l.home.title = OnScreen<TextLook>(home, "title");
  l.home.tagline = OnScreen<TextLook>(home, "tagline");
  l.home.bPlay = OnScreen<ButtonLook>(home, "play");
  l.home.notice = ReadNotice(home, l.home.bPlay);

  const host::FieldReader hud = in.Object("hud");
  l.hud.bPause = OnScreen<ButtonLook>(hud, "pause");
  l.hud.coinPanel = OnScreen<ImageLook>(hud, "coinPanel");
  l.hud.coinIcon = OnScreen<ImageLook>(hud, "coinIcon");
  l.hud.coins = OnScreen<TextLook>(hud, "coins");

  const host::FieldReader battle = in.Object("battle");
  l.battle.attack = OnScreen<ActionButtonLook>(battle, "attack");
  l.battle.jump = OnScreen<ActionButtonLook>(battle, "jump");
  l.battle.dash = SkillButton(battle, "dash");
  l.battle.ulti = SkillButton(battle, "ulti");

  const host::FieldReader joystick = in.Object("joystick");
  l.joystick.isStatic = joystick.Get<bool>("isStatic", l.joystick.isStatic);
  // Read without OnScreen, because just the size of these two places is used and their position on
  // the screen means nothing.
  l.joystick.base = ImageLook::FromJson(joystick.Object("base"));
  l.joystick.knob = ImageLook::FromJson(joystick.Object("knob"));
  l.joystick.stickArea = ScreenArea::FromJson(joystick.Object("stickArea"));
  // Each widget goes in with its field path, so the message can say which one is in the way. The
  // build menu's buttons come from another file and are checked in LoadHome.
  CheckStickArea(joystick, l.joystick.stickArea,
                 {{battle.FieldPath("attack"), ScreenRectOf(l.battle.attack.button.place)},
                  {battle.FieldPath("jump"), ScreenRectOf(l.battle.jump.button.place)},
                  {battle.FieldPath("dash"), ScreenRectOf(l.battle.dash.button.place)},
                  {battle.FieldPath("ulti"), ScreenRectOf(l.battle.ulti.button.place)},
                  {hud.FieldPath("pause"), ScreenRectOf(l.hud.bPause.place)},
                  {hud.FieldPath("coinPanel"), ScreenRectOf(l.hud.coinPanel.place)}});

  const host::FieldReader pause = in.Object("pause");
  l.pause.screen = ReadOverlay(pause);
  l.pause.bContinue = OnScreen<ButtonLook>(pause, "continue");
  l.pause.bRestart = OnScreen<ButtonLook>(pause, "restart");
  l.pause.bLeave = OnScreen<ButtonLook>(pause, "leave");
  l.pause.bGraphics = OnScreen<ButtonLook>(pause, "graphics");

  const host::FieldReader lose = in.Object("lose");
  l.lose.screen = ReadOverlay(lose);
  l.lose.bHome = OnScreen<ButtonLook>(lose, "home");

  const host::FieldReader win = in.Object("win");
  l.win.screen = ReadOverlay(win);
  l.win.bContinue = OnScreen<ButtonLook>(win, "continue");

  l.loading = ReadOverlay(in.Object("loading"));
  l.respawn = OnScreen<TextLook>(in, "respawn");
  return l;
}

HomeContent LoadHome(host::Assets& assets, std::string_view path) {
  HomeContent content;
  content.layout = assets.Load<HomeLayout>(path);
  // A named asset that is not there is the layout's fault: blame its field.
  auto require = [&](const std::string& asset, std::string_view field) {
    if (assets.Exists(asset)) return;
    // The layout no longer carries its reader, so the document is fetched again, and only on
    // failure, to report the problem against the field.
    const auto document = assets.LoadJson(path);
    host::FieldReader(*document, assets.DisplayName(path))
        .Fail(field, "no asset \"" + asset + "\"");
  };
  // Both names are checked before either asset is loaded, so that a missing one is blamed on this
  // layout's field and not on the absent file.
  require(content.layout->battleAnimator, "battleAnimator");
  require(content.layout->buildMenu, "buildMenu");
  content.battleAnimator = assets.Load<host::AnimatorController>(content.layout->battleAnimator);
  content.buildMenu = LoadBuildMenu(assets, content.layout->buildMenu);

  // The build menu's buttons share the screen with the stick. Its tower list is left out: it
  // covers the middle of the screen only while the player picks a tower.
  const BuildMenuLayout& build = *content.buildMenu.layout;
  // The error is raised on this file's stickArea while the button lives in the build menu's file,
  // so the suffix tells the designer where to look for it.
  const std::string in = " of " + assets.DisplayName(content.layout->buildMenu);
  // Held in a local so that the document outlives the reader made from it.
  const auto document = assets.LoadJson(path);
  CheckStickArea(host::FieldReader(*document, assets.DisplayName(path)).Object("joystick"),
                 content.layout->joystick.stickArea,
                 {{"buttons.tower" + in, ScreenRectOf(build.tower.place)},
                  {"buttons.start" + in, ScreenRectOf(build.start.place)},
                  {"buttons.place" + in, ScreenRectOf(build.place.place)},
                  {"buttons.cancel" + in, ScreenRectOf(build.cancel.place)}});
  return content;
}

}  // namespace shardkeep::content
