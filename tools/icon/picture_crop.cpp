/*
 * Cuts a square out of a picture and shrinks it to an icon by averaging areas. ParseSquare turns
 * the text form into a Square without knowing the picture, so it can only check the numbers
 * themselves; CropAndShrink then checks that square against the picture and the wanted size before
 * it reads a pixel. It tests the right and bottom edges alone, so its caller must keep left and
 * top from being negative, as ParseSquare does. Both hand back nullopt and fill `error` on
 * failure.
 */
#include "picture_crop.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace icon {
namespace {

// from_chars stops at the first character that is not part of the number, so comparing `end` with
// the end of the text is what rejects "12px" or a trailing space. A number too large for int fails
// through `status`.
bool Whole(std::string_view text, int& value) {
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && status == std::errc() && end == text.data() + text.size();
}

// How much of source pixel `i` lies in [from, to).
double Overlap(int i, double from, double to) {
  // Pixel `i` spans [i, i + 1): pixel 2 against [2.5, 5) gives 0.5, pixel 3 gives 1. The max turns
  // a negative length, meaning no overlap, into 0.
  return std::max(0.0, std::min<double>(i + 1, to) - std::max<double>(i, from));
}

}  // namespace

std::optional<Square> ParseSquare(const std::string& text, std::string& error) {
  const std::size_t first = text.find(',');
  // Without a first comma `second` is npos as well, so one test below covers both, and it comes
  // first so that the substr calls see real positions. A third comma lands in the last part, where
  // Whole rejects it.
  const std::size_t second = first == std::string::npos ? first : text.find(',', first + 1);
  Square square;
  const std::string_view all(text);
  if (second == std::string::npos || !Whole(all.substr(0, first), square.left) ||
      !Whole(all.substr(first + 1, second - first - 1), square.top) ||
      !Whole(all.substr(second + 1), square.side) || square.left < 0 || square.top < 0 ||
      square.side <= 0) {
    error = "'" + text + "' is not a square such as 190,360,160 (left, top, side in pixels)";
    return std::nullopt;
  }
  return square;
}

std::optional<platform::Picture> CropAndShrink(const platform::Picture& picture,
                                               const Square& square, int size,
                                               std::string& error) {
  if (square.left + square.side > picture.width || square.top + square.side > picture.height) {
    error = "the square " + std::to_string(square.side) + " pixels a side at " +
            std::to_string(square.left) + "," + std::to_string(square.top) +
            " leaves the picture of " + std::to_string(picture.width) + "x" +
            std::to_string(picture.height);
    return std::nullopt;
  }
  if (size <= 0 || size > square.side) {
    error = "an icon of " + std::to_string(size) + " pixels from a square of " +
            std::to_string(square.side) + " would have to be enlarged";
    return std::nullopt;
  }
  platform::Picture out;
  out.width = out.height = size;
  out.rgb.resize(static_cast<std::size_t>(size) * size * 3);
  // At least 1, since `size` is no larger than the side. Shrinking 160 to 64 gives 2.5: output
  // column 1 covers 2.5 to 5, so source column 2 counts half and columns 3 and 4 count fully.
  const double step = static_cast<double>(square.side) / size;
  // Rounding must not carry the last row or column past the square.
  const double xEnd = square.left + square.side;
  const double yEnd = square.top + square.side;
  for (int y = 0; y < size; ++y) {
    const double top = square.top + y * step;
    for (int x = 0; x < size; ++x) {
      const double left = square.left + x * step;
      std::array<double, 3> sum{};
      double weight = 0;
      for (int sy = static_cast<int>(top); sy < std::min(top + step, yEnd); ++sy) {
        const double wy = Overlap(sy, top, top + step);
        for (int sx = static_cast<int>(left); sx < std::min(left + step, xEnd); ++sx) {
          const double w = wy * Overlap(sx, left, left + step);
          const platform::Rgb pixel = picture.At(sx, sy);
          for (int c = 0; c < 3; ++c) sum[c] += w * pixel[c];
          weight += w;
        }
      }
      const std::size_t at = (static_cast<std::size_t>(y) * size + x) * 3;
      // Dividing by the weight actually gathered keeps the average right even where the edge
      // limits cut an area slightly short.
      for (int c = 0; c < 3; ++c)
        out.rgb[at + c] = static_cast<std::uint8_t>(std::lround(sum[c] / weight));
    }
  }
  return out;
}

}  // namespace icon
