/*
 * Opens an SDL window with its GL context and ties SDL's own lifetime to the number of open
 * windows. Open goes through SDL, window and context in turn, undoing the earlier steps if a later
 * one fails, and counts the window only when all have succeeded. The destructor undoes them in
 * reverse and stops SDL when the count reaches zero.
 */
#include "platform/gl_window.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace platform {
namespace {

constexpr int kGlMajor = 3;
constexpr int kGlMinor = 3;

// SDL is started once per process and stopped with its last window.
int openWindows = 0;

}  // namespace

std::unique_ptr<GlWindow> GlWindow::Open(const WindowSettings& settings, std::string& error) {
  if (openWindows == 0 && SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display to open a window on (") + SDL_GetError() + ")";
    return nullptr;
  }
  // SDL reads these attributes when it creates the window and context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kGlMajor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kGlMinor);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  SDL_Window* window =
      SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       settings.width, settings.height, flags);
  if (!window) {
    error = std::string("cannot open a window (") + SDL_GetError() + ")";
    // With other windows open SDL must keep running; only a failed first window shuts it down
    // again.
    if (openWindows == 0) SDL_Quit();
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  // The version check needs a current context, which SDL_GL_CreateContext has just provided. Epoxy
  // reports 3.3 as 33, matching 3 * 10 + 3.
  if (!context || epoxy_gl_version() < kGlMajor * 10 + kGlMinor) {
    error = std::string("no OpenGL 3.3 core context (") +
            (context ? "the driver offers less" : SDL_GetError()) + ")";
    if (context) SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    if (openWindows == 0) SDL_Quit();
    return nullptr;
  }
  SDL_GL_MakeCurrent(window, context);
  // A visible window asks to wait for the display's refresh on each swap; a hidden one does not.
  SDL_GL_SetSwapInterval(settings.hidden ? 0 : 1);
  ++openWindows;
  return std::unique_ptr<GlWindow>(new GlWindow(window, context));
}

GlWindow::~GlWindow() {
  // The context goes before the window it was created for, and SDL last of all.
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  if (--openWindows == 0) SDL_Quit();
}

host::Vec2 GlWindow::DrawableSize() const {
  int width = 0, height = 0;
  // On a high-DPI display this can be larger than WindowSize(), so the two must not be mixed.
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width, &height);
  return {static_cast<float>(width), static_cast<float>(height)};
}

host::Vec2 GlWindow::WindowSize() const {
  int width = 0, height = 0;
  SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &width, &height);
  return {static_cast<float>(width), static_cast<float>(height)};
}

void GlWindow::SetFullscreen(bool on) {
  // The flag changes only when SDL reports success, so after a refused switch Fullscreen() still
  // gives the previous mode.
  if (SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_),
                              on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen_ = on;
}

void GlWindow::Swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

void GlWindow::Finish() { glFinish(); }

}  // namespace platform
