// The maps of the assets folder, end to end through the session the program runs: a map file
// missing or broken there leaves the rest of the game playable, and asking for that map brings
// the player back home with a notice and the stored level as it was; a map added there by data
// alone plays as the next level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/autoplay_bot.h"
#include "app/game_session.h"
#include "app/input_driver.h"
#include "app/options.h"
#include "core/brim_behaviour.h"
#include "core/data_manager.h"
#include "core/game.h"
#include "host/assets.h"
#include "host/async.h"
#include "host/json.h"
#include "host/log.h"
#include "host/prefs.h"
#include "host/scene.h"
#include "host/ui.h"
#include "host/world.h"
#include "menus/loading_screen.h"
#include "menus/menu_game.h"
#include "menus/menu_home.h"
#include "menus/menu_notice.h"
#include "towers/menu_build.h"
#include "towers/player.h"
#include "support/app/game_run.h"
#include "support/host/temp_dir.h"

namespace shardkeep {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// A copy of the shipped assets to spoil.
struct AssetCopy {
  TempDir dir{"shardkeep_assets"};
  fs::path root = dir.Path() / "assets";

  AssetCopy() { fs::copy(app::GameSession::DefaultAssetRoot(), root, fs::copy_options::recursive); }

  void Remove(const std::string& path) { fs::remove(root / path); }
  void Write(const std::string& path, const std::string& text) {
    std::ofstream(root / path, std::ios::trunc) << text;
  }
  void Edit(const std::string& path, const std::function<void(host::Json&)>& change) {
    host::Json document = *host::Assets(root).LoadJson(path);
    change(document);
    Write(path, document.Dump(2));
  }
};

struct SessionRun : testing::GameRun {
  SessionRun(const AssetCopy& assets, app::Options options)
      : GameRun(std::move(options), assets.root) {}

