// The cost of drawing one frame in a window, the interface included: Map1 mid-wave as the bot
// plays it (seed 1, frame 900 on), and Map3's ground with the stress level's 500 enemies and 60
// towers, at a phone's window size and at twice its pixel density. The game keeps playing
// between drawn frames; only drawing and the buffer swap are timed, up to the GL driver having
// finished. Without a display it says so in one line and runs nothing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/game_session.h"
#include "host/graphics_quality.h"
#include "host/render.h"
#include "host/world.h"
#include "platform/frame_drawer.h"
#include "platform/gl_window.h"
#include "platform/screen_layout.h"
#include "stress_level.h"

namespace {

constexpr int kWarmUpFrames = 3;  // the drawers build their GL objects on the first frames
constexpr int kMap1MidWave = 900;  // the README's mid-wave screenshot

class TempDir {
 public:
  TempDir()
      : path_(std::filesystem::temp_directory_path() /
              ("shardkeep-draw-bench-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A scene the benchmark steps and draws, built without a window.
class Scene {
 public:
  virtual ~Scene() = default;
  virtual host::World& World() = 0;
  virtual void Frame() = 0;
};

class Map1MidWave : public Scene {
 public:
  explicit Map1MidWave(host::Vec2 screen) {
    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.seed = 1;
    options.dataDir = data_.Path().string();
    session_ = std::make_unique<app::GameSession>(options, data_.Path());
    session_->World().SetScreenSize(screen);
    for (int i = 0; i < kMap1MidWave; ++i) session_->Frame();
  }
  host::World& World() override { return session_->World(); }
  void Frame() override { session_->Frame(); }

 private:
  TempDir data_;
  std::unique_ptr<app::GameSession> session_;
};

// The stress level has no camera of its own: this one looks down at the game's angle from
// three times the game's height, so the whole crowd is on screen.
class Map3Crowd : public Scene {
 public:
  explicit Map3Crowd(host::Vec2 screen) : level_(500, 60) {
    host::World& world = level_.World();
    world.SetScreenSize(screen);
    const host::Vec3 crowd{0, 0, 20}, eye = crowd + host::Vec3{0, 36, -24};
    host::SceneObject& view = world.CreateObject("Camera");
    view.GetTransform().SetPosition(eye);
    view.GetTransform().SetRotation(host::LookRotation(crowd - eye));
    host::Camera& camera = view.Add<host::Camera>();
    camera.isMain = true;
    camera.fieldOfView = 45;
    if (auto* cam = world.FindFirst<shardkeep::Cam>()) cam->brimCamera = host::Ref(camera);
  }
  host::World& World() override { return level_.World(); }
  void Frame() override { level_.Frame(); }

 private:
  bench::StressLevel level_;
};

template <class SceneKind>
void BM_Draw(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::string error;
  std::unique_ptr<platform::GlWindow> window = platform::GlWindow::Open(
      {.title = "draw bench", .width = width, .height = height, .hidden = true}, error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  const host::Vec2 drawable = window->DrawableSize();
  SceneKind scene(platform::ScreenSizeFor(drawable));
  platform::FrameDrawer drawer(*window);
  const host::GraphicsProfile profile = host::ProfileOf(host::GraphicsQuality::High);
  for (int i = 0; i < kWarmUpFrames; ++i) {
    scene.Frame();
    drawer.Draw(scene.World(), drawable, profile);
    window->Swap();
  }
  window->Finish();

  std::vector<double> milliseconds;
  int mostDrawCalls = 0;
  for (auto _ : state) {
    scene.Frame();
    const Clock::time_point start = Clock::now();
    drawer.Draw(scene.World(), drawable, profile);
    window->Swap();
    window->Finish();
    const std::chrono::duration<double> took = Clock::now() - start;
    state.SetIterationTime(took.count());
    milliseconds.push_back(took.count() * 1000);
    mostDrawCalls = std::max(mostDrawCalls, drawer.LastDrawCalls());
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
  state.counters["draw_calls"] = mostDrawCalls;
  state.counters["drawable_w"] = drawable.x;
  state.counters["drawable_h"] = drawable.y;
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({540, 1170})->Args({1080, 2340});
  benchmark->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Draw<Map1MidWave>)->Name("BM_DrawMap1MidWave")->Apply(Sizes);
BENCHMARK(BM_Draw<Map3Crowd>)->Name("BM_DrawMap3Crowd500")->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  {
    std::string error;
    if (!platform::GlWindow::Open({.title = "draw bench", .width = 64, .height = 64,
                                   .hidden = true},
                                  error)) {
      std::printf("draw_bench: skipped, %s\n", error.c_str());
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
