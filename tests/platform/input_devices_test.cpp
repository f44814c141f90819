/*
 * Checks the path from SDL events to the game's input state. The mapping tests call the conversion
 * functions directly with tables of values. The others push made-up events into SDL's queue beside
 * a hidden window, let Poll carry them into a host::Input, begin an input frame and read the
 * outcome there. Events must therefore be pushed before Frame() is called. Where no window can be
 * opened, those tests are skipped.
 */
#include "platform/input_devices.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/gl_window.h"

namespace platform {
namespace {

// Window points count down from the top, screen points up from the bottom, so y is scaled and then
// flipped: 300 at twice the pixels is 600, and 2340 - 600 = 1740.
TEST(InputMapping, WindowPointsBecomeDrawablePixelsFromTheBottom) {
  // A window size of zero cannot be divided by, so the last point is expected unscaled: y is 100 -
  // 10 = 90.
  struct Case {
    host::Vec2 point, window, drawable, expected;
  } cases[] = {
      {{0, 0}, {540, 1170}, {540, 1170}, {0, 1170}},        // top left is the top
      {{100, 1170}, {540, 1170}, {540, 1170}, {100, 0}},    // bottom edge
      {{270, 300}, {540, 1170}, {1080, 2340}, {540, 1740}},  // high-DPI: twice the pixels
      {{10, 10}, {0, 0}, {100, 100}, {10, 90}},               // a window of no size yet
  };
  for (const Case& c : cases) {
    const host::Vec2 got = WindowToScreen(c.point, c.window, c.drawable);
    EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.point.x << "," << c.point.y;
    EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.point.x << "," << c.point.y;
  }
  // Touches arrive as fractions of the window: 0.25 * 1080 = 270 and (1 - 0.1) * 2340 = 2106.
  const host::Vec2 touch = TouchToScreen({0.25f, 0.1f}, {1080, 2340});
  EXPECT_FLOAT_EQ(touch.x, 270);
  EXPECT_FLOAT_EQ(touch.y, 2106);
}

TEST(InputMapping, DeviceKeysAndButtonsBecomeTheGamesOwn) {
  using host::Key;
  // Several device keys may share one game key: both Return and keypad Enter give Return.
  const std::pair<SDL_Keycode, Key> keys[] = {
      {SDLK_a, Key::A},           {SDLK_k, Key::K},          {SDLK_z, Key::Z},
      {SDLK_0, Key::Digit0},      {SDLK_9, Key::Digit9},     {SDLK_SPACE, Key::Space},
      {SDLK_ESCAPE, Key::Escape}, {SDLK_RETURN, Key::Return}, {SDLK_KP_ENTER, Key::Return},
      {SDLK_TAB, Key::Tab},       {SDLK_BACKSPACE, Key::Backspace},
      {SDLK_RSHIFT, Key::Shift},  {SDLK_LCTRL, Key::Control}, {SDLK_UP, Key::Up},
      {SDLK_LEFT, Key::Left},     {SDLK_PLUS, Key::Plus},    {SDLK_KP_MINUS, Key::Minus},
      {SDLK_EQUALS, Key::Equals}, {SDLK_F1, Key::F1},        {SDLK_F12, Key::F12},
  };
  for (const auto& [code, key] : keys) {
    EXPECT_EQ(KeyFromDeviceCode(code), key) << SDL_GetKeyName(code);
  }
  for (SDL_Keycode ignored : {SDLK_CAPSLOCK, SDLK_F13, SDLK_LALT, SDLK_SLASH}) {
    EXPECT_FALSE(KeyFromDeviceCode(ignored)) << SDL_GetKeyName(ignored);
  }
  // SDL counts buttons from 1 and the game from 0, so left goes from 1 to 0 and right from 3 to 2.
  EXPECT_EQ(PointerButtonFromDevice(SDL_BUTTON_LEFT), 0);
  EXPECT_EQ(PointerButtonFromDevice(SDL_BUTTON_RIGHT), 2);
  EXPECT_FALSE(PointerButtonFromDevice(0));
  EXPECT_FALSE(PointerButtonFromDevice(6));
}

// Events pushed into a hidden window's queue go through Poll as a person's would.
class InputDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window_ = GlWindow::Open({.title = "input", .width = 200, .height = 400, .hidden = true},
                             error);
    // Skipping here also keeps the test body from running, so tests can use window_ and devices_
    // without null checks.
    if (!window_) GTEST_SKIP() << error;
    // Pumping brings waiting system events into the queue for the flush to drop; otherwise they
    // could turn up among the pushed ones.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the window system's own first events
    devices_ = std::make_unique<InputDevices>(*window_);
  }

  // SDL copies the event, so a local one will do. It returns 1 when queued, 0 when filtered out
  // and a negative number on error.
  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  void Key(SDL_Keycode code, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = code;
    event.key.keysym.mod = mod;
    Push(event);
  }
  // Motion and button events keep their position in different members of the SDL_Event union, so
  // the type decides which to fill.
  void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
      event.motion.which = which, event.motion.x = x, event.motion.y = y;
    } else {
      event.button.which = which, event.button.button = SDL_BUTTON_LEFT;
      event.button.x = x, event.button.y = y;
    }
    Push(event);
  }
  // x and y are fractions from the top left, not pixels; the id alone tells fingers apart, as they
  // share one touch device.
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 1, event.tfinger.fingerId = id;
    event.tfinger.x = x, event.tfinger.y = y;
    Push(event);
  }
  // Hands the queued events over first, then begins the frame in which tests look for them.
  // Passing the drawable size makes screen units equal drawable pixels.
  void Frame() {
    devices_->Poll(input_, window_->DrawableSize());
    input_.BeginFrame(1 / 60.f);
  }

  std::unique_ptr<GlWindow> window_;
  // Built from the window, so it is declared after it and destroyed before it.
  std::unique_ptr<InputDevices> devices_;
  host::Input input_;
};

