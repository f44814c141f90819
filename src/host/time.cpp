/*
 * Validates a new time scale before it is stored.
 */
#include "host/time.h"

#include <cmath>
#include <string>

#include "host/log.h"

namespace host {

bool Time::SetScale(float scale) {
  // NaN fails the first test already; positive infinity fails only the second.
  if (!(scale >= 0) || !std::isfinite(scale)) {
    Log::Error("time scale must be a finite number of at least 0, not " + std::to_string(scale));
    return false;
  }
  scale_ = scale;
  return true;
}

}  // namespace host
