/*
 * Keeps running averages of the frame timings and turns them into positioned text for the screen.
 * Measure folds in one frame's figures, and Texts only reads the averages, so asking for the texts
 * changes nothing. The console is looked up once, at construction; without one, only the readout
 * is returned.
 */
#include "app/debug_overlay.h"

#include <cstdio>

#include "host/graphics_quality.h"
#include "host/world.h"
#include "util/gui_console.h"

namespace app {
namespace {

constexpr float kReadoutSize = 36;
constexpr float kReadoutHeight = 2 * 56;  // two lines
constexpr double kKeep = 0.9;

// A sample moves the average a tenth of the way towards it: at 16 ms, one 26 ms frame gives 0.9 *
// 16 + 0.1 * 26 = 17 ms.
void Smooth(double& average, double sample) { average = kKeep * average + (1 - kKeep) * sample; }

}  // namespace

DebugOverlay::DebugOverlay(host::World& world) : world_(world) {
  if (auto* console = world.FindFirst<shardkeep::GuiConsole>(true))
    console_ = host::Ref<shardkeep::GuiConsole>(*console);
}

void DebugOverlay::Measure(const FrameTimes& times) {
  Smooth(frameMs_, times.frame * 1000);
  Smooth(gameMs_, times.game * 1000);
  Smooth(drawingMs_, times.drawing * 1000);
  Smooth(steps_, times.steps);
}

std::vector<platform::OverlayText> DebugOverlay::Texts(host::Vec2 screen) const {
  std::vector<platform::OverlayText> texts;
  if (console_) {
    texts.push_back({console_->currentText(), shardkeep::GuiConsole::LabelRect(screen),
                     shardkeep::GuiConsole::kFontSize});
  }
  const host::GraphicsQuality quality =
      world_.Services().Owned<host::GraphicsSettings>().Current();
  char readout[160];
  // The rate comes from the smoothed frame time, so 20 ms reads as 50 fps.
  std::snprintf(readout, sizeof readout,
                "%.0f fps, %.1f steps a frame, graphics %s, speed %.2f\n"
                "a frame: %.1f ms, game %.1f ms, drawing %.1f ms",
                frameMs_ > 0 ? 1000 / frameMs_ : 0.0, steps_,
                std::string(host::NameOf(quality)).c_str(), world_.GetTime().Scale(), frameMs_,
                gameMs_, drawingMs_);
  texts.push_back({readout, host::Rect{{5, 5}, {screen.x - 5, 5 + kReadoutHeight}},
                   kReadoutSize, {1, 1, 0.6f, 1}});
  return texts;
}

}  // namespace app
