/*
 * Turns injected events into one consistent state per frame. The Inject calls check their
 * arguments and queue, because Apply later indexes its arrays unchecked. BeginFrame clears the
 * last frame's edges, applies the queue in order and then updates the gestures. Touches and the
 * first mouse button both append to fingerEvents_, the one stream that gestures read, so a pan
 * works the same with either.
 */
#include "host/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "host/log.h"

namespace host {

namespace {

// Must keep the order of Key, since names and keys are converted by index alone. A name left out
// at the end still compiles and leaves an empty entry.
constexpr std::array<std::string_view, static_cast<int>(Key::Count)> kKeyNames = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4",
    "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
    "Space", "Escape", "Return", "Tab", "Backspace", "Shift", "Control",
    "Up", "Down", "Left", "Right",
    "Plus", "Minus", "Equals",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};

// A NaN is unequal even to itself, so a stored one would make later position comparisons report
// movement.
bool Finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

std::string Describe(Vec2 p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

}  // namespace

std::string_view KeyName(Key key) {
  const auto index = static_cast<std::size_t>(key);
  return index < kKeyNames.size() ? kKeyNames[index] : std::string_view("?");
}

std::optional<Key> KeyFromName(std::string_view name) {
  for (std::size_t i = 0; i < kKeyNames.size(); ++i)
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  return std::nullopt;
}

// ---- PanGesture ----

void PanGesture::Update(std::span<const FingerEvent> events) {
  // Ended lasts until the next Update, so code that polls the state can still see it.
  if (state_ == State::Ended) state_ = State::Possible;
  for (const FingerEvent& event : events) {
    if (!finger_) {
      if (event.action != FingerAction::Down) continue;
      // An ignored finger is not taken, so its moves are skipped too and another finger may still
      // start a pan.
      if (ignoreStart_ && ignoreStart_(event.position)) continue;
      finger_ = event.finger;
      state_ = State::Possible;  // a pan may have ended earlier in this same frame
      start_ = focus_ = latest_ = event.position;
      delta_ = Vec2(0, 0);
      moved_ = false;
      BeginIfFar(event.position);
      continue;
    }
    if (event.finger != *finger_) continue;
    switch (event.action) {
      case FingerAction::Down:  // the platform lost an up; treat it as a move
      case FingerAction::Move:
        if (state_ == State::Possible) {
          BeginIfFar(event.position);
        } else {
          // Moves of a running pan are only recorded here; the last one is reported after the
          // loop, so many moves in a frame make one Executing. Returning to the focus point clears
          // moved_ again.
          latest_ = event.position;
          moved_ = latest_ != focus_;
        }
        break;
      case FingerAction::Up:
        // A quick flick may first pass the threshold at its up, and then hears Began and Ended in
        // the same call.
        if (state_ == State::Possible) BeginIfFar(event.position);
        finger_.reset();
        if (state_ == State::Possible) break;  // never went far enough: no pan
        // Reports the waiting move first, so Ended's delta covers only what came after it: with
        // the focus at x = 10, a move to 30 and an up at 30 give Executing with 20 and Ended with
        // 0.
        if (moved_) MoveFocus(latest_, State::Executing);
        MoveFocus(event.position, State::Ended);
        break;
    }
  }
  if (finger_ && moved_ && InProgress()) MoveFocus(latest_, State::Executing);
}

void PanGesture::Cancel() {
  const bool wasPanning = InProgress();
  finger_.reset();
  if (wasPanning) {
    // Ends at the last point seen, so a move not yet reported is not lost.
    MoveFocus(moved_ ? latest_ : focus_, State::Ended);
  } else {
    state_ = State::Possible;
  }
}

void PanGesture::BeginIfFar(Vec2 point) {
  latest_ = point;
  if (glm::length(point - start_) < threshold) return;
  // The first delta covers the whole way from the down point: with a threshold of 10, a finger
  // going from (0, 0) to (12, 0) begins with a delta of (12, 0).
  focus_ = start_;
  MoveFocus(point, State::Began);
}

void PanGesture::MoveFocus(Vec2 point, State state) {
  // The delta needs the old focus, so it comes first. The state is complete before the invoke
  // because listeners read it from the gesture they are handed.
  delta_ = point - focus_;
  focus_ = latest_ = point;
  moved_ = false;
  state_ = state;
  onStateUpdated.Invoke(*this);
}

// ---- Input ----

Input::Input() = default;
Input::~Input() = default;

void Input::InjectKey(Key key, bool down) {
  // Key::Count is refused too, as it is one past the last entry of keys_.
  if (static_cast<std::size_t>(key) >= kKeyNames.size()) {
    Log::Error("input: key code " + std::to_string(static_cast<int>(key)) + " is not a known key");
    return;
  }
  queue_.push_back({Queued::Kind::Key, static_cast<int>(key), down, {}, {}});
}

void Input::InjectPointerMove(Vec2 position) {
  if (!Finite(position)) {
    Log::Error("input: pointer position " + Describe(position) + " is not a finite point");
    return;
  }
  queue_.push_back({Queued::Kind::PointerMove, 0, false, position, {}});
}

void Input::InjectPointerButton(int button, bool down) {
  if (button < 0 || button >= kPointerButtonCount) {
    Log::Error("input: pointer button " + std::to_string(button) + " is out of range 0.." +
               std::to_string(kPointerButtonCount - 1));
    return;
  }
  queue_.push_back({Queued::Kind::PointerButton, button, down, {}, {}});
}

void Input::InjectTouch(int id, Vec2 position, TouchPhase phase) {
  // A touch with this id would mix with the mouse in the finger stream, where the id is all that
  // tells fingers apart.
  if (id == kPointerFinger) {
    Log::Error("input: touch id " + std::to_string(id) + " is reserved for the mouse");
    return;
  }
  if (!Finite(position)) {
    Log::Error("input: touch " + std::to_string(id) + " position " + Describe(position) +
               " is not a finite point");
    return;
  }
  if (phase == TouchPhase::Stationary) return;  // nothing happened
  queue_.push_back({Queued::Kind::Touch, id, false, position, phase});
}

void Input::InjectReleaseAll() {
  queue_.push_back({Queued::Kind::ReleaseAll, 0, false, {}, {}});
}

void Input::BeginFrame(float /*realDelta*/) {
  for (ButtonState& key : keys_) key.wentDown = key.wentUp = false;
  for (ButtonState& button : pointerButtons_) button.wentDown = button.wentUp = false;
  // Touches that ended last frame must go before the phases are reset, or the next line would turn
  // them back into live, stationary ones.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (Touch& touch : touches_) touch.phase = TouchPhase::Stationary;
  fingerEvents_.clear();
  const Vec2 pointerBefore = pointer_;

  // Events injected by a listener during this frame wait for the next one.
  std::vector<Queued> events;
  events.swap(queue_);
  for (const Queued& event : events) Apply(event);

  // The net movement of the frame: moves from 0 to 5 and back to 0 give a delta of 0, though the
  // finger stream may hold both.
  pointerDelta_ = pointer_ - pointerBefore;
  UpdateGestures();
}

void Input::ApplyButton(ButtonState& state, bool down) {
  if (down == state.held) return;  // key repeat, or a release we never saw pressed
  state.held = down;
  (down ? state.wentDown : state.wentUp) = true;
}

void Input::Apply(const Queued& event) {
  switch (event.kind) {
    case Queued::Kind::Key:
      ApplyButton(keys_[event.code], event.down);
      break;
    case Queued::Kind::PointerMove:
      if (event.position == pointer_) break;
      // The position follows the mouse at any time, but a Move joins the finger stream only while
      // the first button is held.
      pointer_ = event.position;
      if (pointerButtons_[0].held)
        fingerEvents_.push_back({kPointerFinger, FingerAction::Move, pointer_});
      break;
    case Queued::Kind::PointerButton: {
      ButtonState& button = pointerButtons_[event.code];
      // ApplyButton makes this check as well, but without it here a repeated press would still add
      // a second Down to the finger stream.
      if (event.down == button.held) break;
      ApplyButton(button, event.down);
      if (event.code == 0)
        fingerEvents_.push_back(
            {kPointerFinger, event.down ? FingerAction::Down : FingerAction::Up, pointer_});
      break;
    }
    case Queued::Kind::Touch:
      ApplyTouch(event.code, event.position, event.phase);
      break;
    case Queued::Kind::ReleaseAll:
      for (ButtonState& key : keys_) ApplyButton(key, false);
      // Goes through Apply so that a held first button also sends its finger Up; buttons that are
      // not held change nothing.
      for (int i = 0; i < kPointerButtonCount; ++i)
        Apply({Queued::Kind::PointerButton, i, false, {}, {}});
      for (std::size_t i = 0; i < touches_.size(); ++i)
        if (touches_[i].phase != TouchPhase::Ended)
          ApplyTouch(touches_[i].id, touches_[i].position, TouchPhase::Ended);
      break;
  }
}

// An ended touch stays listed for the rest of its frame, so the id alone does not pick out the
// finger that is still down. The pointer holds only until touches_ grows.
Touch* Input::LiveTouch(int id) {
  for (Touch& touch : touches_)
    if (touch.id == id && touch.phase != TouchPhase::Ended) return &touch;
  return nullptr;
}

const Touch* Input::FindTouch(int id) const {
  // A finger may end and go down again with the same id in one frame: the live one wins.
  const Touch* found = nullptr;
  for (const Touch& touch : touches_) {
    if (touch.id != id) continue;
    if (touch.phase != TouchPhase::Ended) return &touch;
    // Without a live touch, the last one listed with this id wins.
    found = &touch;
  }
  return found;
}

void Input::ApplyTouch(int id, Vec2 position, TouchPhase phase) {
  Touch* touch = LiveTouch(id);
  switch (phase) {
    case TouchPhase::Began:
      if (touch) {
        Log::Error("input: touch " + std::to_string(id) +
                   " began while already down; ending the old one first");
        // The old entry stays in the list as Ended beside the new one, and the finger stream gets
        // an Up before the new Down.
        ApplyTouch(id, touch->position, TouchPhase::Ended);
      }
      // This may reallocate the list, so `touch` must not be used after it.
      touches_.push_back({id, position, position, TouchPhase::Began});
      fingerEvents_.push_back({id, FingerAction::Down, position});
      break;
    case TouchPhase::Moved:
      if (!touch) {
        Log::Error("input: touch " + std::to_string(id) + " moved but never began; ignored");
        break;
      }
      if (touch->position == position) break;
      touch->position = position;
      // A touch that began this frame keeps Began even if it moves, so readers of the phase do not
      // miss its start.
      if (touch->phase == TouchPhase::Stationary) touch->phase = TouchPhase::Moved;
      fingerEvents_.push_back({id, FingerAction::Move, position});
      break;
    case TouchPhase::Ended:
      if (!touch) {
        Log::Error("input: touch " + std::to_string(id) + " ended but never began; ignored");
        break;
      }
      // Travel that arrives with the lift is sent as a Move first: last seen at (5, 5) and lifted
      // at (8, 5), the finger gives a Move and then an Up, both at (8, 5).
      if (touch->position != position) {
        touch->position = position;
        fingerEvents_.push_back({id, FingerAction::Move, position});
      }
      touch->phase = TouchPhase::Ended;
      fingerEvents_.push_back({id, FingerAction::Up, position});
      break;
    case TouchPhase::Stationary:
      break;
  }
}

bool Input::KeyHeld(Key key) const {
  const auto i = static_cast<std::size_t>(key);
  // An out-of-range key reads as not held instead of indexing past keys_.
  return i < kKeyNames.size() && keys_[i].held;
}
bool Input::KeyWentDown(Key key) const {
  const auto i = static_cast<std::size_t>(key);
  return i < kKeyNames.size() && keys_[i].wentDown;
}
bool Input::KeyWentUp(Key key) const {
  const auto i = static_cast<std::size_t>(key);
  return i < kKeyNames.size() && keys_[i].wentUp;
}

bool Input::PointerHeld(int button) const {
  return button >= 0 && button < kPointerButtonCount && pointerButtons_[button].held;
}
bool Input::PointerWentDown(int button) const {
  return button >= 0 && button < kPointerButtonCount && pointerButtons_[button].wentDown;
}
bool Input::PointerWentUp(int button) const {
  return button >= 0 && button < kPointerButtonCount && pointerButtons_[button].wentUp;
}

// ---- gestures ----

void Input::AddGesture(Gesture& gesture) {
  if (!HasGesture(gesture)) gestures_.emplace_back(gesture);
}

void Input::RemoveGesture(Gesture& gesture) {
  auto it = std::find_if(gestures_.begin(), gestures_.end(),
                         [&](const Ref<Gesture>& g) { return g.Get() == &gesture; });
  if (it == gestures_.end()) return;
  // Erased before Cancel, whose listeners may add or remove gestures: `it` is no longer needed by
  // then, and removing this gesture again finds nothing.
  gestures_.erase(it);
  gesture.Cancel();
}

bool Input::HasGesture(const Gesture& gesture) const {
  return std::any_of(gestures_.begin(), gestures_.end(),
                     [&](const Ref<Gesture>& g) { return g.Get() == &gesture; });
}

// Destroyed gestures stay in the list until the next UpdateGestures, so they are left out of the
// count.
std::size_t Input::GestureCount() const {
  return static_cast<std::size_t>(std::count_if(
      gestures_.begin(), gestures_.end(), [](const Ref<Gesture>& g) { return Alive(g); }));
}

void Input::UpdateGestures() {
  std::erase_if(gestures_, [](const Ref<Gesture>& g) { return !Alive(g); });
  // Listeners may add or remove gestures: walk a copy and skip the ones removed meanwhile.
  const std::vector<Ref<Gesture>> snapshot = gestures_;
  for (const Ref<Gesture>& gesture : snapshot) {
    // A listener of an earlier gesture may have destroyed this one, so Alive has to be tested
    // before the dereference.
    if (!Alive(gesture) || !HasGesture(*gesture)) continue;
    // Called even when there are no events, which is what lets a pan leave Ended on the following
    // frame.
    gesture->Update(fingerEvents_);
  }
}

}  // namespace host
