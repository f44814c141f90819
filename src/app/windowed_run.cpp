#include "app/windowed_run.h"

#include <chrono>
#include <cstdint>
#include <iostream>
#include <thread>

#include "app/game_session.h"
#include "host/world.h"
#include "platform/gl_window.h"
#include "platform/input_devices.h"
#include "platform/reference_canvas.h"
#include "platform/scene_renderer.h"
#include "platform/screenshot.h"
#include "platform/ui_renderer.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// A screenshot run draws only its last frames: the picture is of frame N, and drawing every
// frame before it under a software driver would take minutes. A few frames before it are drawn
// so that anything the drawers build on their first frame has settled.
constexpr std::uint64_t kFramesDrawnBeforeScreenshot = 3;
// Further behind real time than this (a stall, a debugger) and the loop stops catching up.
constexpr auto kMaxLag = std::chrono::milliseconds(250);

}  // namespace

std::optional<int> RunWindowed(const Options& options, const std::filesystem::path& dataDir,
                               const volatile std::sig_atomic_t& stop, std::string& windowError) {
  const bool screenshot = options.screenshot.has_value();
  platform::WindowSettings settings;
  settings.hidden = screenshot;
  std::unique_ptr<platform::GlWindow> window = platform::GlWindow::Open(settings, windowError);
  if (!window) return std::nullopt;

  GameSession session(options, dataDir);
  host::World& world = session.World();
  platform::SceneRenderer sceneRenderer;
  platform::UiRenderer uiRenderer(*window);
  platform::InputDevices devices(*window);
  platform::ReferenceCanvas canvas;

  const auto frameTime = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(GameSession::kFrameSeconds));
  const std::uint64_t lastFrame = options.frames.value_or(0);  // 0: no limit
  Clock::time_point due = Clock::now();
  std::uint64_t frame = 0;
  bool saved = false;
  while (!stop && !devices.QuitRequested() && !session.Done() && (!lastFrame || frame < lastFrame)) {
    // The screen takes the window's shape every frame, so resizing and fullscreen just work.
    const host::Vec2 drawable = window->DrawableSize();
    const host::Vec2 screen = platform::ScreenSizeFor(drawable);
    world.SetScreenSize(screen);
    devices.Poll(world.GetInput(), screen);
    const bool pause = devices.TakePauseRequest();
    session.Frame();
    ++frame;
    // The tap goes in after the frame so that it is down for one frame and up in the next.
    if (pause) session.PressPause();

    if (!screenshot || frame + kFramesDrawnBeforeScreenshot > lastFrame) {
      canvas.Begin(screen);
      sceneRenderer.Draw(world, screen);
      uiRenderer.Draw(world, screen);
      canvas.Present(drawable);
    }
    if (screenshot && frame == lastFrame) {
      std::string error;
      if (!platform::SaveScreenshot(*options.screenshot, drawable, error)) {
        std::cerr << "shardkeep: " << error << "\n";
        session.Quit();
        return 1;
      }
      saved = true;
    }
    window->Swap();

    if (!screenshot) {
      // Vsync may already have waited; a faster screen or none at all is held to 60 frames.
      due += frameTime;
      const Clock::time_point now = Clock::now();
      if (now < due)
        std::this_thread::sleep_until(due);
      else if (now - due > kMaxLag)
        due = now;
    }
  }

  if (options.autoplay && !screenshot) std::cout << session.SummaryLine() << "\n";
  session.Quit();
  if (screenshot && !saved) {
    std::cerr << "shardkeep: the run ended at frame " << frame << ", before frame " << lastFrame
              << "; no screenshot saved\n";
    return 1;
  }
  return screenshot ? 0 : session.ExitCode();
}

}  // namespace app
