/*
 * Translates SDL events into the engine's input. Poll drains the queue and injects pointer, touch
 * and key events after converting coordinates, buttons and key codes with the free functions above
 * it. Some events stop here: quitting sets a flag, and the fullscreen shortcuts go straight to the
 * window. The finger map lasts between polls, because a touch must keep one id from its first
 * contact until it lifts.
 */
#include "platform/input_devices.h"

#include <SDL.h>

#include "platform/gl_window.h"

namespace platform {
namespace {

// Device fingers get touch ids from here up, clear of the pointer finger and of the ids the
// scripted input uses.
constexpr int kFirstDeviceFinger = 100;

}  // namespace

// Scales window units to screen pixels before flipping. In a 540 wide window on a 1080 pixel
// screen, x = 270 becomes 540. A zero window size falls back to a scale of 1 to avoid dividing by
// zero.
host::Vec2 WindowToScreen(host::Vec2 windowPoint, host::Vec2 windowSize, host::Vec2 screenSize) {
  const host::Vec2 scale{windowSize.x > 0 ? screenSize.x / windowSize.x : 1.0f,
                         windowSize.y > 0 ? screenSize.y / windowSize.y : 1.0f};
  return host::FlipScreenY(windowPoint * scale, screenSize);
}

// SDL gives finger positions as fractions from 0 to 1 of the window, so the window's size is not
// needed.
host::Vec2 TouchToScreen(host::Vec2 normalised, host::Vec2 screenSize) {
  return host::FlipScreenY(normalised * screenSize, screenSize);
}

std::optional<host::Key> KeyFromDeviceCode(std::int32_t keycode) {
  using host::Key;
  // Relies on the letters, digits and function keys each being consecutive in host::Key, as they
  // are in SDL: SDLK_c is 2 past SDLK_a and gives the key 2 past Key::A. Reordering that enum
  // would break the mapping.
  auto offset = [](Key first, int by) { return static_cast<Key>(static_cast<int>(first) + by); };
  if (keycode >= SDLK_a && keycode <= SDLK_z) return offset(Key::A, keycode - SDLK_a);
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return offset(Key::Digit0, keycode - SDLK_0);
  if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return offset(Key::F1, keycode - SDLK_F1);
  switch (keycode) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return Key::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return Key::Control;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_PLUS:
    case SDLK_KP_PLUS: return Key::Plus;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return Key::Minus;
    case SDLK_EQUALS:
    case SDLK_KP_EQUALS: return Key::Equals;
    default: return std::nullopt;
  }
}

// SDL counts buttons from 1 and the engine from 0, so left is 1 here and 0 there. Buttons beyond
// the engine's count give nothing.
std::optional<int> PointerButtonFromDevice(int button) {
  if (button < 1 || button > host::kPointerButtonCount) return std::nullopt;
  return button - 1;
}

// Reading clears the request, so several Escape presses between two calls are reported as one.
bool InputDevices::TakePauseRequest() {
  const bool requested = pauseRequested_;
  pauseRequested_ = false;
  return requested;
}

// Looks up the touch id for a device finger. An unknown finger gets one only when `allocate` is
// set, otherwise the result is empty.
std::optional<int> InputDevices::FingerFor(std::int64_t deviceFinger, bool allocate) {
  if (auto found = fingers_.find(deviceFinger); found != fingers_.end()) return found->second;
  if (!allocate) return std::nullopt;
  auto used = [this](int id) {
    for (const auto& [device, touch] : fingers_)
      if (touch == id) return true;
    return false;
  };
  // Takes the lowest free id, so ids are reused: with 100 and 101 down, lifting 100 gives the next
  // finger 100 again.
  int id = kFirstDeviceFinger;
  while (used(id)) ++id;
  fingers_[deviceFinger] = id;
  return id;
}

void InputDevices::Poll(host::Input& input, host::Vec2 screenSize) {
  const host::Vec2 drawable = screenSize;
  const host::Vec2 windowSize = window_.WindowSize();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          // Releases that happen while another window has the focus may never arrive here, and
          // keys or touches would stay stuck down.
          input.InjectReleaseAll();
          fingers_.clear();
        }
        break;
      case SDL_MOUSEMOTION:
        // Touches arrive as touches; their copies as mouse events would make a second finger.
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        input.InjectPointerMove(WindowToScreen(
            {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}, windowSize,
            drawable));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        const auto button = PointerButtonFromDevice(event.button.button);
        if (!button) break;
        // The move goes first so that the press or release lands at the event's own position, even
        // if no motion event came before it.
        input.InjectPointerMove(WindowToScreen(
            {static_cast<float>(event.button.x), static_cast<float>(event.button.y)}, windowSize,
            drawable));
        input.InjectPointerButton(*button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // The reverse of the mouse check above: these touches are made up from mouse events, which
        // are already handled as such.
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        const bool down = event.type == SDL_FINGERDOWN;
        // A finger that went down before focus was lost is forgotten until it lifts.
        const std::optional<int> id = FingerFor(event.tfinger.fingerId, down);
        if (!id) break;
        const host::TouchPhase phase = down                              ? host::TouchPhase::Began
                                       : event.type == SDL_FINGERMOTION ? host::TouchPhase::Moved
                                                                         : host::TouchPhase::Ended;
        input.InjectTouch(*id, TouchToScreen({event.tfinger.x, event.tfinger.y}, drawable), phase);
        // Erased only after the end has been injected under the same id; from here the id is free
        // for another finger.
        if (phase == host::TouchPhase::Ended) fingers_.erase(event.tfinger.fingerId);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = event.type == SDL_KEYDOWN;
        const SDL_Keycode code = event.key.keysym.sym;
        const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        // Checked before the key mapping, which would otherwise pass F11 and Return on to the
        // game. The release is swallowed too, and ignoring repeats keeps a held shortcut from
        // flipping the mode back and forth.
        if (code == SDLK_F11 || (alt && (code == SDLK_RETURN || code == SDLK_KP_ENTER))) {
          if (down && !event.key.repeat) window_.SetFullscreen(!window_.Fullscreen());
          break;
        }
        if (event.key.repeat) break;  // a held key stays held
        const auto key = KeyFromDeviceCode(code);
        if (!key) break;
        // Escape both raises the pause request and is injected as an ordinary key below.
        if (down && *key == host::Key::Escape) pauseRequested_ = true;
        input.InjectKey(*key, down);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace platform
