#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/math.h"
#include "host/ui.h"

namespace host {

// An image in memory: width × height colours, row by row from the bottom row up. Textures the
// drawer has uploaded and dropped from memory are not readable; their pixels cannot be copied.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<Color> pixels;
  bool readable = true;

  Texture() = default;
  // A readable texture filled with `fill`. Negative sizes read as 0.
  Texture(int width, int height, Color fill = {});

  // The pixel count matches the size.
  bool Consistent() const;
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Outside the texture, or on an inconsistent one: reported, and the default colour.
  Color GetPixel(int x, int y) const;
  // Outside the texture, or on an inconsistent one: reported, and nothing changes.
  void SetPixel(int x, int y, Color color);
};

// A part of a texture to draw as a picture.
struct Sprite {
  static constexpr float kDefaultPixelsPerUnit = 100;

  std::string name;
  std::shared_ptr<Texture> texture;  // may be null: nothing to draw
  Rect rect;                         // in texture pixels, from the lower-left corner
  Vec2 pivot{0.5f, 0.5f};            // the sprite's origin, as a fraction of rect
  float pixelsPerUnit = kDefaultPixelsPerUnit;
};

}  // namespace host
