// Path queries, bakes, placed obstacles and agent frames on a map-sized mesh: 60 x 60 units of
// ground cut by a river with two bridges, a ramp up to a raised yard, and a dozen box obstacles.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "host/navigation.h"
#include "host/world.h"

namespace {

using host::Vec3;

// Lays out one fixed piece of ground that the benchmarks below all bake, so their figures describe
// the same mesh. Path and agent benchmarks then draw start and end points from the baked mesh
// through RandomTrips, while the others query or alter it directly. The random generators here
// have constant seeds, which keeps obstacles, trips and sample points the same from run to run.
// Each benchmark bakes before it queries, and those that need a finished mesh stop if the bake
// fails.
host::NavGeometry MapGeometry() {
  host::NavGeometry geometry;
  // West and east banks with a 4-unit river between x = -2 and x = 2.
  geometry.AddBox({-16, -0.5f, 0}, {28, 1, 60});
  geometry.AddBox({16, -0.5f, 0}, {28, 1, 60});
  // Each bridge spans x from -3 to 3, overlapping both banks by one unit, and its top lies at y =
  // 0, level with them, so there is no gap or step to cross.
  geometry.AddBox({0, -0.25f, -15}, {6, 0.5f, 3}, host::QuatIdentity(), 1);
  geometry.AddBox({0, -0.25f, 15}, {6, 0.5f, 3}, host::QuatIdentity(), 1);
  // A yard two units up in the north-east corner, reached by a ramp.
  geometry.AddBox({22, 1, 22}, {12, 2, 12});
  // The ramp climbs 2 units over a run of 7, from x = 9 at ground level to x = 16, the yard's west
  // edge; that is about 16 degrees.
  const float angle = std::atan2(2.0f, 7.0f);
  const Vec3 normal{-std::sin(angle), std::cos(angle), 0};
  // The box is 0.4 thick, so moving its centre 0.2 against the normal puts the top face, not the
  // middle, through (12.5, 1). The slope is about 7.28 long; 7.6 lets both ends overlap what they
  // join.
  geometry.AddBox(Vec3{12.5f, 1, 22} - normal * 0.2f, {7.6f, 0.4f, 3},
                  host::EulerDegrees(0, 0, glm::degrees(angle)));
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(-26, 26), side(1.5f, 4), yaw(0, 180);
  for (int placed = 0; placed < 12;) {
    const Vec3 center{place(random), 1, place(random)};
    // Rejected centres don't count towards the twelve. A side is at most 4, so a corner reaches at
    // most about 2.83 from its centre: with |x| at least 5, no box gets over the river, whatever
    // its yaw.
    if (std::abs(center.x) < 5 || (center.x > 14 && center.z > 14)) continue;
    geometry.AddObstacleBox(center, {side(random), 2, side(random)},
                            host::EulerDegrees(0, yaw(random), 0));
    ++placed;
  }
  return geometry;
}

// Keeps drawing until `count` pairs have both ends on the mesh, so it must be given a baked mesh
// with ground in reach of the guesses.
std::vector<std::pair<Vec3, Vec3>> RandomTrips(host::Navigation& navigation, int count) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-29, 29);
  std::vector<std::pair<Vec3, Vec3>> trips;
  while (static_cast<int>(trips.size()) < count) {
    const auto from = navigation.SamplePosition({coordinate(random), 0, coordinate(random)}, 3);
    const auto to = navigation.SamplePosition({coordinate(random), 0, coordinate(random)}, 3);
    if (from && to) trips.emplace_back(*from, *to);
  }
  return trips;
}

void BM_Bake(benchmark::State& state) {
  const host::NavGeometry geometry = MapGeometry();
  host::Navigation navigation;
  for (auto _ : state) {
    if (!navigation.Bake(geometry)) state.SkipWithError("bake failed");
  }
  state.counters["polygons"] = navigation.PolygonCount();
}
BENCHMARK(BM_Bake)->Unit(benchmark::kMillisecond);