  // False when the button is not there to press, so a test can assert on it.
  bool Press(const host::Button* button) {
    if (!button || !hand->TapWidget(*button)) return false;
    Frames(2);
    return true;
  }
  int StoredLevelOnDisk() const {
    return host::Prefs(dataDir.Path() / host::Prefs::kFileName)
        .GetInt(DataManager::LEVEL + "1", -1);
  }
  bool AnyMapLoaded() {
    for (host::Scene* scene : World().Scenes())
      if (scene->Name().rfind("Map", 0) == 0) return true;
    return false;
  }
};

Game& TheGame(testing::GameRun& run) { return *BrimBehaviour::GAME(run.World()); }
bool Shown(const host::Behaviour* screen) { return screen && screen->Owner().ActiveInHierarchy(); }
MenuHome* Home(testing::GameRun& run) { return TheGame(run).menuHome.Get(); }
MenuBuild* Build(testing::GameRun& run) { return TheGame(run).menuGame->buildMenu.Get(); }

// What the player finds after a failed load: home as at start, the notice over it, the level
// where it was and nothing of a map left.
void ExpectBackHome(SessionRun& run, const std::string& map, int level) {
  EXPECT_EQ(TheGame(run).state(), Game::States::Home);
  EXPECT_TRUE(Shown(Home(run)));
  EXPECT_FALSE(Shown(TheGame(run).menuGame.Get()));
  EXPECT_FALSE(Shown(LoadingScreen::Instance(run.World())));
  ASSERT_NE(MenuNotice::Instance(run.World()), nullptr);
  EXPECT_TRUE(Shown(MenuNotice::Instance(run.World())));
  EXPECT_EQ(MenuNotice::Instance(run.World())->tMessage->text, map + " could not be loaded");
  EXPECT_FALSE(run.AnyMapLoaded());
  EXPECT_EQ(BrimBehaviour::DATAMANAGER(run.World())->GetLevel(), level);
  EXPECT_EQ(run.StoredLevelOnDisk(), level);
}

// The bot wins Map1 and continues into a broken Map2: its run ends there, home shows why,
// level 2 is stored, and the program's exit code says the run could not go on.
TEST(MapFaults, TheBotsNextMapIsBrokenAndTheRunEndsAtHomeWithTheLevelStored) {
  AssetCopy assets;
  assets.Write("maps/Map2.json", "{\"name\": \"Map2\", \"ground\": [");
  app::Options options;
  options.autoplay = true;
  options.levels = 2;
  host::LogCapture log;
  SessionRun run(assets, options);
  EXPECT_TRUE(log.ContainsError("maps/Map2.json")) << "the broken file is named at start";
  EXPECT_FALSE(run.session->FailedMap());

  ASSERT_TRUE(run.RunUntil([&] { return run.session->Done(); }, 600)) << "the run never ended";
  EXPECT_EQ(run.session->Bot()->GetSummary().levelsWon, 1);
  EXPECT_EQ(run.session->ExitCode(), 1);
  EXPECT_EQ(run.session->FailedMap(), "Map2");
  ExpectBackHome(run, "Map2", 2);
  EXPECT_TRUE(log.ContainsError("\"Map2\" could not be loaded (assets/maps/Map2.json"))
      << "the failure says what is wrong with the file";
}

// A person at home: a missing map and a map with a bad field each bring the notice; a tap
// closes it, play still answers, and once the level is one whose map is fine, it plays.
TEST(MapFaults, PlayOnAMissingOrBrokenMapComesBackHomeAndPlayStillWorks) {
  AssetCopy assets;
  assets.Remove("maps/Map2.json");
  assets.Edit("maps/Map3.json",
              [](host::Json& map) { map["spawners"][0]["position"] = "north gate"; });
  host::LogCapture log;
  SessionRun run(assets, {});
  EXPECT_TRUE(log.ContainsError("maps/Map2.json: file not found"));
  EXPECT_TRUE(log.ContainsError("maps/Map3.json: spawners[0].position"));
  ASSERT_TRUE(run.RunUntil([&] { return Shown(Home(run)); }, 1));

  const struct {
    int level;
    const char* map;
    const char* why;
  } cases[] = {{2, "Map2", "file not found"}, {3, "Map3", "spawners[0].position"},
               {17, "Map3", "spawners[0].position"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    BrimBehaviour::DATAMANAGER(run.World())->SetInt(DataManager::LEVEL, c.level);
    log.Clear();
    ASSERT_TRUE(run.Press(Home(run)->bPlay.Get()));
    ASSERT_TRUE(run.RunUntil([&] { return !Shown(LoadingScreen::Instance(run.World())); }, 5))
        << "the loading screen stayed up";
    ExpectBackHome(run, c.map, c.level);
    EXPECT_TRUE(log.ContainsError(std::string("\"") + c.map + "\" could not be loaded"));
    EXPECT_TRUE(log.ContainsError(c.why));
    EXPECT_EQ(BrimBehaviour::PLAYER(run.World())->Character.Get(), nullptr);

    // The notice is under the finger like any widget, and leaves play uncovered.
    EXPECT_EQ(host::ButtonAt(run.World(), Home(run)->bPlay->ScreenRect().Center()),
              Home(run)->bPlay.Get());
    ASSERT_TRUE(run.Press(MenuNotice::Instance(run.World())->bClose.Get()));
    EXPECT_FALSE(Shown(MenuNotice::Instance(run.World())));
  }

  BrimBehaviour::DATAMANAGER(run.World())->SetInt(DataManager::LEVEL, 1);
  ASSERT_TRUE(run.Press(Home(run)->bPlay.Get()));
  ASSERT_TRUE(run.RunUntil([&] { return Shown(Build(run)); }, 10)) << "Map1 never became playable";
  EXPECT_EQ(TheGame(run).state(), Game::States::Playing);
  EXPECT_NE(run.World().FindScene("Map1"), nullptr);
  EXPECT_NE(BrimBehaviour::PLAYER(run.World())->Character.Get(), nullptr);
  EXPECT_FALSE(Shown(MenuNotice::Instance(run.World())));
  EXPECT_FALSE(Shown(LoadingScreen::Instance(run.World())));
}

// A gate walled in: the file reads well, but its enemies could never reach the crystal and the
// wave would never end. The map is refused at start, and the others still play.
TEST(MapFaults, AMapWhoseSpawnerCannotReachTheCrystalIsRefusedAtStart) {
  AssetCopy assets;
  assets.Edit("maps/Map2.json", [](host::Json& map) {
    for (const host::Json& wall :
         {host::Json{{"center", {4.5, 1.5, 41.5}}, {"size", {6, 3, 0.6}}},
          host::Json{{"center", {1.8, 1.5, 44}}, {"size", {0.6, 3, 5.6}}},
          host::Json{{"center", {7.2, 1.5, 44}}, {"size", {0.6, 3, 5.6}}},
          host::Json{{"center", {4.5, 1.5, 46.5}}, {"size", {6, 3, 0.6}}}})
      map["obstacles"].PushBack(wall);
  });
  host::LogCapture log;
  SessionRun run(assets, {});
  EXPECT_TRUE(log.ContainsError("maps/Map2.json: spawners[1]: map \"Map2\": Spawner 2 cannot "
                                "reach the crystal"));
  ASSERT_TRUE(run.RunUntil([&] { return Shown(Home(run)); }, 1));

  BrimBehaviour::DATAMANAGER(run.World())->SetInt(DataManager::LEVEL, 2);
  log.Clear();
  ASSERT_TRUE(run.Press(Home(run)->bPlay.Get()));
  ASSERT_TRUE(run.RunUntil([&] { return !Shown(LoadingScreen::Instance(run.World())); }, 5));
  ExpectBackHome(run, "Map2", 2);
  EXPECT_TRUE(log.ContainsError("Spawner 2 cannot reach the crystal"))
      << "the failure says why";
  ASSERT_TRUE(run.Press(MenuNotice::Instance(run.World())->bClose.Get()));

  BrimBehaviour::DATAMANAGER(run.World())->SetInt(DataManager::LEVEL, 3);
  ASSERT_TRUE(run.Press(Home(run)->bPlay.Get()));
  ASSERT_TRUE(run.RunUntil([&] { return Shown(Build(run)); }, 10)) << "Map3 never became playable";
  EXPECT_NE(run.World().FindScene("Map3"), nullptr);
}

// A fourth map is its file and its entry in the scene bundle, nothing else: it registers with
// its build spots and level 4 plays it (here a copy of Map1, which the bot wins).
TEST(MapFaults, AFourthMapInTheBundleIsRegisteredAndLevelFourPlaysIt) {
  AssetCopy assets;
  std::string map = host::Assets(assets.root).Text("maps/Map1.json");
  const std::string name = R"("name": "Map1")";
  ASSERT_NE(map.find(name), std::string::npos);
  map.replace(map.find(name), name.size(), R"("name": "Map4")");
  assets.Write("maps/Map4.json", map);
  std::string bundle = host::Assets(assets.root).Text("scenes/bundle.json");
  const std::string last = R"({"nameMonster": "Map3", "refMonster": "Map3"})";
  ASSERT_NE(bundle.find(last), std::string::npos);
  bundle.replace(bundle.find(last), last.size(),
                 last + R"(, {"nameMonster": "Map4", "refMonster": "Map4"})");
  assets.Write("scenes/bundle.json", bundle);

  app::Options options;
  options.autoplay = true;
  options.level = 4;
  host::LogCapture log;
  SessionRun run(assets, options);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  EXPECT_TRUE(host::AsyncSystem::Of(run.World()).HasSceneBuilder("Map4"));

  ASSERT_TRUE(run.RunUntil([&] { return run.session->Done(); }, 600)) << "the run never ended";
  const app::AutoplayBot::Summary summary = run.session->Bot()->GetSummary();
  EXPECT_EQ(summary.map, "Map4");
  EXPECT_EQ(summary.result, "win") << summary.Line();
  EXPECT_EQ(run.session->ExitCode(), 0);
}

// The files every map needs still stop the game at start, naming themselves.
TEST(MapFaults, ABrokenHeroStillStopsTheGameAtStart) {
  AssetCopy assets;
  assets.Write("hero/hero.json", "[]");
  host::LogCapture log;
  try {
    SessionRun run(assets, {});
    ADD_FAILURE() << "the session started without a hero";
  } catch (const host::AssetError& error) {
    EXPECT_NE(std::string(error.what()).find("hero/hero.json"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace shardkeep
