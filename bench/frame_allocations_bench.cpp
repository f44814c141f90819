// Heap allocations per 60 Hz frame in the steady state of the stress level, split by whose code
// made them, and per sweep of the tower and enemy queries. Every allocation of the program is
// counted here (see alloc_counter.h), so this is its own program.
//
// Two marker systems bracket the engine's frame systems (physics, navigation agents, animators,
// interface): one is put in before anything is built, so it runs first, the other after the
// level is built, so it runs last. Between them the engine is running; elsewhere it is the game
// (brains, towers, enemies, routines, tweens, destruction), told apart by the world's phase.
// Game callbacks made from inside an engine system (trigger contacts, animation events) count
// as the engine's.

#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "stress_level.h"
#include "towers/t_targeting.h"
#include "towers/tower_brain.h"

namespace {

constexpr int kPhases = 9;            // host::FramePhase values
constexpr int kEngineBuckets = 10;    // 10 + phase: inside the engine's frame systems
constexpr int kWarmUpFrames = 60;     // on top of the stress level's own five seconds
constexpr int kCountedFrames = 300;

host::World* countedWorld = nullptr;
bool inEngine = false;

int Classify() {
  if (!countedWorld) return 0;
  const int phase = static_cast<int>(countedWorld->Phase());
  return inEngine ? kEngineBuckets + phase : phase;
}

// Flags the engine's frame systems as running (first marker) or done (last marker).
class SectionMarker final : public host::FrameSystem {
 public:
  explicit SectionMarker(bool engineFollows) : engineFollows_(engineFollows) {}
  void BeginFrame(host::World&) override { Mark(); }
  void PhysicsStep(host::World&, float) override { Mark(); }
  void Advance(host::World&) override { Mark(); }
  void Draw(host::World&) override { Mark(); }
  void EndFrame(host::World&) override { Mark(); }

 private:
  void Mark() { inEngine = engineFollows_; }
  bool engineFollows_;
};

void BM_FrameAllocations(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  bench::alloc::classify.store(&Classify, std::memory_order_relaxed);
  bench::StressLevel level(enemies, 60, [](host::World& world) {
    world.AddSystem<SectionMarker>(true);
  });
  level.World().AddSystem<SectionMarker>(false);
  countedWorld = &level.World();
  for (int i = 0; i < kWarmUpFrames; ++i) level.Frame();

  long long before[bench::alloc::kBuckets];
  for (auto _ : state) {
    for (int b = 0; b < bench::alloc::kBuckets; ++b) before[b] = bench::alloc::InBucket(b);
    const long long totalBefore = bench::alloc::Total();
    for (int i = 0; i < kCountedFrames; ++i) level.Frame();
    const long long total = bench::alloc::Total() - totalBefore;
    auto in = [&](int b) { return bench::alloc::InBucket(b) - before[b]; };
    auto perFrame = [](long long count) {
      return benchmark::Counter(static_cast<double>(count) / kCountedFrames);
    };

    long long game = 0;
    for (int phase = 1; phase < kPhases; ++phase) game += in(phase);
    long long engine = 0;
    for (int phase = 0; phase < kPhases; ++phase) engine += in(kEngineBuckets + phase);
    const int physics = kEngineBuckets + static_cast<int>(host::FramePhase::Physics);
    const int advance = kEngineBuckets + static_cast<int>(host::FramePhase::Advance);

    state.counters["total/frame"] = perFrame(total);
    // Brains, towers, enemies, projectiles, routines and tweens: the game's own frame.
    state.counters["game/frame"] = perFrame(game);
    auto inPhase = [&](host::FramePhase phase) { return in(static_cast<int>(phase)); };
    state.counters["game.physics_steps"] = perFrame(inPhase(host::FramePhase::Physics));
    state.counters["game.first_frame"] = perFrame(inPhase(host::FramePhase::FirstFrame));
    state.counters["game.update"] = perFrame(inPhase(host::FramePhase::Update));
    state.counters["game.routines_tweens"] = perFrame(inPhase(host::FramePhase::Advance));
    state.counters["game.after_update"] = perFrame(inPhase(host::FramePhase::AfterUpdate));
    state.counters["game.end_of_frame"] = perFrame(inPhase(host::FramePhase::EndOfFrame));
    state.counters["engine.physics"] = perFrame(in(physics));
    state.counters["engine.agents_animators"] = perFrame(in(advance));
    state.counters["engine.other"] = perFrame(engine - in(physics) - in(advance));
    // The hero's swing order and the top-up's spawns and paths, outside the world's frame.
    state.counters["harness/frame"] = perFrame(in(0));
  }
  countedWorld = nullptr;
  bench::alloc::classify.store(nullptr, std::memory_order_relaxed);
  state.counters["live_enemies"] = level.LiveEnemies();
}
BENCHMARK(BM_FrameAllocations)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// One sweep of the queries the game makes: every tower picks its target in the ring, every enemy
// asks for its nearest tower.
void BM_QueryAllocations(benchmark::State& state) {
  bench::StressLevel level(static_cast<int>(state.range(0)), 60);
  host::World& world = level.World();
  shardkeep::Map* map = shardkeep::BrimBehaviour::GAME(world)->map.Get();
  const auto& towers = shardkeep::TowerManager::Instance(world)->towers();
  long long allocations = 0;
  long long sweeps = 0;
  for (auto _ : state) {
    const long long before = bench::alloc::Total();
    for (const host::Ref<shardkeep::Tower>& entry : towers) {
      shardkeep::Tower* tower = entry.Get();
      if (!tower || !tower->ai()) continue;
      auto* targeting = tower->ai()->GetState<shardkeep::TTargeting>();
      if (targeting) benchmark::DoNotOptimize(targeting->GetTarget());
    }
    for (const host::Ref<shardkeep::Enemy>& entry : map->GetEnemies()) {
      const shardkeep::Enemy* enemy = entry.Get();
      if (!enemy) continue;
      float distance = 0;
      benchmark::DoNotOptimize(
          shardkeep::TowerManager::GetNearestTower(world, enemy->GetTransform().Position(),
                                                   distance));
    }
    allocations += bench::alloc::Total() - before;
    ++sweeps;
  }
  state.counters["allocs/sweep"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(sweeps));
  state.counters["towers"] = static_cast<double>(towers.size());
  state.counters["live_enemies"] = level.LiveEnemies();
}
BENCHMARK(BM_QueryAllocations)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
