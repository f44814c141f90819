#include "app/step_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace app {
namespace {

constexpr double kStep = 1.0 / 60;

// Feeds the clock `frames` drawn frames of the given lengths (cycled) after its first step,
// and returns the steps it took for each.
std::vector<int> StepsOver(StepClock& clock, const std::vector<double>& frameSeconds,
                           int frames) {
  std::vector<int> steps;
  for (int i = 0; i < frames; ++i)
    steps.push_back(clock.StepsFor(frameSeconds[i % frameSeconds.size()]));
  return steps;
}

int Sum(const std::vector<int>& steps) {
  int total = 0;
  for (int s : steps) total += s;
  return total;
}

TEST(StepClock, TheFirstFrameTakesOneStep) {
  StepClock clock;
  EXPECT_EQ(clock.StepsFor(0), 1);
  StepClock late;
  EXPECT_EQ(late.StepsFor(3.0), 1) << "time before the first frame is the loading, not play";
  EXPECT_EQ(late.DroppedSeconds(), 0);
}

// Whatever the frame rate, game time keeps up with real time: the steps taken over ten
// seconds are those ten seconds at 60 a second, give or take one.
TEST(StepClock, GameTimeFollowsRealTimeAtAnyFrameRate) {
  struct Case {
    const char* name;
    std::vector<double> frames;  // seconds, cycled
    int minSteps, maxSteps;      // each frame's
  };
  const Case cases[] = {
      {"60 Hz vsync with timer jitter", {0.0160, 0.0173, 0.0165, 0.0169}, 1, 1},
      {"13 frames a second", {1.0 / 13}, 4, 5},
      {"30 frames a second", {1.0 / 30}, 2, 2},
      {"a 144 Hz screen", {1.0 / 144}, 0, 1},
      {"uneven drawing", {0.012, 0.045, 0.021, 0.070}, 0, 5},
  };
  for (const Case& c : cases) {
    StepClock clock;
    clock.StepsFor(0);
    double seconds = 0;
    int frames = 0;
    while (seconds < 10) seconds += c.frames[frames++ % c.frames.size()];
    const std::vector<int> steps = StepsOver(clock, c.frames, frames);
    EXPECT_NEAR(Sum(steps), seconds * 60, 1.0) << c.name;
    for (int s : steps) {
      EXPECT_GE(s, c.minSteps) << c.name;
      EXPECT_LE(s, c.maxSteps) << c.name;
    }
    EXPECT_EQ(clock.DroppedSeconds(), 0) << c.name;
  }
}

// A stall takes the capped steps and gives up the rest, and the pace after it is as before.
TEST(StepClock, AStallIsCappedAndTheRestDropped) {
  StepClock clock(kStep, 5);
  clock.StepsFor(0);
  EXPECT_EQ(clock.StepsFor(0.5), 5);
  EXPECT_NEAR(clock.DroppedSeconds(), 0.5 - 5 * kStep, kStep);
  const std::vector<int> after = StepsOver(clock, {kStep}, 60);
  for (int s : after) EXPECT_EQ(s, 1) << "no burst of catching up after the stall";
  EXPECT_EQ(clock.StepsFor(10.0), 5) << "however long the stall";
}

TEST(StepClock, TimeThatGoesBackwardsOrIsNoNumberGivesNoStep) {
  StepClock clock;
  clock.StepsFor(0);
  EXPECT_EQ(clock.StepsFor(-1.0), 0);
  EXPECT_EQ(clock.StepsFor(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(clock.StepsFor(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(clock.StepsFor(kStep), 1) << "and the clock goes on as before";
}

// A loop that sleeps for SecondsToNextStep after a fast frame, oversleeping a little as
// timers do, still takes one step a frame and keeps real time.
TEST(StepClock, SleepingUntilTheNextStepGivesOneStepAFrame) {
  StepClock clock;
  clock.StepsFor(0);
  int total = 0;
  double seconds = 0;
  for (int frame = 0; frame < 600; ++frame) {
    const double drawing = 0.004;
    const double oversleep = 0.0003 * (frame % 4);
    const double elapsed = std::max(drawing, clock.SecondsToNextStep()) + oversleep;
    seconds += elapsed;
    const int steps = clock.StepsFor(elapsed);
    EXPECT_EQ(steps, 1) << "frame " << frame;
    total += steps;
  }
  EXPECT_NEAR(total, seconds * 60, 1.0);
}

}  // namespace
}  // namespace app
