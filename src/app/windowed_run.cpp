#include "app/windowed_run.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <thread>

#include "app/debug_overlay.h"
#include "app/first_frames_measure.h"
#include "app/game_session.h"
#include "core/game.h"
#include "app/frame_stepper.h"
#include "host/graphics_quality.h"
#include "host/log.h"
#include "host/world.h"
#include "platform/frame_drawer.h"
#include "platform/gl_window.h"
#include "platform/input_devices.h"
#include "platform/screen_layout.h"
#include "platform/screenshot.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// A screenshot run draws only its last frames: the picture is of frame N, and drawing every
// frame before it under a software driver would take minutes. A few frames before it are drawn
// so that anything the drawers build on their first frame has settled.
constexpr std::uint64_t kFramesDrawnBeforeScreenshot = 3;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

bool IsPlaying(const host::World& world) {
  const shardkeep::Game* game = shardkeep::BrimBehaviour::GAME(world);
  return game && game->state() == shardkeep::Game::States::Playing;
}

// The first frames' measure picks the quality unless someone chose meanwhile.
void ChooseFromMeasure(host::GraphicsSettings& settings, const FirstFramesMeasure& measure,
                       host::GraphicsQuality quality) {
  if (settings.Chosen()) return;
  char line[128];
  std::snprintf(line, sizeof line, "graphics: %s quality, the first frames of play taking %.1f ms to draw",
                std::string(host::NameOf(quality)).c_str(), measure.MedianSeconds() * 1000);
  host::Log::Info(line);
  settings.Choose(quality);
}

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
  platform::FrameDrawer drawer(*window);
  platform::InputDevices devices(*window);

  const std::uint64_t lastFrame = options.frames.value_or(0);  // 0: no limit
  std::optional<DebugOverlay> debug;
  if (options.debug) debug.emplace(world);
  host::GraphicsSettings& graphics = world.Services().Owned<host::GraphicsSettings>();
  // A screenshot draws too few frames to judge by, and should not depend on the machine.
  std::optional<FirstFramesMeasure> measure;
  if (!screenshot && !graphics.Chosen()) measure.emplace();

  FrameStepper stepper(session,
                       // A screenshot run goes step by step as fast as it can, its picture the
                       // same on any machine.
                       screenshot ? FrameStepper::Pace::OneStepPerFrame
                                  : FrameStepper::Pace::RealTime,
                       lastFrame);
  Clock::time_point frameStart = Clock::now();
  bool saved = false;
  while (!stop && !devices.QuitRequested() && !session.Done() && !stepper.ReachedLastFrame()) {
    const Clock::time_point now = Clock::now();
    const double sinceLastFrame = Seconds(now - frameStart);
    frameStart = now;

    // Input right before the steps and drawing right after them, so what a press changes is
    // on screen at the end of this frame. The screen takes the window's shape every frame, so
    // resizing and fullscreen just work.
    const host::Vec2 drawable = window->DrawableSize();
    const host::Vec2 screen = platform::ScreenSizeFor(drawable);
    world.SetScreenSize(screen);
    devices.Poll(world.GetInput(), screen);
    const Clock::time_point gameStart = Clock::now();
    const int steps = stepper.Advance(sinceLastFrame, devices.TakePauseRequest());
    const std::uint64_t frame = stepper.Frame();
    const Clock::time_point gameEnd = Clock::now();

    if (!screenshot || frame + kFramesDrawnBeforeScreenshot > lastFrame) {
      const host::GraphicsProfile profile = host::ProfileOf(graphics.Current());
      if (debug)
        drawer.Draw(world, drawable, profile, debug->Texts(screen));
      else
        drawer.Draw(world, drawable, profile);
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
    const Clock::time_point drawEnd = Clock::now();
    // Judged on a map, the costliest thing the window draws: the home screen is nearly empty.
    if (measure && IsPlaying(world))
      if (auto quality = measure->Add(Seconds(drawEnd - gameEnd)))
        ChooseFromMeasure(graphics, *measure, *quality);

    // Vsync may already have waited; a faster screen or none at all is held to the game's pace.
    // Only now, with the frame on screen: a wait before the steps would age the input.
    if (!screenshot)
      std::this_thread::sleep_until(
          frameStart + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(stepper.Clock().SecondsToNextStep())));
    if (debug)
      debug->Measure({.frame = Seconds(Clock::now() - frameStart),
                      .game = Seconds(gameEnd - gameStart),
                      .drawing = Seconds(drawEnd - gameEnd),
                      .steps = steps});
  }

  if (options.autoplay && !screenshot) std::cout << session.SummaryLine() << "\n";
  session.Quit();
  if (screenshot && !saved) {
    std::cerr << "shardkeep: the run ended at frame " << stepper.Frame() << ", before frame "
              << lastFrame << "; no screenshot saved\n";
    return 1;
  }
  return screenshot ? 0 : session.ExitCode();
}

}  // namespace app
