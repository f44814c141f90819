#pragma once

#include <string>

namespace shardkeep {

struct BrimFloatExtensions {
  // Whole seconds as "mm:ss", truncated towards zero: 75.9 gives "01:15", 6000 gives "100:00".
  // Negative times keep the sign on each part: -5 gives "00:-05", -65 gives "-01:-05".
  // NaN reads as 0; times beyond the 32-bit range of seconds stop at its ends.
  static std::string ToStringTime(float that);
};

}  // namespace shardkeep
