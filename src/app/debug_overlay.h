#pragma once

#include <vector>

#include "host/math.h"
#include "host/object.h"
#include "platform/overlay_text.h"

namespace host {
class World;
}

namespace shardkeep {
class GuiConsole;
}

namespace app {

// Where one drawn frame's time went, in seconds.
struct FrameTimes {
  double frame = 0;    // from this frame's start to the next one's
  double game = 0;     // the game steps
  double drawing = 0;  // drawing and presenting, with any wait for the screen
  int steps = 0;
};

// With --debug: the on-screen log where the console says, and at the bottom left the frames a
// second, how a frame splits between the game and drawing, and the game speed.
class DebugOverlay {
 public:
  explicit DebugOverlay(host::World& world);

  void Measure(const FrameTimes& times);
  std::vector<platform::OverlayText> Texts(host::Vec2 screen) const;

 private:
  host::World& world_;
  host::Ref<shardkeep::GuiConsole> console_;
  // Smoothed over the last dozen frames or so, in milliseconds.
  double frameMs_ = 1000.0 / 60;
  double gameMs_ = 0;
  double drawingMs_ = 0;
  double steps_ = 1;
};

}  // namespace app
