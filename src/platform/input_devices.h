#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "host/input.h"
#include "host/math.h"

namespace platform {

class GlWindow;

// A point in the window system's units (origin top left, as events give it) in the game's screen
// pixels (origin bottom left), the screen covering the whole window: scaled (high-DPI and the
// screen's own scale alike), y flipped once.
host::Vec2 WindowToScreen(host::Vec2 windowPoint, host::Vec2 windowSize, host::Vec2 screenSize);
// A touch point given as fractions of the window (origin top left) in screen pixels.
host::Vec2 TouchToScreen(host::Vec2 normalised, host::Vec2 screenSize);
// The game's key for a device key code (an SDL keycode); nullopt for keys the game ignores.
std::optional<host::Key> KeyFromDeviceCode(std::int32_t keycode);
// The engine's pointer button for a device mouse button (1 the left one); nullopt beyond five.
std::optional<int> PointerButtonFromDevice(int button);

// The mouse, the keyboard and touches of one window, fed into a world's Input through the same
// Inject calls the bot and the tests use. The mouse acts as one finger. F11 or Alt+Return
// toggle fullscreen and never reach the game.
class InputDevices {
 public:
  explicit InputDevices(GlWindow& window) : window_(window) {}

  // Takes every waiting event; call once before each world frame. `screenSize` is the world's
  // screen, which covers the window.
  void Poll(host::Input& input, host::Vec2 screenSize);

  // The window was closed or the program asked to quit.
  bool QuitRequested() const { return quit_; }
  // Escape went down since the last call (the loop opens the pause screen with it).
  bool TakePauseRequest();

 private:
  std::optional<int> FingerFor(std::int64_t deviceFinger, bool allocate);

  GlWindow& window_;
  bool quit_ = false;
  bool pauseRequested_ = false;
  std::map<std::int64_t, int> fingers_;  // device finger id -> the engine's touch id
};

}  // namespace platform
