// How much faster than real time a headless run plays: the bot plays Map1 from the home screen
// to the end of the level (seed 1, a fresh data folder each run), and game seconds are divided
// by the wall seconds spent stepping frames. Building the session is timed apart.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/autoplay_bot.h"
#include "app/game_session.h"
#include "host/world.h"

namespace {

constexpr long kFrameLimit = 60L * 60 * 20;  // twenty game minutes: the bot is stuck

class TempDir {
 public:
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("shardkeep-autoplay-bench-" + std::to_string(::getpid()) + "-" +
             std::to_string(counter_++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

void BM_AutoplayMap1(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  double gameSeconds = 0, stepSeconds = 0, buildSeconds = 0;
  long frames = 0;
  std::string result;
  for (auto _ : state) {
    TempDir data;
    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.seed = 1;
    options.dataDir = data.path().string();
    const auto built = Clock::now();
    app::GameSession session(options, data.path());
    const auto started = Clock::now();
    long stepped = 0;
    while (!session.Bot()->Finished() && stepped < kFrameLimit) {
      session.Frame();
      ++stepped;
    }
    const auto ended = Clock::now();
    if (!session.Bot()->Finished()) return state.SkipWithError("the bot did not finish Map1");
    const double wall = std::chrono::duration<double>(ended - started).count();
    state.SetIterationTime(wall);
    stepSeconds += wall;
    buildSeconds += std::chrono::duration<double>(started - built).count();
    gameSeconds += session.World().GetTime().Now();
    frames += stepped;
    result = session.SummaryLine();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["x_real_time"] = gameSeconds / stepSeconds;
  state.counters["game_s"] = gameSeconds / runs;
  state.counters["frames"] = static_cast<double>(frames) / runs;
  state.counters["session_build_ms"] = buildSeconds * 1000 / runs;
  state.SetLabel(result);
}
BENCHMARK(BM_AutoplayMap1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
