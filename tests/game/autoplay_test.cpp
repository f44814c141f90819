// The bot plays the real game through the input path; its traces repeat with the seed.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/autoplay_bot.h"
#include "support/game_run.h"
#include "core/map.h"
#include "host/json.h"
#include "waves/wave_set.h"
#include "menus/menu_game.h"
#include "menus/win_menu.h"
#include "towers/menu_build.h"
#include "towers/tower_manager.h"

namespace shardkeep {
namespace {

using testing::GameRun;

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Autoplay, TheBotWinsMap1AndContinueCarriesTheCoinsToMap2) {
  app::Options options;
  options.autoplay = true;
  options.levels = 2;
  GameRun run(options);
  auto win = [] { return GameRun::TheGame().menuGame->winMenu.Get(); };

  ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(win()); }, 15 * 60))
      << run.session->SummaryLine();
  EXPECT_EQ(GameRun::Data().GetLevel(), 2) << "stored as the win screen shows";
  EXPECT_GE(TowerManager::Instance()->towers().size(), 2u) << "the bot built towers";
  const int coinsWon = GameRun::Data().coin();
  const int waves = static_cast<int>(GameRun::TheGame().map->waveSet->waves.size());
  run.Frame();  // the bot sees the win screen
  const app::AutoplayBot::Summary summary = run.session->Bot()->GetSummary();
  EXPECT_EQ(summary.map, "Map1");
  EXPECT_EQ(summary.result, "win");
  EXPECT_EQ(summary.coins, coinsWon);
  EXPECT_EQ(summary.wavesCleared, waves);

  ASSERT_TRUE(run.RunUntil(
      [&] {
        return run.HasScene("Map2") && !run.HasScene("Map1") &&
               GameRun::Shown(GameRun::TheGame().menuGame->buildMenu.Get());
      },
      10));
  EXPECT_EQ(GameRun::Data().coin(), coinsWon) << "the coins carry over";
  EXPECT_EQ(run.World().GetTime().Scale(), 1);
}

TEST(Autoplay, TwoRunsWithTheSameSeedWriteTheSameTrace) {
  testing_support::TempDir traces("shardkeep_traces");
  auto traced = [&](const char* name) {
    app::Options options;
    options.autoplay = true;
    options.seed = 5;
    options.trace = (traces.Path() / name).string();
    GameRun run(options);
    run.Frames(60 * 75);  // the first wave comes and goes
    run.session->Quit();
    run.session.reset();
    return ReadAll(traces.Path() / name);
  };
  const std::string first = traced("a.jsonl");
  const std::string second = traced("b.jsonl");
  EXPECT_EQ(first, second);

  // Every line is one event with its time, frame and name; the run shows the main ones.
  std::set<std::string> seen;
  std::istringstream lines(first);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    const host::Json event = host::ParseJson(line, "trace");
    ASSERT_TRUE(event.contains("t") && event.contains("frame") && event.contains("ev")) << line;
    seen.insert(event["ev"].get<std::string>());
  }
  EXPECT_GT(count, 20);
  for (const char* ev : {"state", "scene_loaded", "screen", "coins", "wave_start",
                         "enemy_spawn", "enemy_death", "tower_placed"})
    EXPECT_TRUE(seen.count(ev)) << "no " << ev << " event";
}

}  // namespace
}  // namespace shardkeep
