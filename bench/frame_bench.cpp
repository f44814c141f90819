// The cost of one 60 Hz frame without drawing, as the number of live enemies grows, with 60
// towers shooting and the hero fighting.

#include <benchmark/benchmark.h>

#include "stress_level.h"

namespace {

void BM_Frame(benchmark::State& state) {
  bench::StressLevel level(static_cast<int>(state.range(0)), 60);
  for (auto _ : state) level.Frame();
  state.counters["live_enemies"] = level.LiveEnemies();
  state.counters["towers"] =
      static_cast<double>(shardkeep::TowerManager::Instance(level.World())->towers().size());
}
BENCHMARK(BM_Frame)
    ->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
BENCHMARK_MAIN();
