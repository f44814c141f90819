#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/event.h"
#include "host/math.h"
#include "host/object.h"

namespace host {

// Screen points, here and in the widgets and cameras, are pixels with the origin at the
// bottom-left corner of the screen and y pointing up. The platform flips its window y once
// when it injects, so game code never has to think about it.
inline Vec2 FlipScreenY(Vec2 point, Vec2 screenSize) { return {point.x, screenSize.y - point.y}; }

// The keys the game and its debug shortcuts read.
enum class Key : std::uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Space, Escape, Return, Tab, Backspace, Shift, Control,
  Up, Down, Left, Right,
  Plus, Minus, Equals,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

// "A", "Digit7", "Space", "F3": the names that scripts and logs use.
std::string_view KeyName(Key key);
std::optional<Key> KeyFromName(std::string_view name);

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended };

// A finger on the screen as it stands this frame. A finger that went up this frame is listed
// once more with phase Ended.
struct Touch {
  int id = 0;
  Vec2 position{0, 0};
  Vec2 start{0, 0};
  TouchPhase phase = TouchPhase::Began;
};

// Touches and the mouse's first button seen as one stream of fingers, in the order they
// happened. Gestures and the widget pointer routing read this.
enum class FingerAction : std::uint8_t { Down, Move, Up };
struct FingerEvent {
  int finger = 0;
  FingerAction action = FingerAction::Down;
  Vec2 position{0, 0};
};
inline constexpr int kPointerFinger = -1;  // the mouse, acting as one finger
inline constexpr int kPointerButtonCount = 5;

// Something that reads the finger stream once per frame. Registered with Input::AddGesture;
// a destroyed gesture simply drops out of the list.
class Gesture : public Object {
 public:
  ~Gesture() override = default;
  // This frame's finger events, in order.
  virtual void Update(std::span<const FingerEvent> events) = 0;
  // Unregistered: forget the tracked finger.
  virtual void Cancel() = 0;
};

// One finger dragging. The first finger to go down while no pan runs is the one it follows
// (first finger wins); other fingers are ignored until that one goes up.
//
// The pan begins once the finger is `threshold` pixels or more from where it went down. With a
// threshold of 0 it begins on touch-down itself, before any movement.
// Listeners of onStateUpdated hear Began once, Executing on each frame the finger moved
// afterwards, and Ended once when the finger goes up (or the gesture is removed mid-pan).
class PanGesture final : public Gesture {
 public:
  enum class State : std::uint8_t { Possible, Began, Executing, Ended };

  explicit PanGesture(float thresholdPixels = 0) : threshold(thresholdPixels) {}

  float threshold = 0;
  Event<PanGesture&> onStateUpdated;

  // Touches whose down point makes `ignore` return true never start a pan (for example,
  // touches that land on a button).
  void SetIgnoreStart(std::function<bool(Vec2 point)> ignore) { ignoreStart_ = std::move(ignore); }

  State GetState() const { return state_; }
  bool InProgress() const { return state_ == State::Began || state_ == State::Executing; }
  Vec2 FocusPoint() const { return focus_; }
  Vec2 Delta() const { return delta_; }  // focus movement since the previous state update
  Vec2 StartPoint() const { return start_; }
  std::optional<int> Finger() const { return finger_; }

  void Update(std::span<const FingerEvent> events) override;
  void Cancel() override;

 private:
  void BeginIfFar(Vec2 point);
  void MoveFocus(Vec2 point, State state);

  std::function<bool(Vec2)> ignoreStart_;
  State state_ = State::Possible;
  std::optional<int> finger_;
  Vec2 start_{0, 0};
  Vec2 focus_{0, 0};
  Vec2 delta_{0, 0};
  Vec2 latest_{0, 0};
  bool moved_ = false;  // the tracked finger moved since the last state update
};

// Keys, pointer and touches. Every event comes in through the Inject calls (the platform, tests,
// scripted input and the bot use the same ones) and is queued; BeginFrame, once at the start of
// each frame, applies the queue in order and so sets this frame's state. A key pressed and
// released within one frame reads as both went-down and went-up in that frame.
class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  void BeginFrame(float realDelta);

  // ---- injection ----
  void InjectKey(Key key, bool down);
  void InjectPointerMove(Vec2 position);
  void InjectPointerButton(int button, bool down);
  void InjectTouch(int id, Vec2 position, TouchPhase phase);
  // Lets go of every key, button and finger held at that point of the queue (focus lost).
  void InjectReleaseAll();
  std::size_t QueuedCount() const { return queue_.size(); }

  // ---- keys ----
  bool KeyHeld(Key key) const;
  bool KeyWentDown(Key key) const;  // this frame
  bool KeyWentUp(Key key) const;    // this frame

  // ---- pointer (mouse) ----
  Vec2 PointerPosition() const { return pointer_; }
  Vec2 PointerDelta() const { return pointerDelta_; }  // movement this frame
  bool PointerHeld(int button) const;
  bool PointerWentDown(int button) const;
  bool PointerWentUp(int button) const;

  // ---- touches and fingers ----
  const std::vector<Touch>& Touches() const { return touches_; }
  const Touch* FindTouch(int id) const;
  const std::vector<FingerEvent>& FingerEvents() const { return fingerEvents_; }

  // ---- gestures, updated in BeginFrame after the events ----
  // Adding a gesture that is already registered changes nothing.
  void AddGesture(Gesture& gesture);
  // A pan in progress ends (its listeners hear Ended).
  void RemoveGesture(Gesture& gesture);
  bool HasGesture(const Gesture& gesture) const;
  std::size_t GestureCount() const;

 private:
  struct Queued {
    enum class Kind : std::uint8_t { Key, PointerMove, PointerButton, Touch, ReleaseAll } kind;
    int code;  // key, button or touch id
    bool down;
    Vec2 position;
    TouchPhase phase;
  };
  struct ButtonState {
    bool held = false, wentDown = false, wentUp = false;
  };

  void Apply(const Queued& event);
  void ApplyButton(ButtonState& state, bool down);
  void ApplyTouch(int id, Vec2 position, TouchPhase phase);
  Touch* LiveTouch(int id);
  void UpdateGestures();

  std::vector<Queued> queue_;
  ButtonState keys_[static_cast<int>(Key::Count)];
  ButtonState pointerButtons_[kPointerButtonCount];
  Vec2 pointer_{0, 0};
  Vec2 pointerDelta_{0, 0};
  std::vector<Touch> touches_;
  std::vector<FingerEvent> fingerEvents_;
  std::vector<Ref<Gesture>> gestures_;
};

}  // namespace host
