#pragma once

#include "host/math.h"

namespace platform {

// The game's screens are laid out in units of a 1248 x 2688 phone. A window of another size
// gets a screen of its own shape at about that scale, at least that large both ways: the
// interface keeps its proportions, and is mapped from these units onto the window's pixels.
host::Vec2 ScreenSizeFor(host::Vec2 drawableSize);

}  // namespace platform
