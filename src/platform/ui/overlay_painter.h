#pragma once

#include <imgui.h>

#include "platform/overlay_text.h"

namespace platform::ui {

class UiFont;

// Paints `overlay` in paint space; the caller maps the vertices to the screen.
void PaintOverlay(ImDrawList& list, const UiFont& font, const OverlayText& overlay);

}  // namespace platform::ui
