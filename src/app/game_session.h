#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"

namespace host {
class Assets;
class World;
}  // namespace host

namespace app {

class AutoplayBot;
class GameTrace;
class InputDriver;
class ScriptPlayer;

// One run of the game: the world with the home scene and the maps it can load, and whatever
// drives it besides a person (the bot, a script) and records it (the trace). Headless callers
// step it frame by frame; the window steps it in time with the screen.
class GameSession {
 public:
  static constexpr float kFrameSeconds = 1.0f / 60.0f;

  // Throws host::AssetError for broken game files or a broken script, and std::runtime_error
  // when the trace cannot be written; the message says which and why. A broken map file is
  // not among them: the game plays the other maps and goes home when that one is asked for.
  // `assetRoot` is the assets folder the game reads; without it, options.assets when set, else
  // DefaultAssetRoot().
  GameSession(const Options& options, const std::filesystem::path& dataDir,
              const std::filesystem::path& assetRoot);
  GameSession(const Options& options, const std::filesystem::path& dataDir);
  ~GameSession();

  static std::filesystem::path DefaultAssetRoot();

  // One frame: this frame's bot and script input, then the world's frame.
  void Frame();
  // The bot has seen its last level end or a map it asked for fail to load, or the script has
  // played out.
  bool Done() const;
  // The program's exit code for a run that ended here: 1 when the bot's map failed to load.
  int ExitCode() const;
  // The first map that failed to load in this run, if any.
  const std::optional<std::string>& FailedMap() const { return failedMap_; }
  // The bot's one-line summary; empty without the bot.
  std::string SummaryLine() const;

  // While a level is played, presses the in-game pause button through the input path (as a
  // finger would, in the next frame), or the pause screen's continue button when it is shown.
  // False when there is no such button to press.
  bool PressPause();

  host::World& World() { return *world_; }
  const AutoplayBot* Bot() const { return bot_.get(); }
  void Quit();

 private:
  // The trace file outlives the world, whose trace writes to it until the world goes.
  std::unique_ptr<host::Assets> assets_;
  std::ofstream traceFile_;
  std::unique_ptr<host::World> world_;
  GameTrace* trace_ = nullptr;  // owned by the world as one of its frame systems
  std::unique_ptr<InputDriver> driver_;
  std::unique_ptr<AutoplayBot> bot_;
  std::unique_ptr<ScriptPlayer> script_;
  std::optional<double> scriptDoneAt_;
  std::optional<std::string> failedMap_;
  bool quit_ = false;
};

}  // namespace app
