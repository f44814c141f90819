#include "app/windowed_run.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <thread>
#include <vector>

#include "app/game_session.h"
#include "host/world.h"
#include "host/graphics_quality.h"
#include "platform/frame_drawer.h"
#include "platform/gl_window.h"
#include "platform/input_devices.h"
#include "platform/reference_canvas.h"
#include "platform/screenshot.h"
#include "util/gui_console.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// A screenshot run draws only its last frames: the picture is of frame N, and drawing every
// frame before it under a software driver would take minutes. A few frames before it are drawn
// so that anything the drawers build on their first frame has settled.
constexpr std::uint64_t kFramesDrawnBeforeScreenshot = 3;
// Further behind real time than this (a stall, a debugger) and the loop stops catching up.
constexpr auto kMaxLag = std::chrono::milliseconds(250);

// With --debug: the on-screen log where the console says, and at the bottom left how long
// frames take (all of it, and the part spent on the game and drawing) and the game speed.
class DebugOverlay {
 public:
  explicit DebugOverlay(host::World& world) : world_(world) {
    if (auto* console = world.FindFirst<shardkeep::GuiConsole>(true))
      console_ = host::Ref<shardkeep::GuiConsole>(*console);
  }

  void Measure(Clock::duration frame, Clock::duration work) {
    constexpr double kKeep = 0.9;  // smooths the readout over the last dozen frames or so
    frameMs_ = kKeep * frameMs_ + (1 - kKeep) * Milliseconds(frame);
    workMs_ = kKeep * workMs_ + (1 - kKeep) * Milliseconds(work);
  }

  std::vector<platform::OverlayText> Texts(host::Vec2 screen) const {
    std::vector<platform::OverlayText> texts;
    if (console_) {
      texts.push_back({console_->currentText(), shardkeep::GuiConsole::LabelRect(screen),
                       shardkeep::GuiConsole::kFontSize});
    }
    char readout[96];
    std::snprintf(readout, sizeof readout, "%.1f ms a frame, %.1f ms of work, speed %.2f",
                  frameMs_, workMs_, world_.GetTime().Scale());
    texts.push_back({readout, host::Rect{{5, 5}, {screen.x - 5, 5 + kReadoutHeight}},
                     kReadoutSize, {1, 1, 0.6f, 1}});
    return texts;
  }

 private:
  static constexpr float kReadoutSize = 36;
  static constexpr float kReadoutHeight = 56;

  static double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
  }

  host::World& world_;
  host::Ref<shardkeep::GuiConsole> console_;
  double frameMs_ = 1000.0 / 60;
  double workMs_ = 0;
};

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

  const auto frameTime = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(GameSession::kFrameSeconds));
  const std::uint64_t lastFrame = options.frames.value_or(0);  // 0: no limit
  std::optional<DebugOverlay> debug;
  if (options.debug) debug.emplace(world);

  Clock::time_point due = Clock::now();
  Clock::time_point frameStart = due;
  std::uint64_t frame = 0;
  bool saved = false;
  while (!stop && !devices.QuitRequested() && !session.Done() && (!lastFrame || frame < lastFrame)) {
    const Clock::time_point workStart = Clock::now();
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
      const host::GraphicsProfile profile =
          host::ProfileOf(world.Services().Owned<host::GraphicsSettings>().Current());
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
    const Clock::time_point workEnd = Clock::now();

    if (!screenshot) {
      // Vsync may already have waited; a faster screen or none at all is held to 60 frames.
      due += frameTime;
      const Clock::time_point now = Clock::now();
      if (now < due)
        std::this_thread::sleep_until(due);
      else if (now - due > kMaxLag)
        due = now;
    }
    if (debug) {
      const Clock::time_point end = Clock::now();
      debug->Measure(end - frameStart, workEnd - workStart);
      frameStart = end;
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
