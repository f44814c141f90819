#include "platform/screen_layout.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr host::Vec2 kReferenceScreen{1248, 2688};

}  // namespace

host::Vec2 ScreenSizeFor(host::Vec2 drawableSize) {
  if (drawableSize.x <= 0 || drawableSize.y <= 0) return kReferenceScreen;
  // Large enough that the reference screen fits inside it, in the window's shape.
  const float scale =
      std::max(kReferenceScreen.x / drawableSize.x, kReferenceScreen.y / drawableSize.y);
  return {std::round(drawableSize.x * scale), std::round(drawableSize.y * scale)};
}

}  // namespace platform
