#pragma once

#include <deque>
#include <optional>

#include "host/input.h"
#include "host/math.h"

namespace host {
class Widget;
class World;
}  // namespace host

namespace app {

// Presses, keys and drags made of the same injected events a person's fingers and keyboard
// make, spread over frames the way hands do it: a press goes down in one frame and up in the
// next. Call BeforeFrame once before each world frame.
class InputDriver {
 public:
  static constexpr int kStickFinger = 7;  // the finger that works the joystick

  explicit InputDriver(host::World& world) : world_(world) {}

  void BeforeFrame();

  // A tap at a screen point, or at the centre of a widget's rectangle.
  void Tap(host::Vec2 point);
  bool TapWidget(const host::Widget& widget);
  void PressKey(host::Key key);

  // Holds the stick finger down at `anchor` and pushes it `pixels` along `direction` (screen
  // axes, any length); the finger stays down until ReleaseStick.
  void HoldStick(host::Vec2 anchor, host::Vec2 direction, float pixels);
  void ReleaseStick();
  bool StickHeld() const { return stick_.has_value(); }

  // A finger drag from one point to another over `seconds` of frames, then lifted.
  void Drag(host::Vec2 from, host::Vec2 to, float seconds);
  bool Dragging() const { return drag_.has_value(); }

  // Nothing queued for later frames.
  bool Idle() const { return releases_.empty() && !drag_; }

 private:
  struct Release {
    enum class Kind { Pointer, Key } kind;
    host::Key key = host::Key::A;
  };
  struct DragRun {
    host::Vec2 from, to;
    int frames = 1;
    int done = 0;
  };

  host::World& world_;
  std::deque<Release> releases_;
  std::optional<host::Vec2> stick_;  // where the stick finger is
  std::optional<DragRun> drag_;
};

}  // namespace app
