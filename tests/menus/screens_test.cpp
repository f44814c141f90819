/*
 * Walks through the screens by their buttons: play, pause, continue, restart, leave, and the ends
 * of a lost or won level. Each test acts, lets the world run so the level flow can finish, then
 * reads the visible screens, loaded maps, time scale, stored level and finish reports. Pause, lose
 * and win must stop time when shown and release it when hidden, and the probe's log shows that the
 * release comes before a level-flow move begins.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "menus/menu_fixture.h"

namespace shardkeep::testing {
namespace {

using Screens = MenuHomeScene;

TEST_F(Screens, HomePlayLoadsTheStoredLevel) {
  StoreLevel(2);
  ASSERT_TRUE(bPlay->Click());
  // The log was not cleared, so a single entry also shows that start-up made no move.
  ASSERT_EQ(loading->seen.size(), 1u) << "play starts one level-flow move";
  world.Frame(kFrame);
  EXPECT_TRUE(HasMap("Map2"));
  EXPECT_FALSE(Shown(home));
  EXPECT_TRUE(Shown(menu));
}

TEST_F(Screens, PauseFreezesGameTimeUntilContinue) {
  PlayStoredLevel();
  ASSERT_TRUE(bPause->Click());
  EXPECT_TRUE(Shown(pause));
  EXPECT_EQ(TimeScale(), 0.0f);

  float ticked = 0;
  // Lasts 0.5 s, so on unscaled time it would end within the paused second; the 0.6 s after
  // continue completes it.
  world.Tweens().FloatTo(0, 1, 0.5f, [&](float v) { ticked = v; });
  world.RunFor(1.0f);
  EXPECT_EQ(ticked, 0.0f) << "game-time tweens stand still while paused";

  ASSERT_TRUE(bContinue->Click());
  EXPECT_FALSE(Shown(pause));
  EXPECT_EQ(TimeScale(), 1.0f);
  EXPECT_TRUE(loading->seen.empty()) << "continue starts no level-flow move";
  world.RunFor(0.6f);
  EXPECT_EQ(ticked, 1.0f);
}

// Each button that hands over to the level flow hides its screen first, so the move starts
// with time flowing and the screen gone.
class ScreenButtons : public Screens {
 protected:
  // Needs an empty probe log, as after PlayStoredLevel, because it expects exactly one entry.
  void ShowAndClick(AMenu& screen, host::Button& button) {
    loading->watched = &screen;
    screen.Display();
    ASSERT_EQ(TimeScale(), 0.0f);
    world.Frame(kFrame);  // the win screen wires its button on its first frame
    ASSERT_TRUE(button.Click());
    ASSERT_EQ(loading->seen.size(), 1u);
    EXPECT_EQ(loading->seen[0].timeScale, 1.0f);
    EXPECT_FALSE(loading->seen[0].screenShown);
    EXPECT_FALSE(Shown(&screen));
    EXPECT_EQ(TimeScale(), 1.0f);
  }
};

TEST_F(ScreenButtons, PauseRestartReloadsTheMapWithTimeFlowing) {
  PlayStoredLevel();
  ASSERT_TRUE(bPause->Click());
  // The pause screen is already up and gets displayed again, so this also checks that a second
  // Display does not leave time frozen.
  ShowAndClick(*pause, *bRestart);
  world.Frame(kFrame);
  EXPECT_TRUE(HasMap("Map1"));
  world.RunFor(0.3f);
  EXPECT_EQ(game->state(), Game::States::Playing) << "the start delay runs on game time";
}

TEST_F(ScreenButtons, PauseLeaveGoesHome) {
  PlayStoredLevel();
  ShowAndClick(*pause, *bLeave);
  world.RunFor(0.1f);
  EXPECT_FALSE(HasMap("Map1"));
  EXPECT_TRUE(Shown(home));
  EXPECT_FALSE(Shown(menu));
}

TEST_F(ScreenButtons, LoseHomeGoesHome) {
  PlayStoredLevel();
  ShowAndClick(*lose, *bHome);
  world.RunFor(0.1f);
  EXPECT_FALSE(HasMap("Map1"));
  EXPECT_TRUE(Shown(home));
}

// Showing the screen already moves the stored level from 1 to 2, so the button must load that
// level without advancing again.
TEST_F(ScreenButtons, WinContinuePlaysTheNextLevel) {
  PlayStoredLevel();
  ShowAndClick(*win, *bWinContinue);
  world.Frame(kFrame);
  EXPECT_TRUE(HasMap("Map2"));
  EXPECT_FALSE(HasMap("Map1"));
}

TEST_F(Screens, WinReportsAndStoresTheNextLevelAsItShows) {
  PlayStoredLevel();
  finished.clear();
  win->Display();
  EXPECT_TRUE(Shown(win));
  EXPECT_EQ(TimeScale(), 0.0f);
  EXPECT_EQ(data->GetLevel(), 2) << "advanced before any button press";
  // The extra parentheses keep the commas in the type from splitting the macro's arguments.
  EXPECT_EQ((finished), (std::vector<std::pair<bool, float>>{{true, 0.0f}}));
  win->Hide();
  EXPECT_EQ(TimeScale(), 1.0f);
  EXPECT_EQ(data->GetLevel(), 2) << "hiding does not advance again";
}

TEST_F(Screens, LoseReportsAndFreezes) {
  PlayStoredLevel();
  finished.clear();
  const int level = data->GetLevel();
  lose->Display();
  EXPECT_TRUE(Shown(lose));
  EXPECT_EQ(TimeScale(), 0.0f);
  EXPECT_EQ((finished), (std::vector<std::pair<bool, float>>{{false, 0.0f}}));
  EXPECT_EQ(data->GetLevel(), level);
  lose->Hide();
  EXPECT_EQ(TimeScale(), 1.0f);
}

TEST_F(Screens, GameEndsShowTheirScreens) {
  PlayStoredLevel();
  game->Lose();
  EXPECT_TRUE(Shown(lose));
  EXPECT_EQ(TimeScale(), 0.0f);
}

}  // namespace
}  // namespace shardkeep::testing
