// --debug as a headless run has it: the home scene holds the time-scale keys and the log
// console for the whole run, across maps and round trips home; without the flag it holds
// neither and the keys do nothing.
#include <gtest/gtest.h>

#include <string>

#include "host/input.h"
#include "host/log.h"
#include "host/world.h"
#include "menus/menu_game.h"
#include "menus/menu_home.h"
#include "menus/pause_menu.h"
#include "support/app/game_run.h"
#include "towers/menu_build.h"
#include "util/gui_console.h"
#include "util/time_controller.h"

namespace shardkeep {
namespace {

using testing::GameRun;

MenuHome* Home(GameRun& run) { return run.TheGame().menuHome.Get(); }
MenuGame* InGame(GameRun& run) { return run.TheGame().menuGame.Get(); }

app::Options Debug() {
  app::Options options;
  options.debug = true;
  return options;
}

// Holds `key` down for `frames` frames, then lets it go.
void Hold(GameRun& run, host::Key key, int frames) {
  // The key stays down for exactly the frames asked for. The extra frame after the release lets
  // the game see the key up before the caller reads a result or presses another key.
  run.World().GetInput().InjectKey(key, true);
  run.Frames(frames);
  run.World().GetInput().InjectKey(key, false);
  run.Frame();
}

float Scale(GameRun& run) { return run.World().GetTime().Scale(); }

// Returns void because a failing ASSERT_TRUE leaves by a plain return. It waits for the home
// screen first, since the play button is pressed there, and ends once the build menu is up inside
// the map.
void PlayFromHome(GameRun& run) {
  ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(Home(run)); }, 1));
  run.Press(Home(run)->bPlay);
  ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(InGame(run)->buildMenu.Get()); }, 10));
}

TEST(DebugFlag, WithoutItThereAreNoDebugToolsAndTheKeysDoNothing) {
  GameRun run;
  run.Frames(2);
  EXPECT_EQ(run.World().FindFirst<TimeController>(true), nullptr);
  EXPECT_EQ(run.World().FindFirst<GuiConsole>(true), nullptr);
  Hold(run, host::Key::S, 10);
  EXPECT_EQ(Scale(run), 1.0f);
}

TEST(DebugFlag, TheKeysActAndTheLogCollectsThroughAMapAndARoundTripHome) {
  // Declared before the run, so it is destroyed after it and covers the session from start to
  // teardown.
  host::LogCapture quiet;
  GameRun run(Debug());
  run.Frames(2);
  auto* console = run.World().FindFirst<GuiConsole>(true);
  auto* keys = run.World().FindFirst<TimeController>(true);
  ASSERT_NE(console, nullptr);
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(&console->Owner().GetScene(), run.World().FindScene("Home"));

  Hold(run, host::Key::S, 10);
  // Each held frame moves the scale by about 0.01: ten frames of S give 1.0 + 0.10 = 1.1. The
  // comparison has a tolerance because the steps add up in floats, while D sets exactly 1.
  EXPECT_NEAR(Scale(run), 1.1f, 1e-4f);
  Hold(run, host::Key::D, 1);
  EXPECT_EQ(Scale(run), 1.0f);

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    PlayFromHome(run);
    EXPECT_NE(console->currentText().find("game started: level 1"), std::string::npos)
        << console->currentText();
    Hold(run, host::Key::A, 20);
    // The scale was put back to 1 before the map, so twenty frames of A give 1.0 - 0.20 = 0.8. The
    // D below resets it again, so the second round starts from the same value.
    EXPECT_NEAR(Scale(run), 0.8f, 1e-4f) << "the keys work inside a map";
    Hold(run, host::Key::D, 1);

    run.Press(InGame(run)->bPause);
    auto* pause = dynamic_cast<PauseMenu*>(InGame(run)->pauseMenu.Get());
    ASSERT_NE(pause, nullptr);
    run.Press(pause->bLeave);
    ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(Home(run)); }, 5));
    // Comparing with the pointer taken before the first map shows that it is the same console, not
    // a new one built on the way home.
    EXPECT_EQ(run.World().FindFirst<GuiConsole>(true), console) << "the tools outlive the map";
  }
  host::Log::Info("after the round trips");
  EXPECT_TRUE(console->currentText().ends_with("after the round trips\n"));
}

}  // namespace
}  // namespace shardkeep
