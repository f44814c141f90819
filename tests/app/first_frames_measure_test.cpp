/*
 * Feeds made-up drawing times to FirstFramesMeasure and checks which quality it picks, on which
 * frame, and that it picks only once. Decide repeats a short list of times until an answer comes,
 * so a case needs to list just its pattern.
 */
#include "app/first_frames_measure.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace app {
namespace {

using host::GraphicsQuality;

constexpr int kFramesToDecide =
    FirstFramesMeasure::kSkippedFrames + FirstFramesMeasure::kMeasuredFrames;

// Feeds frames (cycled) until the measure decides; the decision and how many frames it took.
std::pair<std::optional<GraphicsQuality>, int> Decide(const std::vector<double>& drawSeconds) {
  FirstFramesMeasure measure;
  for (int frame = 1; frame <= 100; ++frame) {
    // The list starts over when it runs out: with four times, frame 5 takes index (5 - 1) % 4 = 0.
    // It must not be empty, or the remainder would divide by zero.
    if (auto quality = measure.Add(drawSeconds[(frame - 1) % drawSeconds.size()]))
      return {quality, frame};
  }
  // Frame 0 cannot be mistaken for a real decision, as the loop counts from 1.
  return {std::nullopt, 0};
}

TEST(FirstFramesMeasure, ChoosesByTheMedianDrawingTime) {
  struct Case {
    const char* name;
    std::vector<double> frames;
    GraphicsQuality expected;
  };
  const Case cases[] = {
      {"a GPU held to 60 Hz by vsync", {0.0166}, GraphicsQuality::High},
      {"software GL", {0.070}, GraphicsQuality::Low},
      {"just under the line", {0.024}, GraphicsQuality::High},
      {"just over the line", {0.026}, GraphicsQuality::Low},
      // The first frames build shaders; a hiccup now and then is not the machine's speed.
      {"slow first frames, then fast", {0.5, 0.5, 0.5, 0.010, 0.010, 0.010, 0.010, 0.010},
       GraphicsQuality::High},
      {"fast with hiccups", {0.010, 0.010, 0.010, 0.200}, GraphicsQuality::High},
      {"slow with quick frames between", {0.060, 0.060, 0.060, 0.005}, GraphicsQuality::Low},
  };
  for (const Case& c : cases) {
    const auto [quality, frames] = Decide(c.frames);
    ASSERT_TRUE(quality.has_value()) << c.name;
    EXPECT_EQ(*quality, c.expected) << c.name;
    // Clear and borderline cases alike must decide on the last measured frame, neither sooner nor
    // later.
    EXPECT_EQ(frames, kFramesToDecide) << c.name;
  }
}

TEST(FirstFramesMeasure, DecidesOnce) {
  FirstFramesMeasure measure;
  for (int frame = 0; frame < kFramesToDecide; ++frame) measure.Add(0.070);
  ASSERT_TRUE(measure.Done());
  EXPECT_NEAR(measure.MedianSeconds(), 0.070, 1e-9);
  // These times are far below the 0.070 fed before, so a measure that still counted them would be
  // drawn towards High.
  for (int frame = 0; frame < 50; ++frame)
    EXPECT_FALSE(measure.Add(0.001).has_value()) << "a later frame changes nothing";
}

}  // namespace
}  // namespace app
