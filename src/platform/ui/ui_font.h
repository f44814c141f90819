#pragma once

#include <string>
#include <vector>

struct ImFont;

namespace platform::ui {

// The interface's typeface, baked into the current draw context's font atlas at a few sizes so
// that both small labels and big titles stay crisp. Texts of any size pick the nearest bake.
class UiFont {
 public:
  // Adds the bakes to the current context's atlas. A missing font file is reported and the
  // atlas's built-in font stands in, so texts still show.
  UiFont();

  // The bake to draw `pixelSize` text with (scaled by the draw list to the exact size).
  ImFont* ForSize(float pixelSize) const;
  bool Loaded() const { return loaded_; }
  const std::string& Path() const { return path_; }

 private:
  std::vector<ImFont*> bakes_;  // ascending sizes
  bool loaded_ = false;
  std::string path_;
};

}  // namespace platform::ui
