// The graphics quality as the player keeps it: stored with the preferences, read at launch
// (a bad value said once and ignored), and switched from the pause screen at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/stored_graphics.h"
#include "core/game.h"
#include "host/graphics_quality.h"
#include "host/log.h"
#include "host/prefs.h"
#include "host/ui.h"
#include "menus/menu_game.h"
#include "menus/menu_home.h"
#include "menus/pause_menu.h"
#include "support/app/game_run.h"

namespace shardkeep {
namespace {

using host::GraphicsQuality;
using host::GraphicsSettings;
using testing::GameRun;

TEST(StoredGraphics, ReadsHighAndLowAndSaysWhatElseIsThere) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; that is why they
    // name kPrefsKey in full instead of using the local `key`.
    void (*store)(host::Prefs&);
    std::optional<GraphicsQuality> expected;
    const char* logged;  // nullptr: nothing
  };
  const std::string& key = GraphicsSettings::kPrefsKey;
  const Case cases[] = {
      {"nothing stored", [](host::Prefs&) {}, std::nullopt, nullptr},
      {"high", [](host::Prefs& p) { p.SetString(GraphicsSettings::kPrefsKey, "high"); },
       GraphicsQuality::High, nullptr},
      {"low", [](host::Prefs& p) { p.SetString(GraphicsSettings::kPrefsKey, "low"); },
       GraphicsQuality::Low, nullptr},
      {"an unknown name", [](host::Prefs& p) { p.SetString(GraphicsSettings::kPrefsKey, "ultra"); },
       std::nullopt, "holds \"ultra\""},
      {"another case", [](host::Prefs& p) { p.SetString(GraphicsSettings::kPrefsKey, "Low"); },
       std::nullopt, "holds \"Low\""},
      {"a number", [](host::Prefs& p) { p.SetInt(GraphicsSettings::kPrefsKey, 1); },
       std::nullopt, "holds a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own empty store, so no value carries over from the case before. The
    // capture below starts after the value is stored, so it holds only what the reading logs.
    host::Prefs prefs = host::Prefs::InMemory();
    c.store(prefs);
    host::LogCapture log;
    EXPECT_EQ(app::StoredGraphicsQuality(prefs), c.expected);
    if (!c.logged) {
      EXPECT_TRUE(log.Lines().empty());
      continue;
    }
    // Stops the test here if the count is wrong, because the lines below index the first entry.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.ContainsError(key)) << log.Lines()[0].text;
    EXPECT_TRUE(log.ContainsError(c.logged)) << log.Lines()[0].text;
  }
}

// Looked up again on each call, as are the menus below. A relaunch replaces the session, so a
// reference kept from before it would dangle.
GraphicsSettings& Settings(GameRun& run) {
  return run.World().Services().Owned<GraphicsSettings>();
}
MenuGame* InGame(GameRun& run) { return run.TheGame().menuGame.Get(); }
PauseMenu* Pause(GameRun& run) { return dynamic_cast<PauseMenu*>(InGame(run)->pauseMenu.Get()); }
// Reads the text whether or not the pause screen is shown, so a test can check the label without
// entering a map.
std::string Label(GameRun& run) { return Pause(run)->tGraphics->text; }

void PausedInMap1(GameRun& run) {
  ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(run.TheGame().menuHome.Get()); }, 1));
  run.Press(run.TheGame().menuHome->bPlay);
  ASSERT_TRUE(
      run.RunUntil([&] { return run.TheGame().state() == Game::States::Playing; }, 5));
  // The button is pressed only once the game is Playing, after the loading is over. On return the
  // pause screen is up, which the presses on its own buttons rely on.
  run.Press(InGame(run)->bPause);
  ASSERT_TRUE(GameRun::Shown(Pause(run)));
}

// The same data directory on the next launch.
void Relaunch(GameRun& run) {
  // The input driver was built on the old session's world, so it goes before the session does. The
  // old session is gone before the new one opens the same data directory, and the new driver comes
  // last because it needs the new world.
  run.hand.reset();
  run.session.reset();
  app::Options options;
  options.headless = true;
  options.seed = 1;
  run.session = std::make_unique<app::GameSession>(options, run.dataDir.Path());
  run.hand = std::make_unique<app::InputDriver>(run.World());
  run.Frames(2);
}

TEST(GraphicsSetting, ThePauseScreenSwitchesItAtOnceAndTheNextLaunchKeepsIt) {
  GameRun run;
  PausedInMap1(run);
  // With nothing chosen yet the label still reads High, so the label alone cannot tell a default
  // from a choice; Chosen() can.
  EXPECT_FALSE(Settings(run).Chosen().has_value());
  EXPECT_EQ(Label(run), "Graphics: High");

  // The one button switches both ways: from High to Low here, and from Low back to High after the
  // relaunch.
  run.Press(Pause(run)->bGraphics);
  EXPECT_EQ(Settings(run).Current(), GraphicsQuality::Low);
  EXPECT_EQ(Label(run), "Graphics: Low");
  EXPECT_TRUE(GameRun::Shown(Pause(run))) << "the game stays paused";
  EXPECT_EQ(run.World().GetTime().Scale(), 0.0f);
  // The stored name is lower case, the spelling that StoredGraphicsQuality accepts; the label's
  // "Low" would be refused.
  EXPECT_EQ(run.World().GetPrefs().GetString(GraphicsSettings::kPrefsKey), "low");

  Relaunch(run);
  // Only the data directory outlives the relaunch, so this Low was read back from the stored
  // preferences.
  EXPECT_EQ(Settings(run).Chosen(), GraphicsQuality::Low);
  PausedInMap1(run);
  EXPECT_EQ(Label(run), "Graphics: Low");
  run.Press(Pause(run)->bGraphics);
  EXPECT_EQ(Settings(run).Current(), GraphicsQuality::High);
  EXPECT_EQ(Label(run), "Graphics: High");

  Relaunch(run);
  // High must come back as a stored choice, not as the empty value the first launch had, though
  // both show the same label.
  EXPECT_EQ(Settings(run).Chosen(), GraphicsQuality::High);
}

// The window's first frames may choose while the pause screen is already built.
TEST(GraphicsSetting, TheLabelFollowsAChoiceMadeElsewhere) {
  GameRun run;
  run.Frames(2);
  // Choose changes the current quality and the label but stores nothing, while the button press in
  // the test above also writes the preference.
  Settings(run).Choose(GraphicsQuality::Low);
  EXPECT_EQ(Label(run), "Graphics: Low");
  EXPECT_FALSE(run.World().GetPrefs().HasKey(GraphicsSettings::kPrefsKey))
      << "only the player's own choice is kept";
}

TEST(GraphicsSetting, ABadStoredValueIsSaidOnceAndTheGameStartsWithoutAChoice) {
  GameRun run;
  run.World().GetPrefs().SetString(GraphicsSettings::kPrefsKey, "medium");
  // Starts before the relaunch so that it catches what the launch logs. It also spans the old
  // session's teardown, so the single error expected below leaves no room for one from there.
  host::LogCapture log;
  Relaunch(run);
  EXPECT_FALSE(Settings(run).Chosen().has_value());
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_TRUE(log.ContainsError("\"medium\""));
  // The refused value leaves the game at the same High label as a launch with nothing stored.
  EXPECT_EQ(Label(run), "Graphics: High");
}

}  // namespace
}  // namespace shardkeep
