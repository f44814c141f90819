#pragma once

#include <optional>
#include <vector>

#include "host/graphics_quality.h"

namespace app {

// Picks the graphics quality on a machine that has no stored choice, from how long the first
// drawn frames take to draw (the drawing and the swap, at high quality). The median shrugs off
// the first frame's shader builds and the odd hiccup.
class FirstFramesMeasure {
 public:
  static constexpr int kSkippedFrames = 3;    // drivers build their programs on these
  static constexpr int kMeasuredFrames = 20;
  // Drawing alone slower than this cannot keep 40 frames a second, game aside.
  static constexpr double kLowAboveSeconds = 0.025;

  // One drawn frame's drawing time; the quality once enough frames have been seen (once only,
  // nullopt before and after).
  std::optional<host::GraphicsQuality> Add(double drawSeconds);
  bool Done() const { return done_; }
  // Of the measured frames, once Done.
  double MedianSeconds() const { return median_; }

 private:
  int skipped_ = 0;
  std::vector<double> samples_;
  double median_ = 0;
  bool done_ = false;
};

}  // namespace app
