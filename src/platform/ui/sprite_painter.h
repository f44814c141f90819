#pragma once

#include <imgui.h>

#include <string_view>

#include "host/math.h"
#include "host/ui.h"
#include "platform/ui/paint_space.h"

namespace platform::ui {

// Paints an image in paint space: a plain rectangle for no sprite or an unknown one, and the
// game's named sprites (circle, ring, coin, glow, arrow_down, tower and enemy icons) as shapes.
// `fill` below 1 shows that share of it: from the left, from the bottom, or as a pie clockwise
// from 12 o'clock.
void PaintImage(ImDrawList& list, const PaintRect& rect, std::string_view sprite,
                host::Color color, float fill, host::FillKind fillKind);

}  // namespace platform::ui
