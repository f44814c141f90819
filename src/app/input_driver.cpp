/*
 * Turns taps, key presses, stick pushes and drags into injected input events. Tap and PressKey
 * send the down event at once and queue its release for the next BeforeFrame, so BeforeFrame must
 * run ahead of a frame's new presses, or down and up would land in the same frame. Drag only
 * records the path, which BeforeFrame then walks one step per call.
 */
#include "app/input_driver.h"

#include <algorithm>
#include <cmath>

#include "host/ui.h"
#include "host/world.h"

namespace app {
namespace {

constexpr int kDragFinger = 8;
constexpr float kFramesPerSecond = 60;

}  // namespace

void InputDriver::BeforeFrame() {
  host::Input& input = world_.GetInput();
  // What went down last frame comes up now.
  while (!releases_.empty()) {
    const Release release = releases_.front();
    releases_.pop_front();
    if (release.kind == Release::Kind::Pointer)
      input.InjectPointerButton(0, false);
    else
      input.InjectKey(release.key, false);
  }
  if (drag_) {
    DragRun& run = *drag_;
    if (run.done == 0) input.InjectTouch(kDragFinger, run.from, host::TouchPhase::Began);
    ++run.done;
    // With frames = 30 the finger is halfway at done = 15; a one-frame drag begins, moves and ends
    // in a single call.
    const float share = std::min(1.0f, static_cast<float>(run.done) / run.frames);
    const host::Vec2 at = run.from + (run.to - run.from) * share;
    input.InjectTouch(kDragFinger, at, host::TouchPhase::Moved);
    if (run.done >= run.frames) {
      input.InjectTouch(kDragFinger, at, host::TouchPhase::Ended);
      drag_.reset();
    }
  }
}

void InputDriver::Tap(host::Vec2 point) {
  host::Input& input = world_.GetInput();
  input.InjectPointerMove(point);
  input.InjectPointerButton(0, true);
  releases_.push_back({Release::Kind::Pointer});
}

bool InputDriver::TapWidget(const host::Widget& widget) {
  if (!widget.Visible()) return false;
  Tap(widget.ScreenRect().Center());
  return true;
}

void InputDriver::PressKey(host::Key key) {
  world_.GetInput().InjectKey(key, true);
  releases_.push_back({Release::Kind::Key, key});
}

void InputDriver::HoldStick(host::Vec2 anchor, host::Vec2 direction, float pixels) {
  host::Input& input = world_.GetInput();
  const float length = std::hypot(direction.x, direction.y);
  // Rescales any length to `pixels`: (3, 4) with 150 becomes (90, 120). A near-zero direction
  // leaves the finger at the anchor instead of dividing by zero.
  const host::Vec2 push = length > 1e-6f ? direction * (pixels / length) : host::Vec2(0, 0);
  if (!stick_) input.InjectTouch(kStickFinger, anchor, host::TouchPhase::Began);
  const host::Vec2 to = anchor + push;
  // Repeating the same push sends nothing new.
  if (!stick_ || *stick_ != to) input.InjectTouch(kStickFinger, to, host::TouchPhase::Moved);
  stick_ = to;
}

void InputDriver::ReleaseStick() {
  if (!stick_) return;
  world_.GetInput().InjectTouch(kStickFinger, *stick_, host::TouchPhase::Ended);
  stick_.reset();
}

void InputDriver::Drag(host::Vec2 from, host::Vec2 to, float seconds) {
  // At least one frame, so even a zero-second drag reaches its end point.
  const int frames = std::max(1, static_cast<int>(std::lround(seconds * kFramesPerSecond)));
  drag_ = DragRun{from, to, frames, 0};
}

}  // namespace app
