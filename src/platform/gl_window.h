#pragma once

#include <memory>
#include <string>

#include "host/math.h"

namespace platform {

struct WindowSettings {
  std::string title = "Shardkeep";
  int width = 540;  // a portrait phone's shape; landscape works too
  int height = 1170;
  bool hidden = false;  // for off-screen drawing in tests
};

// A window with an OpenGL 3.3 core context, current on this thread while the window lives.
// The SDL and GL types stay in the .cpp files of this folder; they reach the handles through
// NativeWindow() and NativeContext().
class GlWindow {
 public:
  // Null with `error` set (one line, for the player) when there is no display or no GL 3.3.
  static std::unique_ptr<GlWindow> Open(const WindowSettings& settings, std::string& error);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  host::Vec2 DrawableSize() const;  // pixels, high-DPI aware
  host::Vec2 WindowSize() const;    // the window system's units, which events use
  void SetFullscreen(bool on);
  bool Fullscreen() const { return fullscreen_; }
  void Swap();
  // Blocks until GL has carried out everything asked of it so far, for timing frames.
  void Finish();

  void* NativeWindow() const { return window_; }   // SDL_Window*
  void* NativeContext() const { return context_; }  // SDL_GLContext

 private:
  GlWindow(void* window, void* context) : window_(window), context_(context) {}

  void* window_;
  void* context_;
  bool fullscreen_ = false;
};

}  // namespace platform
