#pragma once

#include <optional>
#include <string>

#include "platform/png_image.h"

namespace icon {

struct Square {
  int left = 0;
  int top = 0;
  int side = 0;
};

// "LEFT,TOP,SIDE" in pixels from the top-left corner; nullopt with `error` set when malformed.
std::optional<Square> ParseSquare(const std::string& text, std::string& error);

// The square cut out of `picture` and shrunk to `size` pixels a side, each pixel the average of
// the area it covers, so thin edges stay smooth rather than flicker in or out. Nullopt with
// `error` set when the square leaves the picture or `size` would enlarge it.
std::optional<platform::Picture> CropAndShrink(const platform::Picture& picture,
                                               const Square& square, int size,
                                               std::string& error);

}  // namespace icon
