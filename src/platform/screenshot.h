#pragma once

#include <optional>
#include <string>

#include "host/math.h"
#include "platform/png_image.h"

namespace platform {

// The back buffer of the current GL context as it stands (call before Swap), `drawableSize`
// pixels from the lower-left corner, turned into rows from the top. Nullopt with `error` set when
// GL reports a failure.
std::optional<Picture> ReadBackBuffer(host::Vec2 drawableSize, std::string& error);

// ReadBackBuffer, then WritePng.
bool SaveScreenshot(const std::string& path, host::Vec2 drawableSize, std::string& error);

}  // namespace platform
