/*
 * Checks the conversion of seconds to minutes:seconds text, where the value is cut to a whole
 * number and then split by 60, with both parts keeping the sign. Thus -65 gives -1 and -5, each
 * padded to two digits after its sign.
 */
#include "util/brim_float_extensions.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using shardkeep::BrimFloatExtensions;

TEST(ToStringTime, MinutesAndSecondsTruncatedTowardsZero) {
  const std::vector<std::pair<float, std::string>> cases = {
      {0, "00:00"},
      {75.9f, "01:15"},
      {59.99f, "00:59"},
      {60, "01:00"},
      {3600, "60:00"},
      {5999, "99:59"},
      {6000, "100:00"},
      {-0.5f, "00:00"},
      {-5, "00:-05"},
      {-65, "-01:-05"},
      {-600, "-10:00"},
  };
  for (const auto& [seconds, expected] : cases) {
    SCOPED_TRACE(seconds);
    EXPECT_EQ(BrimFloatExtensions::ToStringTime(seconds), expected);
  }
}

// Values too large are clamped first: 2147483647 is 35791394 * 60 + 7, and the lower limit lies
// one second further from zero, hence 8.
TEST(ToStringTime, NumbersOutsideTheIntegerRangeDoNotMisbehave) {
  EXPECT_EQ(BrimFloatExtensions::ToStringTime(std::numeric_limits<float>::quiet_NaN()), "00:00");
  // 2^31 - 1 and -2^31 seconds.
  EXPECT_EQ(BrimFloatExtensions::ToStringTime(1e10f), "35791394:07");
  EXPECT_EQ(BrimFloatExtensions::ToStringTime(-std::numeric_limits<float>::infinity()),
            "-35791394:-08");
}

}  // namespace