// A tower placed and then removed: each cuts the mesh anew, which the next query waits for.
void BM_PlaceObstacle(benchmark::State& state) {
  host::Navigation navigation;
  if (!navigation.Bake(MapGeometry())) return state.SkipWithError("bake failed");
  const host::NavObstacle tower{{-10, 1, -8}, {1.8f, 2, 1.8f}, host::QuatIdentity()};
  for (auto _ : state) {
    const std::uint32_t id = navigation.AddObstacle(tower);
    // The query is inside the timed loop so that the cost of the cut is counted with the change
    // that caused it.
    benchmark::DoNotOptimize(navigation.SamplePosition({-10, 0, -5}, 1));
    navigation.RemoveObstacle(id);
    benchmark::DoNotOptimize(navigation.SamplePosition({-10, 0, -5}, 1));
  }
  // Two items per iteration: one placing and one removal.
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PlaceObstacle)->Unit(benchmark::kMillisecond);

void BM_CalculatePath(benchmark::State& state) {
  host::Navigation navigation;
  if (!navigation.Bake(MapGeometry())) return state.SkipWithError("bake failed");
  const auto trips = RandomTrips(navigation, 1024);
  host::NavPath path;
  std::size_t next = 0;
  int complete = 0;
  for (auto _ : state) {
    const auto& [from, to] = trips[next];
    next = (next + 1) % trips.size();
    navigation.CalculatePath(from, to, host::kNavAllAreas, path);
    // Divided by the iterations below, this gives the share of queries whose path was complete.
    complete += path.IsComplete();
    benchmark::DoNotOptimize(path.corners.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["complete"] =
      benchmark::Counter(static_cast<double>(complete) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CalculatePath);

void BM_SamplePosition(benchmark::State& state) {
  host::Navigation navigation;
  if (!navigation.Bake(MapGeometry())) return state.SkipWithError("bake failed");
  std::mt19937 random(5);
  std::uniform_real_distribution<float> coordinate(-29, 29);
  std::vector<Vec3> points(1024);
  // Points are drawn before the loop, so the timing leaves out the random generator.
  for (Vec3& p : points) p = {coordinate(random), 0.5f, coordinate(random)};
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(navigation.SamplePosition(points[next], 2));
    next = (next + 1) % points.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SamplePosition);

// One frame of many walking agents, keeping clear of each other or not; those that arrive are
// sent somewhere else, as enemies replanning would be.
void BM_AgentFrame(benchmark::State& state) {
  host::World world;
  host::Navigation& navigation = host::Navigation::Of(world);
  if (!navigation.Bake(MapGeometry())) return state.SkipWithError("bake failed");
  const auto trips = RandomTrips(navigation, 4096);
  const int count = static_cast<int>(state.range(0));
  const bool avoid = state.range(1) != 0;
  std::vector<host::NavAgent*> agents;
  for (int i = 0; i < count; ++i) {
    auto& object = world.CreateObject("walker");
    object.GetTransform().SetPosition(trips[i].first);
    auto& agent = object.Add<host::NavAgent>();
    agent.avoidOthers = avoid;
    agent.SetDestination(trips[i].second);
    agents.push_back(&agent);
  }
  // The first `count` trips gave the agents their starts, so new destinations begin after them and
  // wrap at the end. `count` has to stay below the 4096 trips.
  std::size_t next = static_cast<std::size_t>(count);
  for (auto _ : state) {
    world.Frame(1.0f / 60.0f);
    for (host::NavAgent* agent : agents) {
      // Standing still is taken as having arrived. Only the trip's end is used: the agent sets off
      // from where it stands.
      if (agent->Velocity() != host::kVecZero) continue;
      agent->SetDestination(trips[next].second);
      next = (next + 1) % trips.size();
    }
  }
  // Items are agent frames: 2000 agents make 2000 per iteration.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AgentFrame)
    ->ArgNames({"agents", "avoid"})
    ->Args({2000, 1})
    ->Args({2000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
