// Path queries on the navigation mesh the game bakes for Map3's ground, its zigzag of walls and
// its water: between random points of the walkable ground, one path object refilled.

#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

#include "stress_level.h"

namespace {

// Map3's ground spans x in [-8, 8] and z in [-5, 55].
std::vector<std::pair<host::Vec3, host::Vec3>> RandomTrips(host::Navigation& navigation,
                                                           int count) {
  std::mt19937 random(13);
  std::uniform_real_distribution<float> x(-8, 8), z(-5, 55);
  std::vector<std::pair<host::Vec3, host::Vec3>> trips;
  for (int guesses = 0; static_cast<int>(trips.size()) < count && guesses < count * 20;
       ++guesses) {
    const auto from = navigation.SamplePosition({x(random), 0, z(random)}, 2);
    const auto to = navigation.SamplePosition({x(random), 0, z(random)}, 2);
    if (from && to) trips.emplace_back(*from, *to);
  }
  return trips;
}

void BM_Map3CalculatePath(benchmark::State& state) {
  bench::StressLevel level(0, 0);  // the real map, built as a level is, and nobody on it
  host::Navigation& navigation = host::Navigation::Of(level.World());
  const auto trips = RandomTrips(navigation, 1024);
  if (trips.empty()) return state.SkipWithError("no walkable ground found on Map3");
  host::NavPath path;
  std::size_t next = 0;
  long long complete = 0;
  long long corners = 0;
  for (auto _ : state) {
    const auto& [from, to] = trips[next];
    next = (next + 1) % trips.size();
    navigation.CalculatePath(from, to, host::kNavAllAreas, path);
    complete += path.IsComplete();
    corners += static_cast<long long>(path.corners.size());
    benchmark::DoNotOptimize(path.corners.data());
  }
  const double runs = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.counters["complete"] = benchmark::Counter(static_cast<double>(complete) / runs);
  state.counters["corners"] = benchmark::Counter(static_cast<double>(corners) / runs);
  state.counters["polygons"] = navigation.PolygonCount();
}
BENCHMARK(BM_Map3CalculatePath);

}  // namespace

BENCHMARK_MAIN();
