#pragma once

#include "host/ui.h"

namespace shardkeep {

// Edges of a widget rectangle as insets from its anchors, the way layouts are usually written:
// a positive right or top pulls that edge inwards.
struct BrimRectTransformExtensions {
  static void SetLeft(host::RectLayout& that, float left) { that.offsetMin.x = left; }
  static void SetRight(host::RectLayout& that, float right) { that.offsetMax.x = -right; }
  static void SetTop(host::RectLayout& that, float top) { that.offsetMax.y = -top; }
  static void SetBottom(host::RectLayout& that, float bottom) { that.offsetMin.y = bottom; }
};

}  // namespace shardkeep
