#include "platform/ui/ui_font.h"

#include <imgui.h>

#include <filesystem>

#include "host/log.h"

namespace platform::ui {

namespace {

// Labels sit around 40-70 pixels, titles up to 150: two bakes keep both sharp without a huge
// atlas.
constexpr float kBakeSizes[] = {44.0f, 112.0f};

const char* const kFontFiles[] = {SHARDKEEP_FONT_DIR "/DejaVuSans-Bold.ttf",
                                  SHARDKEEP_FONT_DIR "/DejaVuSans.ttf"};

}  // namespace

UiFont::UiFont() {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  for (const char* file : kFontFiles) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) continue;
    path_ = file;
    break;
  }
  if (path_.empty()) {
    host::Log::Error(std::string("interface font not found: ") + kFontFiles[0] +
                     "; texts use the built-in bitmap font");
    bakes_.push_back(atlas.AddFontDefault());
    return;
  }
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
