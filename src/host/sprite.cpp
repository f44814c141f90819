/*
 * Bounds-checked pixel access for textures in memory: reads and writes go through one shared
 * check, which logs why it refuses, before the position in the pixel list is worked out.
 */
#include "host/sprite.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "host/log.h"

namespace host {

Texture::Texture(int width, int height, Color fill)
    : width(std::max(width, 0)), height(std::max(height, 0)) {
  // The this-> picks the clamped members; the parameters of the same name may still be negative
  // and would turn into huge counts as size_t.
  pixels.assign(static_cast<std::size_t>(this->width) * static_cast<std::size_t>(this->height),
                fill);
}

bool Texture::Consistent() const {
  return width >= 0 && height >= 0 &&
         pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

namespace {

bool CheckPixel(const Texture& texture, int x, int y) {
  // Size and pixels are public and can drift apart, so this test comes first: Contains looks at
  // width and height alone.
  if (!texture.Consistent()) {
    Log::Error("texture '" + texture.name + "' holds " + std::to_string(texture.pixels.size()) +
               " pixels for a size of " + std::to_string(texture.width) + "x" +
               std::to_string(texture.height));
    return false;
  }
  if (!texture.Contains(x, y)) {
    Log::Error("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
               ") is outside texture '" + texture.name + "' of " +
               std::to_string(texture.width) + "x" + std::to_string(texture.height));
    return false;
  }
  return true;
}

std::size_t IndexOf(const Texture& texture, int x, int y) {
  // In a texture 4 wide, pixel (1, 2) sits at 2 * 4 + 1 = 9.
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(texture.width) +
         static_cast<std::size_t>(x);
}

}  // namespace

Color Texture::GetPixel(int x, int y) const {
  if (!CheckPixel(*this, x, y)) return {};
  return pixels[IndexOf(*this, x, y)];
}

void Texture::SetPixel(int x, int y, Color color) {
  if (!CheckPixel(*this, x, y)) return;
  pixels[IndexOf(*this, x, y)] = color;
}

}  // namespace host
