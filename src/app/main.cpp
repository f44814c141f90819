#include <csignal>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/game_session.h"
#include "app/options.h"
#include "app/windowed_run.h"
#include "host/asset_root.h"
#include "host/prefs.h"
#include "platform/ui/font_file.h"

namespace {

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
  app::Options options = parsed.options;
  if (options.help) {
    std::cout << app::Usage();
    return 0;
  }
  if (options.version) {
    std::cout << "shardkeep " << SHARDKEEP_VERSION << "\n";
    return 0;
  }

  // Found once, before anything reads them, so a broken install is one line and not a pile of
  // missing-file reports.
  const host::AssetRootChoice assets = host::FindAssetRoot(host::AssetPlaces::ForThisProgram(
      options.assets ? std::optional<std::filesystem::path>(*options.assets) : std::nullopt));
  if (!assets.Ok()) {
    std::cerr << "shardkeep: " << assets.error << "\n";
    return 1;
  }
  options.assets = assets.root.string();
  if (!options.headless) {
    if (const platform::ui::FontChoice font = platform::ui::FindInterfaceFont(); !font.Ok()) {
      std::cerr << "shardkeep: " << font.error << "\n";
      return 1;
    }
  }

  const std::filesystem::path dataDir =
      options.dataDir ? std::filesystem::path(*options.dataDir) : host::Prefs::DefaultDataDir();

  CatchStopSignals();
  try {
    if (!options.headless) {
      std::string windowError;
      if (const auto code = app::RunWindowed(options, dataDir, stopRequested, windowError))
        return *code;
      if (options.screenshot) {
        std::cerr << "shardkeep: " << windowError << "; a screenshot needs a display\n";
        return 1;
      }
      std::cerr << "shardkeep: " << windowError << "; running headless\n";
    }
    app::GameSession session(options, dataDir);
    for (std::uint64_t frame = 0;
         !stopRequested && !session.Done() && (!options.frames || frame < *options.frames);
         ++frame) {
      session.Frame();
    }
    if (options.autoplay) std::cout << session.SummaryLine() << "\n";
    if (options.autoplay && session.FailedMap())
      std::cerr << "shardkeep: " << *session.FailedMap()
                << " could not be loaded, so the bot stopped there\n";
    session.Quit();
    return session.ExitCode();
  } catch (const std::exception& error) {
    // A broken game file or script names itself and the field; anything else still gets a
    // message and an exit code rather than an abort.
    std::cerr << "shardkeep: " << error.what() << "\n";
    return 1;
  }
}
