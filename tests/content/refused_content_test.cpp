/*
 * Runs the content loaders on a spoilt copy of the shipped assets and compares the whole error
 * text. A case gives a file to spoil, an edit, a loader and the message wanted, and the loop
 * restores the copy, applies the edit through Spoil and then loads. The spoilt file and the blamed
 * one can differ: a state list lacking a needed state is blamed on the kind that uses it, while a
 * repeated or unknown name is blamed on the list itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "content/enemy_kind.h"
#include "content/hero_builder.h"
#include "content/map_layout.h"
#include "content/tower_kind.h"
#include "host/assets.h"
#include "support/host/asset_folder.h"
#include "waves/wave_set.h"

namespace shardkeep::content {
namespace {

namespace fs = std::filesystem;
using host::Json;
using Load = std::function<void(host::Assets&)>;

// Content that loads but could never work: a brain without a state its code changes to, a state
// list naming a state twice or one that does not exist, a tower that never shoots, a level that
// can never be won. Each is refused at load with one message naming the file and the field.
class RefusedContent : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so nothing is removed or copied
    // at a root that could not be made.
    ASSERT_TRUE(folder_.Ok());
    folder_.CopyShipped();
  }
  // Rewrites one file of the copy; a file not there yet starts as an empty object.
  void Spoil(const std::string& path, const std::function<void(Json&)>& spoil) {
    Json json = Json::Object{};
    // Read through a temporary Assets, so the one the loader gets later has no part in this read
    // and sees the file as rewritten.
    if (fs::exists(root_ / path)) json = *host::Assets(root_).LoadJson(path);
    spoil(json);
    folder_.Write(path, json.Dump(2));
  }

  testing_support::AssetFolder folder_{"shardkeep_refused"};
  // Initialized from folder_, so it must be declared after it.
  const fs::path root_ = folder_.Root();
};

// The loaders take the Assets as a parameter because each case creates its own after spoiling the
// files.
const Load kGrunt = [](host::Assets& assets) { LoadEnemyKind(assets, "enemies/grunt.json"); };
const Load kMortar = [](host::Assets& assets) { LoadTowerKind(assets, "towers/mortar.json"); };
const Load kMap1 = [](host::Assets& assets) { LoadMapContent(assets, "maps/Map1.json"); };

// Builds an edit that replaces the whole list. The names are captured by value, since the returned
// function outlives this call.
std::function<void(Json&)> States(Json names) {
  return [names](Json& j) { j["states"] = names; };
}

struct RefusedCase {
  const char* what;
  // Relative to the assets root. It may name a file that is not shipped, which Spoil then creates.
  const char* spoilt;
  std::function<void(Json&)> spoil;
  Load load;
  const char* blamed;  // the file the message names
  // Compared for equality together with the file's name, so a change of wording in a loader has to
  // be repeated here.
  const char* message;  // "field: problem"
};

TEST_F(RefusedContent, EachNamesTheFileAndTheField) {
  // A list with known positions, so the indices in the messages do not depend on the shipped file:
  // EAttack is states[1], EIdle is states[4], and a name pushed to the end becomes states[5].
  const char* kAllEnemy = R"(["ETarget", "EAttack", "EDeath", "EReceiveDamage", "EIdle"])";
  const RefusedCase cases[] = {
      {"an enemy without EDeath", "states/enemy.json",
       States({"ETarget", "EAttack", "EReceiveDamage", "EIdle"}), kGrunt, "enemies/grunt.json",
       "states: states/enemy.json does not list EDeath"},
      {"an enemy without ETarget", "states/enemy.json",
       States({"EAttack", "EDeath", "EReceiveDamage"}), kGrunt, "enemies/grunt.json",
       "states: states/enemy.json does not list ETarget"},
      {"an enemy without EAttack", "states/enemy.json",
       States({"ETarget", "EDeath", "EReceiveDamage"}), kGrunt, "enemies/grunt.json",
       "states: states/enemy.json does not list EAttack"},
      {"an enemy without EReceiveDamage", "states/enemy.json",
       States({"ETarget", "EAttack", "EDeath"}), kGrunt, "enemies/grunt.json",
       "states: states/enemy.json does not list EReceiveDamage"},
      {"an enemy state twice", "states/enemy.json",
       [&](Json& j) {
         j["states"] = host::ParseJson(kAllEnemy, "states");
         j["states"].PushBack("EAttack");
       },
       kGrunt, "states/enemy.json",
       "states[5]: \"EAttack\" is listed twice (first as states[1]): a brain keeps one state of "
       "each name"},
      {"an enemy state that does not exist", "states/enemy.json",
       [&](Json& j) {
         j["states"] = host::ParseJson(kAllEnemy, "states");
         // Replaces EIdle, which an enemy can do without, so the unknown name is the one thing
         // left to complain about.
         j["states"][4] = "EFly";
       },
       kGrunt, "states/enemy.json", "states[4]: \"EFly\" is no enemy state"},
      {"a tower's state in an enemy's list", "states/enemy.json",
       [&](Json& j) {
         j["states"] = host::ParseJson(kAllEnemy, "states");
         // TIdle is a real state, but of towers. The list must be checked against the enemy
         // states, not against the states of both kinds.
         j["states"].PushBack("TIdle");
       },
       kGrunt, "states/enemy.json", "states[5]: \"TIdle\" is no enemy state"},
      {"a tower state twice", "states/tower.json",
       States({"TIdle", "TTargeting", "TAttack", "TIdle", "TDeath"}), kMortar,
       "states/tower.json",
       "states[3]: \"TIdle\" is listed twice (first as states[0]): a brain keeps one state of "
       "each name"},
      {"a tower state that does not exist", "states/tower.json",
       States({"TIdle", "TTargeting", "TAttack", "TDeath", "TSleep"}), kMortar,
       "states/tower.json", "states[4]: \"TSleep\" is no tower state"},
      {"a tower without TDeath", "states/tower.json", States({"TIdle", "TTargeting", "TAttack"}),
       kMortar, "towers/mortar.json", "states: states/tower.json does not list TDeath"},
      {"an inner range as wide as the range", "towers/mortar.json",
       [](Json& j) { j["innerRange"] = j["range"]; }, kMortar, "towers/mortar.json",
       "innerRange: must be below range (144), got 144: the tower would never shoot"},
      {"an inner range beyond the range", "towers/mortar.json",
       [](Json& j) { j["innerRange"] = 200; }, kMortar, "towers/mortar.json",
       "innerRange: must be below range (144), got 200: the tower would never shoot"},
      {"a map without waves", "maps/Map1.json",
       [](Json& j) { j["waveSet"]["waves"] = Json::Array{}; }, kMap1, "maps/Map1.json",
       "waveSet.waves: needs at least one wave: the level could never be won"},
      {"a wave set without waves", "waves/empty.json",
       [](Json& j) { j["waves"] = Json::Array{}; },
       [](host::Assets& assets) { assets.Load<WaveSet>("waves/empty.json"); },
       "waves/empty.json", "waves: needs at least one wave: the level could never be won"},
      // A map is refused by the first of its pool's kinds that uses the list.
      {"a map whose enemies lack EDeath", "states/enemy.json",
       States({"ETarget", "EAttack", "EReceiveDamage"}), kMap1, "enemies/grunt.json",
       "states: states/enemy.json does not list EDeath"},
  };
  const fs::path shipped = host::Assets::DefaultRoot();
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an unspoilt copy. The old one must go first, because a recursive copy
    // without an overwrite option throws on a file that exists, and a file added by Spoil would
    // otherwise stay.
    fs::remove_all(root_);
    fs::copy(shipped, root_, fs::copy_options::recursive);
    Spoil(c.spoilt, c.spoil);
    // Created after Spoil, so it cannot hold content from before the edit.
    host::Assets assets(root_);
    try {
      c.load(assets);
      // Records the case as failed and lets the loop go on to the next.
      ADD_FAILURE() << "loaded";
    } catch (const host::AssetError& error) {
      // DisplayName turns the relative path into the form used in messages, so the expected text
      // does not depend on where the temporary folder is.
      EXPECT_EQ(std::string(error.what()), assets.DisplayName(c.blamed) + ": " + c.message);
    }
  }
}

}  // namespace
}  // namespace shardkeep::content
