#include "app/step_clock.h"

#include <algorithm>
#include <cmath>

namespace app {

StepClock::StepClock(double stepSeconds, int maxSteps)
    : step_(stepSeconds), maxSteps_(std::max(1, maxSteps)), slack_(stepSeconds / 8) {}

int StepClock::StepsFor(double elapsedSeconds) {
  if (!started_) {
    started_ = true;
    return 1;
  }
  // A clock that went backwards or a NaN gives no time rather than poisoning the backlog.
  backlog_ += std::isfinite(elapsedSeconds) ? std::max(0.0, elapsedSeconds) : 0.0;
  const double due = std::floor((backlog_ + slack_) / step_);
  if (due > maxSteps_) {
    // Keep the fraction of a step, so the pace stays even after the jump.
    const double kept = backlog_ - due * step_;
    dropped_ += backlog_ - maxSteps_ * step_ - kept;
    backlog_ = kept;
    return maxSteps_;
  }
  const int steps = static_cast<int>(due);
  backlog_ -= steps * step_;
  return steps;
}

double StepClock::SecondsToNextStep() const {
  return std::max(0.0, step_ - slack_ - backlog_);
}

}  // namespace app
