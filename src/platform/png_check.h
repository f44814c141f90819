#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/png_image.h"

namespace platform {

// Some pixels of a region of the picture are close to one colour: a widget of that colour is
// drawn there. The region is in fractions of the picture, from its top-left corner.
struct ColourInRegion {
  float left = 0, top = 0, right = 1, bottom = 1;
  Rgb colour{0, 0, 0};
  float minShare = 0.01f;  // of the region's pixels
  int tolerance = 40;      // per channel

  // "left,top,right,bottom:RRGGBB" or "...:RRGGBB:share", e.g. "0,0.8,1,1:d94d40:0.02".
  static std::optional<ColourInRegion> Parse(std::string_view text, std::string& error);
};

// What makes a screenshot a real picture of the game rather than a blank or broken buffer.
struct PictureExpectations {
  int width = 0;
  int height = 0;
  int minColours = 50;         // distinct colours at 4 bits a channel
  float maxSingleShare = 0.9f;  // no one of those colours covers more of the picture
  std::vector<ColourInRegion> regions;
};

// Each thing that is wrong, in words; empty when the picture passes.
std::vector<std::string> CheckPicture(const Picture& picture,
                                      const PictureExpectations& expectations);

}  // namespace platform
