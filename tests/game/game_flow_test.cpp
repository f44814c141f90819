// The level flow end to end, as a player meets it: presses on the real screens of the real
// home scene, the real maps loading behind the loading screen.
#include <gtest/gtest.h>

#include "core/crystal.h"
#include "core/map.h"
#include "menus/lose_menu.h"
#include "menus/menu_game.h"
#include "menus/menu_home.h"
#include "menus/pause_menu.h"
#include "support/app/game_run.h"
#include "towers/menu_build.h"

namespace shardkeep {
namespace {

using testing::GameRun;

// Timing checks allow two of these, about 0.033 s, because a change is only noticed at a frame
// boundary.
constexpr double kFrame = 1.0 / 60.0;

// These read the game's references again on each call, so a polling lambda sees the current object
// and not a stored pointer. Build goes through InGame without a null check, so the in-game menu
// must exist first.
MenuHome* Home(GameRun& run) { return run.TheGame().menuHome.Get(); }
MenuGame* InGame(GameRun& run) { return run.TheGame().menuGame.Get(); }
MenuBuild* Build(GameRun& run) { return InGame(run)->buildMenu.Get(); }

// Presses play and waits for the level to be playable.
void PlayFromHome(GameRun& run) {
  // A failed ASSERT returns from this helper only; the test that called it carries on.
  ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(Home(run)); }, 1));
  run.Press(Home(run)->bPlay);
  ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(Build(run)); }, 10)) << "no build menu";
  ASSERT_EQ(run.TheGame().state(), Game::States::Playing);
}

TEST(GameFlow, PlayLoadsMap1AndTheBuildMenuShowsAFifthOfASecondAfterIt) {
  GameRun run;
  run.Frames(2);
  EXPECT_TRUE(GameRun::Shown(Home(run)));
  EXPECT_FALSE(GameRun::Shown(InGame(run)));
  EXPECT_EQ(run.Data().coin(), 200);
  EXPECT_EQ(run.Data().GetLevel(), 1);

  run.Press(Home(run)->bPlay);
  ASSERT_TRUE(run.RunUntil([&] { return run.HasScene("Map1"); }, 10));
  const double loadedAt = run.Now();
  EXPECT_TRUE(GameRun::Shown(InGame(run)));
  EXPECT_FALSE(GameRun::Shown(Home(run)));
  // Checked in the frame the map is first seen, so it proves the menu waits; the wait measured
  // below must fall between about 0.167 and 0.233 s.
  EXPECT_FALSE(GameRun::Shown(Build(run)));
  ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(Build(run)); }, 2));
  EXPECT_NEAR(run.Now() - loadedAt, 0.2, 2 * kFrame);
  EXPECT_EQ(run.TheGame().state(), Game::States::Playing);
  EXPECT_FALSE(run.HasScene("Map2"));
}

TEST(GameFlow, EachStoredLevelPlaysItsMapAndThoseAboveThreePlayMap3) {
  const struct {
    std::uint64_t level;
    const char* map;
  } cases[] = {{2, "Map2"}, {3, "Map3"}, {4, "Map3"}, {17, "Map3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    app::Options options;
    options.level = c.level;
    GameRun run(options);
    PlayFromHome(run);
    EXPECT_TRUE(run.HasScene(c.map));
    // Only the choice of map is capped: level 17 plays Map3 but stays stored as 17.
    EXPECT_EQ(run.Data().GetLevel(), static_cast<int>(c.level));
  }
}

TEST(GameFlow, PauseFreezesGameTimeAndRestartReloadsTheMapWithTwoHundredCoins) {
  GameRun run;
  PlayFromHome(run);
  // Kept only to compare addresses after the restart, which replaces the map.
  Map* first = run.TheGame().map.Get();
  // Any amount other than the starting 200 would do, so that the last coin check can tell a reset
  // from coins left alone.
  run.Data().SetCoin(55);  // as after buying towers

  run.Press(InGame(run)->bPause);
  auto* pause = dynamic_cast<PauseMenu*>(InGame(run)->pauseMenu.Get());
  ASSERT_TRUE(GameRun::Shown(pause));
  EXPECT_EQ(run.World().GetTime().Scale(), 0);
  const double frozenAt = run.Now();
  run.Frames(90);
  // Exact equality holds because a time scale of 0 adds nothing to game time, however many frames
  // run.
  EXPECT_EQ(run.Now(), frozenAt);

  run.Press(pause->bRestart);
  EXPECT_FALSE(GameRun::Shown(pause));
  EXPECT_EQ(run.World().GetTime().Scale(), 1);
  ASSERT_TRUE(run.RunUntil(
      [&] {
        Map* now = run.TheGame().map.Get();
        // The build menu was already showing on the old map, so it proves nothing alone; the map
        // must also exist and differ from the first.
        return now && now != first && GameRun::Shown(Build(run));
      },
      10));
  EXPECT_TRUE(run.HasScene("Map1"));
  EXPECT_EQ(run.Data().coin(), 200);
  EXPECT_GT(run.Now(), frozenAt);
}

TEST(GameFlow, ALossShowsTheLoseScreenAfterTheCrystalAndHomeComesAfterTheUnload) {
  GameRun run;
  PlayFromHome(run);
  Crystal* crystal = run.TheGame().map->crystal.Get();
  ASSERT_NE(crystal, nullptr);
  auto* lose = dynamic_cast<LoseMenu*>(InGame(run)->loseMenu.Get());

  // Damage equal to the health left is just enough to destroy the crystal.
  crystal->TakeDamages(crystal->currentHealth());
  const double diedAt = run.Now();
  ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(lose); }, 5));
  EXPECT_NEAR(run.Now() - diedAt, 1.5, 2 * kFrame);
  EXPECT_EQ(run.TheGame().state(), Game::States::Playing) << "a loss leaves the state";
  EXPECT_EQ(run.World().GetTime().Scale(), 0);

  run.Press(lose->bHome);
  ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(Home(run)); }, 5));
  EXPECT_FALSE(run.HasScene("Map1")) << "home shows once the map is gone";
  EXPECT_FALSE(GameRun::Shown(InGame(run)));
  EXPECT_EQ(run.World().GetTime().Scale(), 1);
  // A loss does not advance the stored level, so the next play is Map1 again.
  EXPECT_EQ(run.Data().GetLevel(), 1);
}

}  // namespace
}  // namespace shardkeep
