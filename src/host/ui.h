#pragma once

#include <map>
#include <string>

#include "host/event.h"
#include "host/input.h"
#include "host/math.h"
#include "host/scene.h"
#include "host/world.h"

// Interface widgets as plain components. Each widget's object carries a RectLayout that places
// it on the screen; the windowed front end draws them in hierarchy order (later on top), and the
// UiSystem routes pointer presses to buttons. Everything works without a display.
//
// Screen space: pixels, origin at the bottom-left corner, y up (the same as input.h), so a
// rectangle's min corner is its lower-left one and max its upper-right one.

namespace host {

struct Rect {
  Vec2 min{0, 0};
  Vec2 max{0, 0};

  float Width() const { return max.x - min.x; }
  float Height() const { return max.y - min.y; }
  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  // Lower and left edges inside, upper and right outside: two rectangles sharing an edge
  // never both hold a point.
  bool Contains(Vec2 point) const {
    return point.x >= min.x && point.x < max.x && point.y >= min.y && point.y < max.y;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A child rectangle inside `parent`: the anchors pick two points of the parent as fractions of
// its size, and the offsets move the child's lower-left and upper-right corners from them.
Rect PlaceInParent(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin,
                   Vec2 offsetMax);

// Where a widget sits, relative to the rectangle of the nearest ancestor that has one, or to
// the screen. Equal anchors give a fixed-size rectangle; spread anchors stretch with the parent.
// The object's Transform position plays no part: move a widget through its offsets.
class RectLayout : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 offsetMin{-50, -50};  // lower-left corner from the lower-left anchor, pixels
  Vec2 offsetMax{50, 50};    // upper-right corner from the upper-right anchor, pixels
  Vec2 pivot{0.5f, 0.5f};    // the point that size changes keep in place, fraction of the rect
  // A root placed in the 3D world (health bars over units) instead of on the screen: its tree
  // is laid out around the origin, and the drawer puts it at the root object's transform. The
  // pointer never reaches it.
  bool inWorld = false;

  // How much larger the rectangle is than the span between its anchors.
  Vec2 OffsetSize() const { return offsetMax - offsetMin; }
  void SetOffsetSize(Vec2 size);
  // Where the pivot sits from the pivot's point of the anchor span.
  Vec2 AnchorOffset() const { return offsetMin + OffsetSize() * pivot; }
  void SetAnchorOffset(Vec2 offset);
  // Fixed anchors at `anchor`, the pivot there, `size` pixels large.
  void SetFixed(Vec2 anchor, Vec2 size);
  // Anchored to the parent's corners, inset by the given pixels.
  void SetStretch(Vec2 insetMin = {0, 0}, Vec2 insetMax = {0, 0});

  RectLayout* ParentLayout() const;
  bool InWorld() const;
  Rect ParentRect(Vec2 screenSize) const;
  Rect ScreenRect(Vec2 screenSize) const;
  Rect ScreenRect() const;  // with the world's screen size
  Vec2 PivotPoint(Vec2 screenSize) const;
  // Moves the rectangle, size kept, so that its pivot lands on `point`.
  void MovePivotTo(Vec2 point, Vec2 screenSize);
};

// Base of the widgets: a behaviour (so it can be switched off) whose object has a RectLayout,
// added with the widget if the object had none.
class Widget : public Behaviour {
 public:
  Widget();

  RectLayout* Layout() const { return Get<RectLayout>(); }
  Rect ScreenRect() const;
  // Shown, and able to catch the pointer if it wants to.
  bool Visible() const { return IsActiveAndEnabled(); }
  // Whether a press on it stops at it (and so never reaches what lies below).
  virtual bool CatchesPointer() const { return false; }
};

enum class FillKind { Horizontal, Vertical, Radial };

class Image : public Widget {
 public:
  std::string sprite;  // sprite name; empty draws a plain rectangle of the colour
  Color color;
  FillKind fillKind = FillKind::Horizontal;
  bool catchesPointer = true;

  float Fill() const { return fill_; }
  void SetFill(float amount);  // clamped to 0..1

  bool CatchesPointer() const override { return catchesPointer; }

 private:
  float fill_ = 1;
};

// A bar showing a value between a minimum and a maximum. Not interactive.
class Slider : public Widget {
 public:
  Color backColor{0.2f, 0.2f, 0.2f, 1};
  Color fillColor{0.8f, 0.1f, 0.1f, 1};
  // Heard with the new value whenever the value changes, also when a new range clamps it.
  Event<float> onChanged;

  float Min() const { return min_; }
  float Max() const { return max_; }
  float Value() const { return value_; }
  // A minimum above the maximum pulls the maximum along (and the other way round).
  void SetMin(float min);
  void SetMax(float max);
  void SetValue(float value);  // clamped to the range
  // 0..1 along the bar; 0 for an empty range.
  float Normalized() const;

 private:
  void Clamp();
  void Store(float value);

  float min_ = 0;
  float max_ = 1;
  float value_ = 0;
};

enum class TextAlign {
  UpperLeft, Upper, UpperRight,
  Left, Center, Right,
  LowerLeft, Lower, LowerRight
};

class Text : public Widget {
 public:
  explicit Text(std::string initial = {}) : text(std::move(initial)) {}

  std::string text;
  Color color;
  float fontSize = 32;  // pixels
  TextAlign align = TextAlign::Center;
};

class Button : public Widget {
 public:
  Event<> onClick;

  bool Clickable() const { return clickable_; }
  void SetClickable(bool clickable) { clickable_ = clickable; }
  // Clickable, enabled and active in the hierarchy.
  bool CanClick() const { return clickable_ && IsActiveAndEnabled(); }
  // Runs onClick if CanClick; returns whether it did.
  bool Click();
  // A finger went down on it and has not come up yet (the drawer shows it pressed).
  bool Pressed() const { return pressCount_ > 0; }

  bool CatchesPointer() const override { return true; }

 private:
  friend class UiSystem;
  bool clickable_ = true;
  int pressCount_ = 0;
};

// The topmost visible widget at a screen point that catches the pointer (later in hierarchy
// order and in later scenes is on top); null if none.
Widget* WidgetAt(const World& world, Vec2 point);
bool IsOverWidget(const World& world, Vec2 point);
// The button a press at `point` would press: the one on or above the topmost catching widget,
// if it can be clicked. A panel drawn over a button shields it.
Button* ButtonAt(const World& world, Vec2 point);

// Routes presses to buttons: a button clicks when a finger goes down and comes up on it. Add it
// to the world (World::AddSystem<UiSystem>()) and it reads each frame's fingers from Input;
// PointerDown and PointerUp let callers route presses of their own.
class UiSystem : public FrameSystem {
 public:
  void BeginFrame(World& world) override;

  void PointerDown(World& world, Vec2 point, int finger = kPointerFinger);
  // Returns the button that clicked, if any.
  Button* PointerUp(World& world, Vec2 point, int finger = kPointerFinger);
  Button* PressedButton(int finger = kPointerFinger) const;

 private:
  Ref<Button> TakePress(int finger);
  std::map<int, Ref<Button>> pressed_;
};

}  // namespace host
