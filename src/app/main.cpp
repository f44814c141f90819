#include <csignal>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/options.h"
#include "host/prefs.h"
#include "host/random.h"
#include "host/world.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

// Set by SIGINT/SIGTERM and read between frames, so a stopped run still quits the world cleanly.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void RequestStop(int) { stopRequested = 1; }

void CatchStopSignals() {
  struct sigaction action = {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const app::ParseResult parsed = app::ParseOptions(argc, argv);
  if (!parsed.Ok()) {
    std::cerr << "shardkeep: " << parsed.error << "\n\n" << app::Usage();
    return 2;
  }
  const app::Options& options = parsed.options;
  if (options.help) {
    std::cout << app::Usage();
    return 0;
  }

  const std::filesystem::path dataDir =
      options.dataDir ? std::filesystem::path(*options.dataDir) : host::Prefs::DefaultDataDir();

  if (!options.headless) std::cerr << "shardkeep: no window yet, running headless\n";

  CatchStopSignals();
  try {
    host::World world;
    world.SetPrefs(std::make_unique<host::Prefs>(dataDir / host::Prefs::kFileName));
    if (options.seed) world.GetRandom().Seed(*options.seed);
    for (std::uint64_t frame = 0; !stopRequested && (!options.frames || frame < *options.frames);
         ++frame) {
      world.Frame(kFrameSeconds);
    }
    world.Quit();
  } catch (const std::exception& error) {
    // Last line of defence: a message and an exit code beat an abort with a core dump.
    std::cerr << "shardkeep: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
