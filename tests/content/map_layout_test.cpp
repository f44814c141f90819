/*
 * Checks how map files become content and scenes, and mostly how bad ones are refused. One table
 * test edits the parsed Map1 document in memory and hands it to LoadMapContent, while the others
 * go through RegisterMapScenes or LoadSceneBundle, which read from an assets root. The MapsFolder
 * fixture gives a test its own temporary root with the kind folders linked in, so map files have
 * to be copied or written there before scenes are registered. Refusals are judged by the file,
 * field and problem of the AssetError, or by the same text in the list of registration errors.
 */
#include "content/map_layout.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "content/map_builder.h"
#include "host/assets.h"
#include "host/async.h"
#include "host/log.h"
#include "host/world.h"
#include "loading/bundle_scriptable_object.h"

namespace shardkeep::content {
namespace {

namespace fs = std::filesystem;
using host::Json;

// Map1's file with one thing broken.
struct BrokenCase {
  const char* what;
  // Edits the document it is given in place, so it must be handed a copy.
  std::function<void(Json&)> breakIt;
  // The exact path Field() must return, with indices counted from zero, such as spawners[0].delay.
  const char* field;
};

TEST(MapLayoutFile, ABrokenLayoutNamesTheFileAndTheField) {
  host::Assets assets{host::Assets::DefaultRoot()};
  const HeroAssets hero = LoadHero(assets);
  const Json shipped = *assets.LoadJson("maps/Map1.json");
  const BrokenCase cases[] = {
      {"no ground", [](Json& j) { j["ground"] = Json::Array{}; }, "ground"},
      {"flat ground", [](Json& j) { j["ground"][0]["size"] = {12, 0, 42}; }, "ground[0].size"},
      {"spawner without position", [](Json& j) { j["spawners"][0].Erase("position"); },
       "spawners[0].position"},
      {"spawner in the air", [](Json& j) { j["spawners"][0]["position"] = {0, 4, 34}; },
       "spawners[0].position"},
      {"spawner that never ticks", [](Json& j) { j["spawners"][0]["delay"] = 0; },
       "spawners[0].delay"},
      {"unknown tower file", [](Json& j) { j["towers"][1] = "towers/catapult.json"; },
       "towers[1]"},
      {"one tower twice", [](Json& j) { j["towers"][2] = "towers/sentry.json"; }, "towers[2]"},
      {"unknown enemy file", [](Json& j) { j["pool"][0]["enemy"] = "enemies/dragon.json"; },
       "pool[0].enemy"},
      {"empty pool entry", [](Json& j) { j["pool"][2]["capacity"] = 0; }, "pool[2].capacity"},
      // Each pooled enemy is built at load: two billion of them took all memory.
      {"pool beyond memory", [](Json& j) { j["pool"][0]["capacity"] = 2000000000; },
       "pool[0].capacity"},
      {"wave tag without a pool entry",
       [](Json& j) { j["waveSet"]["waves"][1]["enemies"][1]["prefabTag"] = "Dragon"; },
       "waveSet.waves[1].enemies[1].prefabTag"},
      {"pool entry no wave uses",
       [](Json& j) {
         // Grunt covers the rolls from 0 to 100, so the wave table itself has no gap and the check
         // gets as far as the pool, where entry 1 is now an enemy no wave asks for.
         j["waveSet"]["waves"] = host::ParseJson(
             R"([{"enemies": [{"prefabTag": "Grunt", "min": 0, "max": 100}], "amount": 3}])",
             "waves");
       },
       "pool[1].enemy"},
      {"rolls no table covers",
       [](Json& j) { j["waveSet"]["waves"][1]["enemies"][1]["min"] = 70; },
       "waveSet.waves[1].enemies"},
      {"no waves", [](Json& j) { j["waveSet"]["waves"] = Json::Array{}; }, "waveSet.waves"},
      {"build spot off the ground", [](Json& j) { j["buildSpots"][0] = {30, 0, 19}; },
       "buildSpots[0]"},
      {"build spot in a wall", [](Json& j) { j["buildSpots"][3] = {-1.75, 0, 25}; },
       "buildSpots[3]"},
      {"build spot under a ledge",
       [](Json& j) {
         // The block reaches from x -5.5 to -1.5, y 0 to 1 and z 17 to 21. It is added as more
         // ground, so the layout stays well formed and the blame falls on the build spot it
         // covers.
         j["ground"].PushBack({{"center", {-3.5, 0.5, 19}}, {"size", {4, 1, 4}}});
       },
       "buildSpots[0]"},
      {"crystal without health", [](Json& j) { j["crystal"]["maxHealth"] = 0; },
       "crystal.maxHealth"},
      {"drowned ground", [](Json& j) { j["water"]["height"] = 0.5; }, "water.height"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Copied for each case, because a change left over from an earlier case could be blamed
    // instead of the new one.
    Json broken = shipped;
    c.breakIt(broken);
    try {
      // The document is passed in already parsed, and the name beside it is what File() has to
      // return below.
      LoadMapContent(assets, broken, "maps/Broken.json", hero);
      // Reached when nothing was thrown. It records a failure without leaving the loop, so the
      // remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const host::AssetError& error) {
      EXPECT_EQ(error.File(), "maps/Broken.json");
      EXPECT_EQ(error.Field(), c.field) << error.what();
    }
  }
}

// An assets folder of the shipped kinds and a maps/ folder of the test's own.
struct MapsFolder : ::testing::Test {
  // The process id and the test's name keep the folders of parallel runs and of different tests
  // apart, so one cannot delete another's files.
  fs::path root = fs::path(::testing::TempDir()) /
                  ("shardkeep-maps-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path shipped = host::Assets::DefaultRoot();

  MapsFolder() {
    // Clears what an interrupted run may have left, since creating a link or copying a file throws
    // when the target is already there.
    fs::remove_all(root);
    fs::create_directories(root / "maps");
    fs::create_directories(root / "scenes");
    Copy("scenes/bundle.json");
    // The kinds are linked, not copied, so a Write below one of these folders would change the
    // shipped files. Tests write to maps/ and scenes/ instead, which are real folders here.
    for (const char* folder : {"enemies", "towers", "hero", "animators", "states", "projectiles"})
      fs::create_directory_symlink(shipped / folder, root / folder);
  }
  // remove_all deletes a link itself and does not follow it, so the shipped folders survive the
  // cleanup.
  ~MapsFolder() override { fs::remove_all(root); }

  // Throws if the file is already in the folder, so a Copy has to come before a Write of the same
  // file.
  void Copy(const std::string& file) { fs::copy_file(shipped / file, root / file); }
  // Replaces the file if it exists. The temporary stream closes at the end of the statement, so
  // the text is on disk before the next read.
  void Write(const std::string& file, const std::string& text) {
    std::ofstream(root / file) << text;
  }
};

TEST(MapScenes, TheShippedMapsRegisterWithTheirBuildSpots) {
  host::World world;
  host::Assets assets{host::Assets::DefaultRoot()};
  host::LogCapture log;
  const MapScenes scenes = RegisterMapScenes(world, assets);
  // The message is evaluated only when the check fails, so a passing run does not call front() on
  // an empty list.
  EXPECT_TRUE(scenes.ok()) << scenes.errors.front();
  EXPECT_EQ(scenes.registered, (std::vector<std::string>{"Map1", "Map2", "Map3"}));
  for (const std::string& name : scenes.registered) {
    EXPECT_TRUE(host::AsyncSystem::Of(world).HasSceneBuilder(name));
    EXPECT_FALSE(scenes.buildSpots.at(name).empty()) << name;
  }
  EXPECT_TRUE(log.Errors().empty());

  // The bundle names exactly these scenes, by the names the builders go by.
  const auto bundle = LoadSceneBundle(assets);
  const auto refs = bundle->GetDictionnary();
  ASSERT_EQ(refs.size(), 3u);
  // With the size fixed at three, finding three different names proves there is no other entry.
  for (const std::string& name : scenes.registered) EXPECT_EQ(refs.at(name).path, name);
}

TEST_F(MapsFolder, ABrokenMapIsReportedAtRegistrationAndItsSceneFailsToLoad) {
  Copy("maps/Map1.json");
  // Map2 is valid JSON with an empty ground, and Map3 breaks off in the middle of the document.
  // Neither kind of failure may stop the registration of the others.
  Write("maps/Map2.json", R"({"name": "Map2", "ground": [], "crystal": {}})");
  Write("maps/Map3.json", R"({"name": "Map3", )");
  host::World world;
  host::Assets assets{root};
  host::LogCapture log;
  const MapScenes scenes = RegisterMapScenes(world, assets);

  EXPECT_EQ(scenes.registered, std::vector<std::string>{"Map1"});
  // Fatal on purpose, because the lines below index both errors.
  ASSERT_EQ(scenes.errors.size(), 2u);
  EXPECT_FALSE(scenes.ok());
  EXPECT_NE(scenes.errors[0].find("maps/Map2.json: ground:"), std::string::npos)
      << scenes.errors[0];
  EXPECT_NE(scenes.errors[1].find("maps/Map3.json"), std::string::npos) << scenes.errors[1];
  EXPECT_TRUE(log.ContainsError("maps/Map2.json: ground:"));

  // Asked for anyway, the broken map fails like an unknown scene; the working one loads.
  auto failed = host::AsyncSystem::Of(world).LoadScene(world, "Map2");
  auto loaded = host::AsyncSystem::Of(world).LoadScene(world, "Map1");
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(failed.Status(), host::AsyncStatus::Failed);
  EXPECT_EQ(loaded.Status(), host::AsyncStatus::Succeeded);
  EXPECT_NE(world.FindScene("Map1"), nullptr);
  EXPECT_EQ(world.FindScene("Map2"), nullptr);
}

TEST_F(MapsFolder, AMapWhoseGroundLeavesNoNavigationMeshIsRefusedWithTheReason) {
  Copy("maps/Map1.json");
  // Ground too wide to bake at the mesh's resolution: the file reads, but enemies would never
  // walk.
  std::string text = host::Assets(root).Text("maps/Map1.json");
  const std::string size = R"("size": [12, 1, 42])";
  // The search needs the exact spelling and spacing of the shipped file. Checking first turns a
  // reformatted file into a clear failure, where replace would throw on a position of npos.
  ASSERT_NE(text.find(size), std::string::npos);
  text.replace(text.find(size), size.size(), R"("size": [450, 1, 450])");
  Write("maps/Map2.json", [&] {
    std::string copy = text;
    // Six characters are "Map1" with its quotes. The scene has to be renamed, or the map would be
    // refused for its name before its ground came into question.
    copy.replace(copy.find("\"Map1\""), 6, "\"Map2\"");
    return copy;
  }());
  host::World world;
  host::Assets assets{root};
  host::LogCapture log;
  // The list limits registration to these two. The default also tries Map3, which this folder does
  // not have, and that would add a second error.
  const MapScenes scenes = RegisterMapScenes(world, assets, {"Map1", "Map2"});
  EXPECT_EQ(scenes.registered, std::vector<std::string>{"Map1"});
  ASSERT_EQ(scenes.errors.size(), 1u);
  EXPECT_NE(scenes.errors[0].find("maps/Map2.json: ground:"), std::string::npos)
      << scenes.errors[0];
  EXPECT_NE(scenes.errors[0].find("too large; raise cellSize"), std::string::npos)
      << scenes.errors[0];
}

TEST_F(MapsFolder, AMapFileNamingAnotherSceneIsRefused) {
  Copy("maps/Map1.json");
  // The copy still says Map1 inside, so the file's name and the name it states disagree.
  fs::copy_file(root / "maps/Map1.json", root / "maps/Map2.json");
  host::World world;
  host::Assets assets{root};
  host::LogCapture log;
  const MapScenes scenes = RegisterMapScenes(world, assets, {"Map1", "Map2"});
  EXPECT_EQ(scenes.registered, std::vector<std::string>{"Map1"});
  ASSERT_EQ(scenes.errors.size(), 1u);
  EXPECT_NE(scenes.errors[0].find("maps/Map2.json: name:"), std::string::npos)
      << scenes.errors[0];
}

TEST_F(MapsFolder, ABundleWithoutAMapTheFlowNeedsIsRefused) {
  const struct {
    const char* entries;
    // A piece of text that Problem() must contain, not the whole message.
    const char* problem;
  } cases[] = {
      // Three entries are levels 1 to 3: the third level would ask for a scene not there.
      {R"({"nameMonster": "Map1", "refMonster": "Map1"},
          {"nameMonster": "Map2", "refMonster": "Map2"},
          {"nameMonster": "Map4", "refMonster": "Map4"})",
       "Map3"},
      {R"({"nameMonster": "Map2", "refMonster": "Map2"})", "Map1"},
      {"", "names no map"},
  };
  for (const auto& c : cases) {
    // The entries are spliced between the array's brackets, so a case supplies just the objects
    // and the commas between them.
    Write("scenes/bundle.json", std::string(R"({"dictMonster": [)") + c.entries + "]}");
    // Created after the write and anew for each case, so nothing read for the previous bundle can
    // be reused.
    host::Assets assets{root};
    try {
      LoadSceneBundle(assets);
      ADD_FAILURE() << "loaded " << c.entries;
    } catch (const host::AssetError& error) {
      EXPECT_NE(std::string(error.what()).find("scenes/bundle.json"), std::string::npos);
      EXPECT_EQ(error.Field(), "dictMonster");
      EXPECT_NE(error.Problem().find(c.problem), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace shardkeep::content
