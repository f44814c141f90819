/*
 * Pins down the timing of Spawner: a tick at once when switched on, then one per delay of game
 * time until it is switched off. Ticker records ticks and switches without asking for enemies,
 * while the last two tests replace it with TagSpawner, which takes tags from the wave manager and
 * switches itself off when refused. Times are compared with a tolerance of a frame or two, because
 * ticks fall on frame boundaries.
 */
#include <gtest/gtest.h>

#include <vector>

#include "waves_fixture.h"

namespace shardkeep {
namespace {

using testing::kFrame;
using testing::MakeSet;
using testing::OnlyKind;
using testing::TagSpawner;

// A spawner that only notes the game time of each tick and each switch.
struct Ticker : Spawner {
  std::vector<double> ticks;
  std::vector<bool> switches;
  void OnCreated() override {
    // The base sets itself up first; the handlers are added after it and are tied to this object
    // as their owner.
    Spawner::OnCreated();
    onSpawn.Add(*this, [this] { ticks.push_back(GetWorld().GetTime().Now()); });
    isActive.Add(*this, [this](bool value) { switches.push_back(value); });
  }
};

struct SpawnerTest : testing::WavesFixture {
  Ticker& ticker = world.CreateObject("ticker").Add<Ticker>();

  double Now() const { return world.GetTime().Now(); }
};

TEST_F(SpawnerTest, RegistersWithTheWaveManagerWhenEnabled) {
  ASSERT_EQ(waves.spawners.size(), 1u);
  EXPECT_EQ(waves.spawners[0].Get(), &ticker);
}

TEST_F(SpawnerTest, TicksAtOnceThenEveryDelayOfGameTime) {
  ticker.delay = 0.5f;
  const double start = Now();
  ticker.SetActive(true);
  ASSERT_EQ(ticker.ticks.size(), 1u);  // inside the call
  EXPECT_EQ(ticker.ticks[0], start);
  // Covers the ticks due at 0.5, 1.0 and 1.5, which with the immediate one makes four.
  world.RunFor(1.6f);
  ASSERT_EQ(ticker.ticks.size(), 4u);
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(ticker.ticks[i] - start, 0.5 * i, kFrame + 1e-6);

  // At scale 0 game time stands still, so five seconds of running bring no tick. Afterwards 0.5
  // more takes game time from 1.6 to about 2.1, past the tick due at 2.0.
  world.GetTime().SetScale(0);
  world.RunFor(5);
  EXPECT_EQ(ticker.ticks.size(), 4u);
  world.GetTime().SetScale(1);
  world.RunFor(0.5f);
  EXPECT_EQ(ticker.ticks.size(), 5u);

  ticker.SetActive(false);
  world.RunFor(2);
  EXPECT_EQ(ticker.ticks.size(), 5u);
  EXPECT_EQ(ticker.switches, (std::vector<bool>{true, false}));
}

TEST_F(SpawnerTest, SwitchingToTheCurrentValueDoesNothing) {
  ticker.delay = 1;
  // It is off already, so listeners hear nothing.
  ticker.SetActive(false);
  EXPECT_TRUE(ticker.switches.empty());
  ticker.SetActive(true);
  ticker.SetActive(true);
  EXPECT_EQ(ticker.ticks.size(), 1u);
  world.RunFor(1.5f);
  EXPECT_EQ(ticker.ticks.size(), 2u);  // one loop only
  EXPECT_EQ(ticker.switches, (std::vector<bool>{true}));
}

TEST_F(SpawnerTest, TheSecondSpawnerOfAWaveOfOneStaysOnUntilItsNextTick) {
  world.DestroyNow(ticker.Owner());
  TagSpawner& first = AddSpawner(2);
  TagSpawner& second = AddSpawner(2);
  WaveManager::StartSet(world, MakeSet({{1, OnlyKind("a")}}));
  while (!waves.hasWaveStarted()) world.Frame(kFrame);
  const double start = Now();
  EXPECT_EQ(first.tags.size(), 1u);
  // Its first tick was refused while it was still off, so that switch-off did nothing.
  EXPECT_EQ(second.refusals, 1);
  EXPECT_TRUE(second.active());
  // Stops two frames short of the second tick. The next three frames cross it, and both spawners
  // are then refused and switch off.
  world.RunFor(2 - 2 * kFrame);
  EXPECT_TRUE(second.active());
  EXPECT_TRUE(first.active());
  world.RunFor(3 * kFrame);
  EXPECT_FALSE(second.active());
  EXPECT_FALSE(first.active());
  EXPECT_EQ(second.refusals, 2);
  EXPECT_NEAR(Now() - start, 2, 2 * kFrame);
}

TEST_F(SpawnerTest, AWaveOfFiveWithOneSpawnerOfDelayTwo) {
  world.DestroyNow(ticker.Owner());
  TagSpawner& spawner = AddSpawner(2);
  std::vector<double> offAt;
  spawner.isActive.Add([&](bool value) {
    if (!value) offAt.push_back(world.GetTime().Now());
  });
  WaveManager::StartSet(world, MakeSet({{5, OnlyKind("a")}}));
  while (!waves.hasWaveStarted()) world.Frame(kFrame);
  const double start = Now();
  // Five hand-outs fall at 0, 2, 4, 6 and 8 seconds. The spawner learns that the wave is used up
  // only at its next tick, at 10, and 12 seconds leave room to see that it is refused once and
  // stays off.
  world.RunFor(12);
  ASSERT_EQ(spawner.spawnTimes.size(), 5u);
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(spawner.spawnTimes[i] - start, 2.0 * i, kFrame + 1e-6) << "spawn " << i;
  ASSERT_EQ(offAt.size(), 1u);
  EXPECT_NEAR(offAt[0] - start, 10, kFrame + 1e-6);
  EXPECT_EQ(spawner.refusals, 1);
}

}  // namespace
}  // namespace shardkeep
