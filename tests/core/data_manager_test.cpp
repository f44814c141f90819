/*
 * Checks DataManager from two sides: through its own getters and setters, and through the raw
 * prefs underneath, which reveal the exact key and value stored. Level, pseudo and character data
 * live in prefs, while coins stay in the object and are announced through onCoinUpdated. The last
 * test reopens one prefs file from a second world to show that difference.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <vector>

#include "core/data_manager.h"
#include "host/prefs.h"
#include "host/world.h"
#include "support/host/temp_dir.h"

namespace shardkeep {
namespace {

// The members initialise in declaration order: world must come first, since data and prefs are
// references into it.
struct DataFixture : ::testing::Test {
  host::World world;
  DataManager& data = world.CreateObject("data").Add<DataManager>();
  host::Prefs& prefs = world.GetPrefs();
};

TEST_F(DataFixture, AFreshInstallReadsTheDefaults) {
  EXPECT_EQ(data.GetLevel(), 1);
  EXPECT_EQ(data.GetPseudo(), "Player");
  EXPECT_EQ(data.GetNumCharacter(), -1);
  EXPECT_FALSE(data.HasKey(DataManager::LEVEL));  // reading creates nothing
}

TEST_F(DataFixture, KeysCarryTheVersionDigit) {
  // The missing level reads as 1, so one step stores and returns 2.
  EXPECT_EQ(data.NextLevel(), 2);
  EXPECT_EQ(prefs.GetInt("LEVEL1", 0), 2);
  EXPECT_EQ(data.GetLevel(), 2);
  data.SetPseudo("Kim");
  data.SetNumCharacter(4);
  EXPECT_EQ(prefs.GetString("PSEUDO1", ""), "Kim");
  EXPECT_EQ(prefs.GetInt("NUMCHARACTER1", 0), 4);
  EXPECT_EQ(data.GetKey("X"), "X1");
}

TEST_F(DataFixture, PrevLevelStopsAtTheFirst) {
  // The step down from 1 is held at 1 and still written: the raw read, whose fallback is 0, finds
  // 1.
  EXPECT_EQ(data.PrevLevel(), 1);
  EXPECT_EQ(prefs.GetInt("LEVEL1", 0), 1);
  data.NextLevel();
  data.NextLevel();
  EXPECT_EQ(data.PrevLevel(), 2);
}

TEST_F(DataFixture, LevelStepsStopAtTheEndsOfTheIntRange) {
  // Written straight to prefs to reach the limits. Adding 1 to the maximum or taking 1 from the
  // minimum would overflow a signed int, which is undefined behaviour.
  prefs.SetInt("LEVEL1", std::numeric_limits<int>::max());
  EXPECT_EQ(data.NextLevel(), std::numeric_limits<int>::max());
  prefs.SetInt("LEVEL1", std::numeric_limits<int>::min());
  EXPECT_EQ(data.PrevLevel(), 1);
}

TEST_F(DataFixture, CharacterUnlocks) {
  EXPECT_TRUE(data.IsUnlockNumCharacter(0));
  // The key is the name, the character number, then the version digit: character 0 gives
  // NUMCHARACTER01 and character 12 gives NUMCHARACTER121.
  EXPECT_EQ(prefs.GetInt("NUMCHARACTER01", 0), 1);
  EXPECT_FALSE(data.IsUnlockNumCharacter(3));
  data.UnlockNumCharacter(3);
  EXPECT_TRUE(data.IsUnlockNumCharacter(3));
  data.UnlockNumCharacter(12);
  EXPECT_EQ(prefs.GetInt("NUMCHARACTER121", 0), 1);
}

TEST_F(DataFixture, BoolsAreOneOrNotTrue) {
  // Only a stored 1 reads as true. The default of true does not rescue the 2, because it applies
  // to a missing key alone.
  prefs.SetInt("FLAG1", 2);
  EXPECT_FALSE(data.GetBool("FLAG", true));
  EXPECT_TRUE(data.GetBool("MISSING", true));
  data.SetBool("FLAG", true);
  EXPECT_EQ(prefs.GetInt("FLAG1", 0), 1);
}

TEST_F(DataFixture, DeleteAllNeedsForce) {
  data.NextLevel();
  data.DeleteAll(false);
  EXPECT_EQ(data.GetLevel(), 2);
  data.DeleteAll(true);
  EXPECT_EQ(data.GetLevel(), 1);
}

TEST_F(DataFixture, CoinEventsOnlyOnChange) {
  std::vector<int> heard;
  data.onCoinUpdated.Add([&](int c) { heard.push_back(c); });
  // Coins start at 0, so this is no change and stays silent, as does the repeated 200.
  data.SetCoin(0);
  data.SetCoin(200);
  data.SetCoin(200);
  data.SetCoin(190);
  EXPECT_EQ(heard, (std::vector<int>{200, 190}));
}

TEST(DataManagerFile, ProgressSurvivesARestartButCoinsDoNot) {
  const testing_support::TempDir temp("shardkeep-data");
  ASSERT_TRUE(temp.Ok());
  const std::filesystem::path& dir = temp.Path();
  {
    host::World world;
    world.SetPrefs(std::make_unique<host::Prefs>(dir / "prefs.json"));
    auto& data = world.CreateObject("data").Add<DataManager>();
    data.NextLevel();
    data.SetCoin(500);
  }
  {
    host::World world;
    world.SetPrefs(std::make_unique<host::Prefs>(dir / "prefs.json"));
    auto& data = world.CreateObject("data").Add<DataManager>();
    EXPECT_EQ(data.GetLevel(), 2);
    EXPECT_EQ(data.coin(), 0);
  }
}

}  // namespace
}  // namespace shardkeep
