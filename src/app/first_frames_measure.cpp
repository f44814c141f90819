/*
 * Passes over the first draws, collects a fixed number of timings and settles the quality once, by
 * their median.
 */
#include "app/first_frames_measure.h"

#include <algorithm>

namespace app {

std::optional<host::GraphicsQuality> FirstFramesMeasure::Add(double drawSeconds) {
  if (done_) return std::nullopt;
  if (skipped_ < kSkippedFrames) {
    ++skipped_;
    return std::nullopt;
  }
  samples_.push_back(drawSeconds);
  if (static_cast<int>(samples_.size()) < kMeasuredFrames) return std::nullopt;
  // Index 10 of 20, the eleventh smallest; nth_element places it without sorting the rest.
  const auto middle = samples_.begin() + samples_.size() / 2;
  std::nth_element(samples_.begin(), middle, samples_.end());
  median_ = *middle;
  done_ = true;
  samples_ = {};
  return median_ > kLowAboveSeconds ? host::GraphicsQuality::Low : host::GraphicsQuality::High;
}

}  // namespace app
