/*
 * Splits text at line feeds and adds each line to the draw list separately. The block is placed
 * vertically as a whole, then each line is measured and placed across by itself. There is no
 * wrapping or clipping, so long text runs out of the rectangle.
 */
#include "platform/ui/text_painter.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include "platform/ui/ui_font.h"

namespace platform::ui {

namespace {

// 0 left/upper, 0.5 centre, 1 right/lower (paint space runs downwards).
float Horizontal(host::TextAlign align) {
  switch (align) {
    case host::TextAlign::UpperLeft:
    case host::TextAlign::Left:
    case host::TextAlign::LowerLeft:
      return 0;
    case host::TextAlign::UpperRight:
    case host::TextAlign::Right:
    case host::TextAlign::LowerRight:
      return 1;
    // Upper and Lower end up here too, being centred across.
    default:
      return 0.5f;
  }
}

float Vertical(host::TextAlign align) {
  switch (align) {
    case host::TextAlign::UpperLeft:
    case host::TextAlign::Upper:
    case host::TextAlign::UpperRight:
      return 0;
    case host::TextAlign::LowerLeft:
    case host::TextAlign::Lower:
    case host::TextAlign::LowerRight:
      return 1;
    default:
      return 0.5f;
  }
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    // A closing line feed yields one more, empty line, so "a\n" counts as two. The views point
    // into the caller's text, which must stay alive while they are used.
    lines.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

}  // namespace

void PaintText(ImDrawList& list, const UiFont& font, const PaintRect& rect,
               std::string_view text, float pixelSize, host::Color color, host::TextAlign align) {
  if (text.empty() || pixelSize <= 0 || color.a <= 0) return;
  ImFont* face = font.ForSize(pixelSize);
  const ImU32 col = ImGui::ColorConvertFloat4ToU32(
      ImVec4(std::clamp(color.r, 0.0f, 1.0f), std::clamp(color.g, 0.0f, 1.0f),
             std::clamp(color.b, 0.0f, 1.0f), std::clamp(color.a, 0.0f, 1.0f)));
  const std::vector<std::string_view> lines = Lines(text);
  const float height = pixelSize * static_cast<float>(lines.size());
  // Two lines of 20 centred in a height of 100 start 30 below the top. Text taller than the
  // rectangle makes the difference negative, and centred text then spills out equally above and
  // below.
  float y = rect.min.y + (rect.Height() - height) * Vertical(align);
  const float across = Horizontal(align);
  for (std::string_view line : lines) {
    const char* begin = line.data();
    const char* end = begin + line.size();
    // FLT_MAX and 0 switch off the width limit and wrapping, giving the line's full width.
    const float width = face->CalcTextSizeA(pixelSize, FLT_MAX, 0, begin, end).x;
    const float x = rect.min.x + (rect.Width() - width) * across;
    list.AddText(face, pixelSize, {x, y}, col, begin, end);
    y += pixelSize;
  }
}

}  // namespace platform::ui
