// A window's frames on a made-up clock: how many game steps each drawn frame takes, the loading
// screen's time whatever the frame rate, the pause key's tap, and --frames.
#include "app/frame_stepper.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/game.h"
#include "menus/loading_screen.h"
#include "menus/menu_game.h"
#include "menus/menu_home.h"
#include "support/app/game_run.h"

namespace shardkeep {
namespace {

using app::FrameStepper;
using testing::GameRun;

constexpr double kStep = 1.0 / 60;

MenuGame* InGame(GameRun& run) { return run.TheGame().menuGame.Get(); }
bool Paused(GameRun& run) { return GameRun::Shown(InGame(run)->pauseMenu.Get()); }

// Drawn frames of `drawSeconds` each (the only real time that passes) until `done` holds after
// a frame's steps, as the picture would show it; the real time that took, or -1.
double SecondsUntil(FrameStepper& stepper, double drawSeconds, const std::function<bool()>& done) {
  double seconds = 0;
  while (seconds < 10) {
    stepper.Advance(drawSeconds, false);
    seconds += drawSeconds;
    if (done()) return seconds;
  }
  return -1;
}

// The loading screen shows for its time, not for a number of drawn frames: on a slow screen it
// is up no longer than at 60 frames a second, give or take the frame it ends in.
TEST(WindowFrames, TheLoadingScreenLastsTheSameTimeAtAnyFrameRate) {
  double atSixty = 0;
  for (const double drawSeconds : {kStep, 1.0 / 30, 1.0 / 13}) {
    SCOPED_TRACE(1 / drawSeconds);
    GameRun run;
    FrameStepper stepper(*run.session, FrameStepper::Pace::RealTime, 0);
    stepper.Advance(0, false);
    ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(run.TheGame().menuHome.Get()); }, 1));
    run.Press(run.TheGame().menuHome->bPlay);
    const LoadingScreen* loading = LoadingScreen::Instance(run.World());
    ASSERT_TRUE(GameRun::Shown(loading));

    const double seconds =
        SecondsUntil(stepper, drawSeconds, [&] { return !GameRun::Shown(loading); });
    ASSERT_GT(seconds, 0) << "the loading screen never went";
    EXPECT_EQ(run.TheGame().state(), Game::States::Playing);
    if (drawSeconds == kStep) {
      atSixty = seconds;
      EXPECT_NEAR(seconds, 0.2, 0.1) << "the start delay and the load's few steps";
    } else {
      EXPECT_NEAR(seconds, atSixty, drawSeconds + kStep);
    }
  }
}

void PlayMap1(GameRun& run) {
  ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(run.TheGame().menuHome.Get()); }, 1));
  run.Press(run.TheGame().menuHome->bPlay);
  ASSERT_TRUE(
      run.RunUntil([&] { return run.TheGame().state() == Game::States::Playing; }, 5));
}

// The pause key's tap goes in after a frame's first step, so on a slow screen the pause screen
// is up at the end of the very frame that read the key.
TEST(WindowFrames, ThePauseKeyShowsThePauseScreenInTheFrameThatReadIt) {
  GameRun run;
  PlayMap1(run);
  FrameStepper stepper(*run.session, FrameStepper::Pace::RealTime, 0);
  stepper.Advance(0, false);
  EXPECT_EQ(stepper.Advance(5 * kStep, true), 5);
  EXPECT_TRUE(Paused(run));
  EXPECT_EQ(run.World().GetTime().Scale(), 0.0f);
  SecondsUntil(stepper, 5 * kStep, [] { return false; });
  EXPECT_TRUE(Paused(run)) << "one press, one tap: nothing continues the game";
}

// As it always was at one step a frame: the tap goes in after the step that read the key, and
// the next step takes it.
TEST(WindowFrames, AtOneStepAFrameThePauseTapIsTakenByTheNextStep) {
  GameRun run;
  PlayMap1(run);
  FrameStepper stepper(*run.session, FrameStepper::Pace::RealTime, 0);
  stepper.Advance(0, false);
  EXPECT_EQ(stepper.Advance(kStep, true), 1);
  EXPECT_FALSE(Paused(run)) << "the tap goes in after the step";
  EXPECT_EQ(stepper.Advance(kStep, false), 1);
  EXPECT_TRUE(Paused(run));
  SecondsUntil(stepper, kStep, [] { return false; });
  EXPECT_TRUE(Paused(run)) << "one tap";
}

// A key read in a frame that takes no step (a screen faster than the game) waits for one.
TEST(WindowFrames, APauseReadInAFrameWithoutStepsWaitsForTheNextStep) {
  GameRun run;
  PlayMap1(run);
  FrameStepper stepper(*run.session, FrameStepper::Pace::RealTime, 0);
  stepper.Advance(0, false);
  EXPECT_EQ(stepper.Advance(0.001, true), 0);
  EXPECT_EQ(stepper.Advance(4 * kStep, false), 4);
  EXPECT_TRUE(Paused(run));
}

// --frames N ends after step N however the frames fall, and a screenshot run takes one step a
// frame whatever the clock says, so its frame N is the same picture on any machine.
TEST(WindowFrames, FramesCountStepsAndTheLastFrameIsNeverPassed) {
  GameRun run;
  FrameStepper stepper(*run.session, FrameStepper::Pace::RealTime, 10);
  EXPECT_EQ(stepper.Advance(0, false), 1);
  EXPECT_EQ(stepper.Advance(1.0, false), 5);
  EXPECT_FALSE(stepper.ReachedLastFrame());
  EXPECT_EQ(stepper.Advance(1.0, false), 4);
  EXPECT_EQ(stepper.Frame(), 10u);
  EXPECT_TRUE(stepper.ReachedLastFrame());
  EXPECT_EQ(stepper.Advance(1.0, false), 0);

  FrameStepper screenshot(*run.session, FrameStepper::Pace::OneStepPerFrame, 3);
  EXPECT_EQ(screenshot.Advance(1.0, false), 1);
  EXPECT_EQ(screenshot.Advance(0, false), 1);
  EXPECT_EQ(screenshot.Advance(5.0, false), 1);
  EXPECT_TRUE(screenshot.ReachedLastFrame());
}

}  // namespace
}  // namespace shardkeep
