/*
 * Follows a wave set through WaveManager: the timer before the first wave, the hand-out of tags,
 * the count of deaths, and the end of a wave or the win. StartSet begins the timer, invoking
 * onWaveStart begins a wave, PopEnemy gives out its tags and OnEnemyDeath brings it to its end.
 * Hand-outs and deaths are counted apart, so a wave whose tags are used up keeps running until
 * enough deaths are reported. The fixture counts starts, ends and menu displays, and most tests
 * play the spawners' part themselves through Pop and Deaths.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/map.h"
#include "host/log.h"
#include "host/random.h"
#include "waves_fixture.h"

namespace shardkeep {
namespace {

using testing::kFrame;
using testing::MakeSet;
using testing::OnlyKind;
using testing::TagSpawner;

struct WaveManagerTest : testing::WavesFixture {
  // Asks for a tag outside any spawner.
  std::string Pop(bool expected) {
    // Filled beforehand so that an empty result proves a refused request clears the caller's
    // string instead of leaving it untouched.
    std::string tag = "stale";
    EXPECT_EQ(WaveManager::PopEnemy(world, tag), expected);
    return tag;
  }
};

TEST_F(WaveManagerTest, FirstWaveStartsOneSecondOfGameTimeAfterTheSet) {
  std::vector<float> timer;
  waves.onTimerUpdate = [&](float value) { timer.push_back(value); };
  WaveManager::StartSet(world, MakeSet({{3, OnlyKind("a")}}));
  world.RunFor(0.5f);
  world.GetTime().SetScale(0);  // paused: the timer waits
  world.RunFor(5);
  EXPECT_FALSE(waves.hasWaveStarted());
  world.GetTime().SetScale(1);
  // With the half second before the pause this makes one second less two frames, so the wave must
  // still be waiting. Three more frames carry it over.
  world.RunFor(0.5f - 2 * kFrame);
  EXPECT_FALSE(waves.hasWaveStarted());
  EXPECT_EQ(waveStarts, 0);
  world.RunFor(3 * kFrame);
  EXPECT_TRUE(waves.hasWaveStarted());
  EXPECT_EQ(waveStarts, 1);
  ASSERT_FALSE(timer.empty());
  // The timer reports elapsed time: it climbs, never steps back, and its last report is the full
  // delay.
  EXPECT_FLOAT_EQ(timer.back(), WaveManager::DELAY_FIRST_WAVE);
  for (std::size_t i = 1; i < timer.size(); ++i) EXPECT_GE(timer[i], timer[i - 1]);
}

TEST_F(WaveManagerTest, APendingTimerIsKilledNotCompleted) {
  // A second set restarts the wait from its own call.
  WaveManager::StartSet(world, MakeSet({{3, OnlyKind("a")}}));
  world.RunFor(0.6f);
  WaveManager::StartSet(world, MakeSet({{2, OnlyKind("b")}}));
  // Now 1.2 seconds after the first set, whose timer would have run out at 1.0, but only 0.6 after
  // the second. The next half second takes the second to 1.1 and starts its wave.
  world.RunFor(0.6f);
  EXPECT_EQ(waveStarts, 0);
  world.RunFor(0.5f);
  EXPECT_EQ(waveStarts, 1);
  EXPECT_EQ(Pop(true), "b");

  // Leaving Playing kills a pending timer for good.
  WaveManager::StartSet(world, MakeSet({{3, OnlyKind("a")}}));
  world.RunFor(0.5f);
  // Half a second into the wait, so a surviving timer would fire well within the three seconds
  // that follow.
  game.SetState(Game::States::Lose);
  world.RunFor(3);
  EXPECT_EQ(waveStarts, 1);
}

TEST_F(WaveManagerTest, NothingIsHandedOutOutsideARunningWave) {
  EXPECT_EQ(Pop(false), "");  // no set at all
  WaveManager::StartSet(world, MakeSet({{1, OnlyKind("a")}, {1, OnlyKind("b")}}));
  EXPECT_EQ(Pop(false), "");  // the pre-wave timer runs
  world.RunFor(1.1f);
  EXPECT_EQ(Pop(true), "a");
  EXPECT_EQ(Pop(false), "");  // wave used up, still running
  Deaths(1);
  EXPECT_FALSE(waves.hasWaveStarted());
  EXPECT_EQ(Pop(false), "");  // between waves
  // Invoking the event is itself the request: the manager listens to it and begins the next wave.
  waves.onWaveStart.Invoke();
  EXPECT_EQ(Pop(true), "b");
}

TEST_F(WaveManagerTest, AWaveOfThreeWithTwoSpawnersHandsOutExactlyThree) {
  TagSpawner& first = AddSpawner(0.5f);
  TagSpawner& second = AddSpawner(0.7f);
  ASSERT_EQ(waves.spawners.size(), 2u);
  StartFirstWave(MakeSet({{3, OnlyKind("a")}}));
  // Both take one tag at the start and the first takes the third at 0.5. The second is refused at
  // 0.7 and the first at 1.0, so both are off long before five seconds pass.
  world.RunFor(5);
  EXPECT_EQ(first.tags.size() + second.tags.size(), 3u);
  EXPECT_FALSE(first.active());
  EXPECT_FALSE(second.active());
  EXPECT_EQ(Pop(false), "");
  EXPECT_TRUE(waves.hasWaveStarted());  // running until the deaths are counted
}

// Each hand-out is one roll of 0..100; the world's generator is mirrored to know the rolls.
TEST_F(WaveManagerTest, RollsPickTheFirstBandThatHoldsThem) {
  struct Case {
    const char* name;
    std::vector<EnemyTable> enemies;
    // The highest roll that must give "first"; anything above it must give "second". In the
    // overlapping case rolls 50 to 60 lie in both bands and the earlier entry wins. In the
    // fractional case 60.5 lies between two whole rolls, so 61 is the first to go to the second
    // band.
    int lastRollOfFirst;
  };
  const Case cases[] = {
      {"adjacent", {{"first", 60, 0}, {"second", 100, 61}}, 60},
      {"overlapping", {{"first", 60, 0}, {"second", 100, 50}}, 60},
      {"fractional", {{"first", 60.5f, 0}, {"second", 100, 60.5f}}, 60},
  };
  constexpr int kDraws = 3000;
  for (const Case& c : cases) {
    // Both generators start from the same seed and must stay in step: one other draw from the
    // world's generator before or between the hand-outs would shift the expected rolls.
    world.GetRandom().Seed(1234);
    host::Random mirror(1234);
    WaveManager::StartSet(world, MakeSet({{kDraws, c.enemies}}));
    world.RunFor(1.1f);
    ASSERT_TRUE(waves.hasWaveStarted());
    std::set<int> seen;
    for (int i = 0; i < kDraws; ++i) {
      // The upper bound is exclusive, so this gives 0 to 100, which are the 101 values counted
      // below.
      const int roll = mirror.Range(0, 101);
      seen.insert(roll);
      const std::string expected = roll <= c.lastRollOfFirst ? "first" : "second";
      ASSERT_EQ(Pop(true), expected) << c.name << ", roll " << roll;
    }
    EXPECT_EQ(seen.size(), 101u) << c.name;  // every roll, both ends and the edges included
    EXPECT_EQ(Pop(false), "");
  }
}

TEST_F(WaveManagerTest, ThreeWavesEndTwiceThenWin) {
  TagSpawner& spawner = AddSpawner(0.1f);
  StartFirstWave(MakeSet({{1, OnlyKind("a")}, {2, OnlyKind("b")}, {3, OnlyKind("c")}}));
  world.RunFor(1);
  for (int wave = 1; wave <= 2; ++wave) {
    // All but the last death of the wave: none for the first wave of one, one for the second wave
    // of two. The wave must not end until the next death.
    Deaths(wave - 1);
    EXPECT_EQ(waveEnds, wave - 1);
    Deaths(1);
    EXPECT_EQ(waveEnds, wave);
    EXPECT_EQ(buildMenu.displays, wave);
    EXPECT_FALSE(waves.hasWaveStarted());
    waves.onWaveStart.Invoke();  // the player's start button
    // Long enough for the spawner, at a tenth of a second per tick, to hand out even the third
    // wave's three tags.
    world.RunFor(1);
  }
  EXPECT_EQ(spawner.tags, (std::vector<std::string>{"a", "b", "b", "c", "c", "c"}));
  Deaths(2);
  EXPECT_EQ(winMenu.displays, 0);
  Deaths(1);
  EXPECT_EQ(winMenu.displays, 1);
  // The last wave leads to the win menu instead of a wave end, so the end count and the build menu
  // stay at two.
  EXPECT_EQ(waveEnds, 2);
  EXPECT_EQ(buildMenu.displays, 2);
  EXPECT_TRUE(waves.hasWaveStarted());  // left as it was
}

TEST_F(WaveManagerTest, AOneWaveSetWinsAndLeavesItsSpawnersAlone) {
  TagSpawner& spawner = AddSpawner(10);
  StartFirstWave(MakeSet({{2, OnlyKind("a")}}));
  EXPECT_TRUE(spawner.active());
  // The spawner has handed out one tag of two, as its next tick is ten seconds away. Two reported
  // deaths still finish the wave, since deaths alone decide its end.
  Deaths(2);
  EXPECT_EQ(winMenu.displays, 1);
  EXPECT_EQ(waveEnds, 0);
  EXPECT_EQ(buildMenu.displays, 0);
  EXPECT_TRUE(spawner.active());
}

TEST_F(WaveManagerTest, StartingAgainMidWaveRestartsItsCounters) {
  StartFirstWave(MakeSet({{3, OnlyKind("a")}, {1, OnlyKind("b")}}));
  Pop(true);
  Pop(true);
  Deaths(2);
  waves.onWaveStart.Invoke();
  // The restart repeats the same wave with its full amount: three "a" again, neither the one left
  // over nor the "b" of the next wave.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Pop(true), "a");
  Pop(false);
  // The two deaths before the restart no longer count, so three new ones are needed.
  Deaths(2);
  EXPECT_EQ(waveEnds, 0);
  Deaths(1);
  EXPECT_EQ(waveEnds, 1);
}

TEST_F(WaveManagerTest, LeavingPlayingEndsTheWave) {
  TagSpawner& spawner = AddSpawner(10);
  StartFirstWave(MakeSet({{5, OnlyKind("a")}}));
  ASSERT_TRUE(spawner.active());
  game.SetState(Game::States::Lose);
  EXPECT_FALSE(waves.hasWaveStarted());
  EXPECT_FALSE(spawner.active());
  EXPECT_EQ(Pop(false), "");
}

TEST_F(WaveManagerTest, DeadSpawnersAreDroppedWhenAWaveStartsOrEnds) {
  TagSpawner& kept = AddSpawner(10);
  TagSpawner& gone = AddSpawner(10);
  TagSpawner& alsoGone = AddSpawner(10);
  world.DestroyNow(gone.Owner());
  // Two waves, because the end of the last one wins the game and leaves the spawners as they are,
  // so the clean-up at a wave's end could not be seen.
  StartFirstWave(MakeSet({{1, OnlyKind("a")}, {1, OnlyKind("a")}}));
  ASSERT_EQ(waves.spawners.size(), 2u);
  EXPECT_TRUE(kept.active());
  world.DestroyNow(alsoGone.Owner());
  Deaths(1);  // the end of the first wave
  ASSERT_EQ(waves.spawners.size(), 1u);
  EXPECT_EQ(waves.spawners[0].Get(), &kept);
  EXPECT_FALSE(kept.active());
}

TEST_F(WaveManagerTest, RequestsWithoutASetAreIgnored) {
  host::LogCapture log;
  waves.onWaveStart.Invoke();
  Deaths(3);
  EXPECT_FALSE(waves.hasWaveStarted());
  EXPECT_EQ(waveEnds, 0);
  WaveManager::StartSet(world, nullptr);
  world.RunFor(2);
  // The one start is the Invoke at the top, counted by the fixture's own listener although no wave
  // began. A null set starts no timer and so adds none.
  EXPECT_EQ(waveStarts, 1);
  EXPECT_TRUE(log.ContainsError("no wave set"));
}

// The map starts its set on the manager of the moment: once the manager is gone nobody hears
// the request, and the next manager hears it alone.
TEST_F(WaveManagerTest, TheMapsFirstWaveGoesToTheCurrentManagerOnly) {
  Map& map = world.CreateScene("Map1").CreateObject("Map1").Add<Map>();
  map.waveSet = MakeSet({{2, OnlyKind("a")}});
  map.StartFirstWave();
  world.RunFor(WaveManager::DELAY_FIRST_WAVE + 2 * kFrame);
  EXPECT_TRUE(waves.hasWaveStarted());
  EXPECT_EQ(waveStarts, 1);

  world.Destroy(waves);
  world.Frame(kFrame);
  map.StartFirstWave();  // nobody runs waves now
  world.RunFor(2);
  WaveManager& next = world.CreateObject("next waves").Add<WaveManager>();
  ASSERT_EQ(WaveManager::Instance(world), &next);
  int nextStarts = 0;
  next.onWaveStart.Add([&] { ++nextStarts; });
  map.StartFirstWave();
  // Just one start is heard: the request made while there was no manager was not kept for the new
  // one.
  world.RunFor(WaveManager::DELAY_FIRST_WAVE + 2 * kFrame);
  EXPECT_TRUE(next.hasWaveStarted());
  EXPECT_EQ(nextStarts, 1);
}

}  // namespace
}  // namespace shardkeep
