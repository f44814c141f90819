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

}  // namespace shardkeep::content