TEST_F(InputDevicesTest, TheMouseIsOneFingerInScreenPixels) {
  const host::Vec2 size = window_->DrawableSize();
  Mouse(SDL_MOUSEMOTION, 50, 100);
  Mouse(SDL_MOUSEBUTTONDOWN, 50, 100);
  Mouse(SDL_MOUSEMOTION, 10, 10, SDL_TOUCH_MOUSEID);  // a touch's copy: not a second finger
  Frame();
  EXPECT_TRUE(input_.PointerWentDown(0));
  // Scaled by the ratio of the two sizes, which may differ; at equal sizes, 400 high, y 100
  // becomes 300.
  EXPECT_FLOAT_EQ(input_.PointerPosition().x, 50 * size.x / window_->WindowSize().x);
  EXPECT_FLOAT_EQ(input_.PointerPosition().y, size.y - 100 * size.y / window_->WindowSize().y);
  ASSERT_FALSE(input_.FingerEvents().empty());
  EXPECT_EQ(input_.FingerEvents().back().finger, host::kPointerFinger);

  Mouse(SDL_MOUSEBUTTONUP, 60, 100);
  Frame();
  EXPECT_TRUE(input_.PointerWentUp(0));
}

TEST_F(InputDevicesTest, FingersKeepTheirIdsFromDownToUp) {
  const host::Vec2 size = window_->DrawableSize();
  // This id does not fit in 32 bits. The test asks only that the game's ids differ and last, not
  // that they match SDL's.
  Finger(SDL_FINGERDOWN, 900000000001, 0.5f, 0.25f);
  Finger(SDL_FINGERDOWN, 42, 0.1f, 0.9f);
  Frame();
  ASSERT_EQ(input_.Touches().size(), 2u);
  const host::Touch first = input_.Touches()[0];
  EXPECT_NE(first.id, input_.Touches()[1].id);
  EXPECT_FLOAT_EQ(first.position.x, size.x * 0.5f);
  EXPECT_FLOAT_EQ(first.position.y, size.y * 0.75f);

  // Move and release share a frame, yet the touch must still be found, ended and at its last
  // position.
  Finger(SDL_FINGERMOTION, 900000000001, 0.6f, 0.25f);
  Finger(SDL_FINGERUP, 900000000001, 0.6f, 0.25f);
  Frame();
  const host::Touch* moved = input_.FindTouch(first.id);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->phase, host::TouchPhase::Ended);
  EXPECT_FLOAT_EQ(moved->position.x, size.x * 0.6f);
}

TEST_F(InputDevicesTest, KeysHoldUntilReleasedOrFocusIsLost) {
  Key(SDLK_k, true);
  Key(SDLK_SPACE, true);
  Frame();
  EXPECT_TRUE(input_.KeyWentDown(host::Key::K));
  EXPECT_TRUE(input_.KeyHeld(host::Key::Space));
  EXPECT_FALSE(devices_->TakePauseRequest());

  Key(SDLK_k, false);
  Frame();
  EXPECT_TRUE(input_.KeyWentUp(host::Key::K));
  EXPECT_TRUE(input_.KeyHeld(host::Key::Space));

  // A key released while another window has the focus sends no key-up here, so losing focus must
  // let go of Space.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(focus);
  Frame();
  EXPECT_FALSE(input_.KeyHeld(host::Key::Space));
}

TEST_F(InputDevicesTest, EscapeAsksForThePauseAndClosingAsksToQuit) {
  // Press and release fall in one frame, and the press must still be seen.
  Key(SDLK_ESCAPE, true);
  Key(SDLK_ESCAPE, false);
  Frame();
  EXPECT_TRUE(input_.KeyWentDown(host::Key::Escape));
  EXPECT_TRUE(devices_->TakePauseRequest());
  EXPECT_FALSE(devices_->TakePauseRequest());  // once per press
  EXPECT_FALSE(devices_->QuitRequested());

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  Frame();
  EXPECT_TRUE(devices_->QuitRequested());
}

TEST_F(InputDevicesTest, AltReturnTogglesFullscreenWithoutReachingTheGame) {
  // The modifier travels in the Return event itself, so no separate Alt press is needed.
  Key(SDLK_RETURN, true, KMOD_LALT);
  Key(SDLK_RETURN, false, KMOD_LALT);
  Frame();
  EXPECT_FALSE(input_.KeyWentDown(host::Key::Return));
  // Without a window manager the switch may be refused; the key still never reaches the game.
  if (window_->Fullscreen()) {
    Key(SDLK_F11, true);
    Frame();
    EXPECT_FALSE(window_->Fullscreen());
    EXPECT_FALSE(input_.KeyWentDown(host::Key::F11));
  }
}

}  // namespace
}  // namespace platform
