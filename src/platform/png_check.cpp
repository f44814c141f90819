/*
 * Judges whether a screenshot looks like a real picture and says in words what is wrong with it.
 * ColourInRegion::Parse turns a textual rule into a region, a colour and a smallest share, using
 * small parsers that return nullopt on malformed text. CheckPicture then tests the size, the
 * variety of colours, the share of the commonest one and each region, adding a message per failed
 * test. A pixel buffer that does not match the stated size ends the checks early, because the
 * later ones index into it.
 */
#include "platform/png_check.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <unordered_map>

namespace platform {
namespace {

// The whole text must be one number from 0 to 1, ends included. Comparing `end` with the end of
// the text rejects trailing characters, as in "0.5x".
std::optional<float> ParseFraction(std::string_view text) {
  float value = 0;
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || status != std::errc() || end != text.data() + text.size()) return {};
  if (value < 0 || value > 1) return {};
  return value;
}

// Two hex digits make a channel, so "d94d40" gives 217, 77, 64. The end pointer matters here too:
// "4g" parses without an error but stops after one digit.
std::optional<Rgb> ParseHexColour(std::string_view text) {
  if (text.size() != 6) return {};
  Rgb colour{};
  for (int c = 0; c < 3; ++c) {
    const std::string_view pair = text.substr(c * 2, 2);
    auto [end, status] = std::from_chars(pair.data(), pair.data() + 2, colour[c], 16);
    if (status != std::errc() || end != pair.data() + 2) return {};
  }
  return colour;
}

// Empty pieces are kept, so "0,,1" gives three and a text without the separator gives one; Parse
// relies on this to count fields exactly. The pieces are views into `text` and must not outlive
// its characters.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t stop = text.find(separator, start);
    parts.push_back(text.substr(start, stop - start));
    if (stop == text.npos) return parts;
    start = stop + 1;
  }
}

std::string Hex(Rgb colour) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t channel : colour) {
    text += kDigits[channel >> 4];
    text += kDigits[channel & 15];
  }
  return text;
}

std::string Percent(double share) { return std::to_string(static_cast<int>(share * 100)) + "%"; }

// The tolerance is inclusive and holds for each channel by itself: at 40, a wanted 77 accepts 37
// to 117.
bool Near(Rgb a, Rgb b, int tolerance) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(int(a[c]) - int(b[c])) > tolerance) return false;
  return true;
}

}  // namespace

std::optional<ColourInRegion> ColourInRegion::Parse(std::string_view text, std::string& error) {
  // Set before any check so that each early return leaves a message behind; only success clears
  // it.
  error = "'" + std::string(text) + "' is not left,top,right,bottom:RRGGBB[:share]";
  const auto fields = Split(text, ':');
  if (fields.size() < 2 || fields.size() > 3) return {};
  const auto corners = Split(fields[0], ',');
  if (corners.size() != 4) return {};
  ColourInRegion region;
  float* targets[] = {&region.left, &region.top, &region.right, &region.bottom};
  for (int i = 0; i < 4; ++i) {
    const auto value = ParseFraction(corners[i]);
    if (!value) return {};
    *targets[i] = *value;
  }
  // Empty and inverted regions are refused, so left < right and top < bottom hold for later use.
  if (region.left >= region.right || region.top >= region.bottom) return {};
  const auto colour = ParseHexColour(fields[1]);
  if (!colour) return {};
  region.colour = *colour;
  if (fields.size() == 3) {
    const auto share = ParseFraction(fields[2]);
    if (!share) return {};
    region.minShare = *share;
  }
  error.clear();
  return region;
}

std::vector<std::string> CheckPicture(const Picture& picture,
                                      const PictureExpectations& expectations) {
  std::vector<std::string> problems;
  // A wrong size is reported but does not stop the checks, so one run can list further problems.
  if (picture.width != expectations.width || picture.height != expectations.height) {
    problems.push_back("the picture is " + std::to_string(picture.width) + " x " +
                       std::to_string(picture.height) + ", not " +
                       std::to_string(expectations.width) + " x " +
                       std::to_string(expectations.height));
  }
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
  if (pixels == 0 || picture.rgb.size() != pixels * 3) {
    problems.push_back("the picture holds no pixels");
    return problems;
  }

  // Quantised so that gradients and noise do not pass for a rich picture on their own.
  std::unordered_map<int, std::size_t> counts;
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = &picture.rgb[i * 3];
    // The top four bits of each channel form a 12-bit key: 217, 77, 64 becomes 13, 4, 4, or 0xd44.
    // There can be 4096 keys at most.
    ++counts[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)];
  }
  if (static_cast<int>(counts.size()) < expectations.minColours) {
    problems.push_back("only " + std::to_string(counts.size()) + " distinct colours, want " +
                       std::to_string(expectations.minColours) + " or more");
  }
  std::size_t most = 0;
  for (const auto& [colour, count] : counts) most = std::max(most, count);
  const double mostShare = static_cast<double>(most) / pixels;
  if (mostShare > expectations.maxSingleShare) {
    problems.push_back("one colour covers " + Percent(mostShare) + " of the picture");
  }

  for (const ColourInRegion& region : expectations.regions) {
    const int x0 = static_cast<int>(region.left * picture.width);
    // Makes even a very thin region one pixel wide, and y1 does the same for height. The end is
    // exclusive: "0,0.8,1,1" on a 100 x 200 picture covers columns 0 to 99 and rows 160 to 199.
    const int x1 = std::max(x0 + 1, static_cast<int>(region.right * picture.width));
    const int y0 = static_cast<int>(region.top * picture.height);
    const int y1 = std::max(y0 + 1, static_cast<int>(region.bottom * picture.height));
    std::size_t near = 0, total = 0;
    for (int y = y0; y < std::min(y1, picture.height); ++y) {
      for (int x = x0; x < std::min(x1, picture.width); ++x) {
        ++total;
        if (Near(picture.At(x, y), region.colour, region.tolerance)) ++near;
      }
    }
    // A region lying wholly off the picture counts no pixels; its share is then 0 instead of a
    // division by zero.
    const double share = total ? static_cast<double>(near) / total : 0;
    if (share < region.minShare) {
      problems.push_back("colour " + Hex(region.colour) + " covers " + Percent(share) +
                         " of the region from (" + std::to_string(x0) + ", " +
                         std::to_string(y0) + ") to (" + std::to_string(x1) + ", " +
                         std::to_string(y1) + "), want at least " + Percent(region.minShare));
    }
  }
  return problems;
}

}  // namespace platform
