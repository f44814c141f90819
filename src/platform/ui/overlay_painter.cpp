#include "platform/ui/overlay_painter.h"

#include <algorithm>
#include <cfloat>
#include <string_view>
#include <vector>

#include "platform/ui/paint_space.h"
#include "platform/ui/ui_font.h"

namespace platform::ui {

namespace {

constexpr float kPadding = 8;  // pixels of backdrop around the text
constexpr ImU32 kBackdrop = IM_COL32(0, 0, 0, 150);

ImU32 ToU32(host::Color color) {
  return ImGui::ColorConvertFloat4ToU32(
      ImVec4(std::clamp(color.r, 0.0f, 1.0f), std::clamp(color.g, 0.0f, 1.0f),
             std::clamp(color.b, 0.0f, 1.0f), std::clamp(color.a, 0.0f, 1.0f)));
}

// The text's lines as shown `width` wide: each line of the text, broken at word ends (or
// anywhere, for a word wider than the width). A last line feed starts no empty line.
std::vector<std::string_view> WrappedLines(const ImFont& face, float pixelSize, float width,
                                           std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::vector<std::string_view> lines;
  const float scale = pixelSize / face.FontSize;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t stop = feed == std::string_view::npos ? text.size() : feed;
    const char* begin = text.data() + start;
    const char* end = text.data() + stop;
    do {
      const char* cut = face.CalcWordWrapPositionA(scale, begin, end, width);
      if (cut <= begin) {  // always move on, by one whole character at least
        cut = begin + 1;
        while (cut < end && (static_cast<unsigned char>(*cut) & 0xC0) == 0x80) ++cut;
      }
      if (cut > end) cut = end;
      lines.emplace_back(begin, static_cast<std::size_t>(cut - begin));
      begin = cut;
      while (begin < end && *begin == ' ') ++begin;
    } while (begin < end);
    start = stop + 1;
  }
  return lines;
}

}  // namespace

void PaintOverlay(ImDrawList& list, const UiFont& font, const OverlayText& overlay) {
  if (overlay.text.empty() || overlay.pixelSize <= 0) return;
  const PaintRect rect = ToPaint(overlay.rect);
  const float room = rect.Width() - 2 * kPadding;
  if (room <= 0) return;
  ImFont* face = font.ForSize(overlay.pixelSize);
  std::vector<std::string_view> lines =
      WrappedLines(*face, overlay.pixelSize, room, overlay.text);
  // The newest lines are the last ones: keep those that fit.
  const auto fit = static_cast<std::size_t>(
      std::max(0.0f, (rect.Height() - 2 * kPadding) / overlay.pixelSize));
  if (lines.size() > fit) lines.erase(lines.begin(), lines.end() - static_cast<long>(fit));
  if (lines.empty()) return;

  float widest = 0;
  for (std::string_view line : lines)
    widest = std::max(widest, face->CalcTextSizeA(overlay.pixelSize, FLT_MAX, 0, line.data(),
                                                  line.data() + line.size())
                                  .x);
  const float height = overlay.pixelSize * static_cast<float>(lines.size());
  list.AddRectFilled(rect.min,
                     {rect.min.x + std::min(widest, room) + 2 * kPadding,
                      rect.min.y + height + 2 * kPadding},
                     kBackdrop);
  const ImU32 colour = ToU32(overlay.color);
  float y = rect.min.y + kPadding;
  for (std::string_view line : lines) {
    list.AddText(face, overlay.pixelSize, {rect.min.x + kPadding, y}, colour, line.data(),
                 line.data() + line.size());
    y += overlay.pixelSize;
  }
}

}  // namespace platform::ui
