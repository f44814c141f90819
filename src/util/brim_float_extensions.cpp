#include "util/brim_float_extensions.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace shardkeep {
namespace {

std::int32_t TruncateToInt32(float value) {
  if (std::isnan(value)) return 0;
  // Casting a float outside the range is undefined; pin it to the ends instead. 2^31 is exact
  // in a float, so the comparisons are too.
  constexpr float kTop = 2147483648.0f;
  if (value >= kTop) return std::numeric_limits<std::int32_t>::max();
  if (value <= -kTop) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// At least two digits, zero-padded after the sign: 5 -> "05", -5 -> "-05", 100 -> "100".
std::string TwoDigits(std::int64_t value) {
  char buffer[24];
  const std::int64_t magnitude = value < 0 ? -value : value;
  std::snprintf(buffer, sizeof buffer, "%s%02lld", value < 0 ? "-" : "",
                static_cast<long long>(magnitude));
  return buffer;
}

}  // namespace

std::string BrimFloatExtensions::ToStringTime(float that) {
  const std::int64_t n = TruncateToInt32(that);
  const std::int64_t minutes = n / 60;  // C++ division truncates towards zero
  const std::int64_t seconds = n - 60 * minutes;
  return TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

}  // namespace shardkeep
