#pragma once

#include <imgui.h>

#include <string_view>

#include "host/math.h"
#include "host/ui.h"
#include "platform/ui/paint_space.h"

namespace platform::ui {

class UiFont;

// Paints `text` at `pixelSize` in paint space, each line placed in `rect` by `align`.
void PaintText(ImDrawList& list, const UiFont& font, const PaintRect& rect,
               std::string_view text, float pixelSize, host::Color color, host::TextAlign align);

}  // namespace platform::ui
