// The tower queries of a busy level: each enemy's nearest-tower question to the tower registry,
// and each tower's choice of the closest living enemy inside its ring, on the stress level with
// 60 towers and N live enemies. The level is not stepped while timing: the queries see one
// frame's positions.

#include <benchmark/benchmark.h>

#include <vector>

#include "stress_level.h"
#include "towers/t_targeting.h"
#include "towers/tower_brain.h"

namespace {

constexpr int kTowers = 60;

std::vector<host::Vec3> EnemyPositions(const host::World& world) {
  std::vector<host::Vec3> positions;
  for (const host::Ref<shardkeep::Enemy>& entry :
       shardkeep::BrimBehaviour::GAME(world)->map.Get()->GetEnemies())
    if (const shardkeep::Enemy* enemy = entry.Get())
      positions.push_back(enemy->GetTransform().Position());
  return positions;
}

std::vector<shardkeep::TTargeting*> TargetingStates(const host::World& world) {
  std::vector<shardkeep::TTargeting*> states;
  for (const host::Ref<shardkeep::Tower>& entry :
       shardkeep::TowerManager::Instance(world)->towers()) {
    shardkeep::Tower* tower = entry.Get();
    if (!tower || !tower->ai()) continue;
    if (auto* targeting = tower->ai()->GetState<shardkeep::TTargeting>())
      states.push_back(targeting);
  }
  return states;
}

// Every live enemy asks once, as the enemies' targeting state does (without its path test).
void BM_NearestTower(benchmark::State& state) {
  bench::StressLevel level(static_cast<int>(state.range(0)), kTowers);
  const std::vector<host::Vec3> positions = EnemyPositions(level.World());
  for (auto _ : state) {
    for (const host::Vec3& at : positions) {
      float distance = 0;
      benchmark::DoNotOptimize(
          shardkeep::TowerManager::GetNearestTower(level.World(), at, distance));
      benchmark::DoNotOptimize(distance);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(positions.size()));
  state.counters["towers"] =
      static_cast<double>(shardkeep::TowerManager::Instance(level.World())->towers().size());
  state.counters["live_enemies"] = level.LiveEnemies();
}
BENCHMARK(BM_NearestTower)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)
    ->Unit(benchmark::kMicrosecond);

// Every tower picks once, as its targeting state does when it has no living target.
void BM_TowerTargeting(benchmark::State& state) {
  bench::StressLevel level(static_cast<int>(state.range(0)), kTowers);
  const std::vector<shardkeep::TTargeting*> states = TargetingStates(level.World());
  if (states.empty()) return state.SkipWithError("no tower has a targeting state");
  int found = 0;
  for (auto _ : state) {
    for (shardkeep::TTargeting* targeting : states) {
      shardkeep::Enemy* chosen = targeting->GetTarget();
      benchmark::DoNotOptimize(chosen);
      found += chosen != nullptr;
    }
  }
  const double picks = static_cast<double>(state.iterations()) * static_cast<double>(states.size());
  state.SetItemsProcessed(static_cast<long long>(picks));
  state.counters["towers"] = static_cast<double>(states.size());
  state.counters["with_target"] = benchmark::Counter(found / picks);
  state.counters["live_enemies"] = level.LiveEnemies();
}
BENCHMARK(BM_TowerTargeting)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
