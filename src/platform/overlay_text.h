#pragma once

#include <string>

#include "host/math.h"
#include "host/ui.h"

namespace platform {

// Text laid over the whole interface, such as the debug log: upper-left aligned on a dark
// backdrop, long lines wrapped at the rectangle's width, and, when it runs longer than the
// rectangle, only its last lines shown. `rect` is in the world's screen pixels (origin bottom
// left), like the widgets.
struct OverlayText {
  std::string text;
  host::Rect rect;
  float pixelSize = 40;
  host::Color color{1, 1, 1, 1};
};

}  // namespace platform
