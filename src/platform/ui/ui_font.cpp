#include "platform/ui/ui_font.h"

#include <imgui.h>

#include "host/log.h"
#include "platform/ui/font_file.h"

namespace platform::ui {

namespace {

// Labels sit around 40-70 pixels, titles up to 150: two bakes keep both sharp without a huge
// atlas.
constexpr float kBakeSizes[] = {44.0f, 112.0f};

}  // namespace

UiFont::UiFont() {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const FontChoice found = FindInterfaceFont();
  if (!found.Ok()) {
    host::Log::Error(found.error + "; texts use the built-in bitmap font");
    bakes_.push_back(atlas.AddFontDefault());
    return;
  }
  path_ = found.file;
  for (float size : kBakeSizes) {
    ImFontConfig config;
    config.OversampleH = size < 64 ? 2 : 1;  // big glyphs need no sub-pixel help
    config.OversampleV = 1;
    ImFont* font = atlas.AddFontFromFileTTF(path_.c_str(), size, &config,
                                            atlas.GetGlyphRangesDefault());
    if (font) bakes_.push_back(font);
  }
  if (bakes_.empty()) {
    host::Log::Error("interface font '" + path_ + "' could not be read; texts use the built-in "
                     "bitmap font");
    bakes_.push_back(atlas.AddFontDefault());
    return;
  }
  loaded_ = true;
}

ImFont* UiFont::ForSize(float pixelSize) const {
  // Scaling a bake down looks better than scaling one up.
  for (ImFont* font : bakes_)
    if (font->FontSize >= pixelSize * 0.9f) return font;
  return bakes_.back();
}

}  // namespace platform::ui
