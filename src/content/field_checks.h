#pragma once

#include <string_view>

#include "host/json.h"

namespace shardkeep::content {

// Designer numbers that only make sense in a range; a file outside it fails on that field.
inline float Positive(const host::FieldReader& in, std::string_view name, float fallback) {
  const float value = in.Get<float>(name, fallback);
  if (!(value > 0)) in.Fail(name, "must be above 0");
  return value;
}

inline float NotNegative(const host::FieldReader& in, std::string_view name, float fallback) {
  const float value = in.Get<float>(name, fallback);
  if (value < 0) in.Fail(name, "must not be negative");
  return value;
}

// A capsule's {"radius", "height"}, end to end: both above 0 and the height at least twice the
// radius. Missing ones keep the values given.
inline void ReadCapsule(const host::FieldReader& in, float& radius, float& height) {
  radius = Positive(in, "radius", radius);
  height = Positive(in, "height", height);
  if (height < 2 * radius)
    in.Fail("height", "must be at least twice the radius: the caps are part of it");
}

// A world-space health bar's {"height", "size", "fill"}: the height above the owner's feet and
// the size in pixels, both above 0. Missing ones keep the values given.
inline void ReadHealthBar(const host::FieldReader& in, float& height, host::Vec2& size,
                          host::Color& fill) {
  height = Positive(in, "height", height);
  size = in.Get<host::Vec2>("size", size);
  if (!(size.x > 0 && size.y > 0)) in.Fail("size", "must be above 0 both ways");
  fill = in.Get<host::Color>("fill", fill);
}

}  // namespace shardkeep::content
