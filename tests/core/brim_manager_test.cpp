/*
 * Runs BrimManager in small worlds to pin down its launch count, sample answers, install id and
 * game reports. A restart is played by building a new World over the same prefs.json in a
 * temporary folder, so whatever one launch leaves for the next travels through that file. A world
 * that gets no such file plays a fresh install.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "host/log.h"
#include "host/prefs.h"
#include "host/random.h"
#include "support/game/home_fixture.h"
#include "support/host/temp_dir.h"

namespace shardkeep {
namespace {

TEST(PublisherKit, CountsLaunchesAndKeepsItsSampleAnswersPerInstall) {
  const testing_support::TempDir temp("shardkeep-kit");
  ASSERT_TRUE(temp.Ok());
  const std::filesystem::path& dir = temp.Path();
  bool firstAnswer = false;
  for (int launch = 1; launch <= 3; ++launch) {
    host::World world{"Home"};
    // LaunchCount is checked below without running a frame, so adding the kit already settles it.
    // The file-backed prefs therefore have to be in place before that.
    world.SetPrefs(std::make_unique<host::Prefs>(dir / "prefs.json"));
    world.GetRandom().Seed(launch);  // a new seed each run must not change the install's answer
    auto& kit = world.CreateObject("kit").Add<BrimManager>();
    auto& game = world.CreateObject("game").Add<Game>();
    EXPECT_EQ(BrimBehaviour::BRIMMANAGER(world), &kit);
    EXPECT_EQ(kit.LaunchCount(), launch);
    EXPECT_EQ(kit.IsFirstTimeAppLaunched(), launch == 1);
    bool answer = game.AB_TowerMenu();
    if (launch == 1) firstAnswer = answer;
    EXPECT_EQ(answer, firstAnswer);
    EXPECT_EQ(game.AB_TowerMenu(), answer);
  }
}

TEST(PublisherKit, SampleAnswersDifferAcrossInstalls) {
  int inSample = 0;
  for (int install = 0; install < 40; ++install) {
    host::World world;
    world.GetRandom().Seed(install);
    auto& kit = world.CreateObject("kit").Add<BrimManager>();
    // Each world has its own prefs and seed, so no answer carries over from the install before.
    inSample += kit.AbTesting().IsPlayerSample("tower-menu") ? 1 : 0;
  }
  // The bounds are loose: 6 to 34 of 40 pass. They catch answers that hardly vary without
  // demanding an exact split.
  EXPECT_GT(inSample, 5);
  EXPECT_LT(inSample, 35);
}

// The install id is the kit's own draw: the game's seeded numbers are the same whether this
// launch is the install's first or a later one, and a fresh install repeats with the seed.
TEST(PublisherKit, AFirstLaunchLeavesTheGamesSeededNumbersAlone) {
  const testing_support::TempDir temp("shardkeep-kit-seed");
  ASSERT_TRUE(temp.Ok());
  const std::filesystem::path& dir = temp.Path();
  constexpr std::uint64_t kSeed = 99;
  std::optional<int> firstId;
  for (const char* launch : {"first", "later"}) {
    SCOPED_TRACE(launch);
    host::World world{"Home"};
    world.SetPrefs(std::make_unique<host::Prefs>(dir / "prefs.json"));
    world.GetRandom().Seed(kSeed);
    world.CreateObject("kit").Add<BrimManager>();
    // A reference generator the kit never touches. If creating the kit drew from the world's
    // generator or reseeded it, the eight draws compared below would drift apart.
    host::Random expected(kSeed);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(world.GetRandom().NextBits(), expected.NextBits());
    const int id = world.GetPrefs().GetInt(BrimManager::INSTALL_KEY, 0);
    // 0 is the fallback given to GetInt, so any other value shows that an id was stored.
    EXPECT_NE(id, 0);
    if (firstId) {
      EXPECT_EQ(id, *firstId) << "the stored id stays";
    }
    firstId = id;
  }

  host::World fresh{"Home"};
  fresh.GetRandom().Seed(kSeed);
  fresh.CreateObject("kit").Add<BrimManager>();
  EXPECT_EQ(fresh.GetPrefs().GetInt(BrimManager::INSTALL_KEY, 0), *firstId)
      << "a fresh install with the same seed draws the same id";
}

TEST(PublisherKit, ReportsGamesToTheLogAndListeners) {
  host::World world;
  auto& kit = world.CreateObject("kit").Add<BrimManager>();
  int finished = 0;
  // A win adds 10 and a loss 1, so one of each gives 11, while two alike would give 20 or 2.
  kit.Analytics().onGameFinished.Add([&](bool win, float) { finished += win ? 10 : 1; });
  host::LogCapture log;
  kit.OnGameStarted(2);
  kit.Analytics().OnGameFinished(true, 0);
  kit.Analytics().OnGameFinished(false, 0);
  EXPECT_TRUE(log.Contains("game started: level 2"));
  EXPECT_TRUE(log.Contains("game finished: won"));
  EXPECT_EQ(finished, 11);
}

}  // namespace
}  // namespace shardkeep
