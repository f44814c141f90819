#pragma once

#include <memory>

#include "host/math.h"

namespace platform {

// The game's screens are laid out in pixels of a 1248 x 2688 phone. A window of another size
// gets a screen of its own shape at about that scale: this many screen pixels, drawn off-screen
// and then scaled onto the window, so the interface keeps its proportions at any window size.
host::Vec2 ScreenSizeFor(host::Vec2 drawableSize);

// An off-screen colour and depth target the drawers render into, shown by scaling it onto the
// window's back buffer. Needs the window's GL context current.
class ReferenceCanvas {
 public:
  ReferenceCanvas();
  ~ReferenceCanvas();
  ReferenceCanvas(const ReferenceCanvas&) = delete;
  ReferenceCanvas& operator=(const ReferenceCanvas&) = delete;

  // Binds the target, sized `screenSize` (rebuilt when that changes), for drawing.
  void Begin(host::Vec2 screenSize);
  // Scales what was drawn onto the window's back buffer, which stays bound.
  void Present(host::Vec2 drawableSize);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
