/*
 * Sets up one world with its input sources and steps them together at a fixed frame length. The
 * constructor goes in order: preferences, systems, game content, then the trace, driver, bot and
 * script that work on them. Frame lets the input sources act before the world runs, and Done and
 * ExitCode read what the bot, the script and the map-failure signal left behind. PressPause sends
 * its tap through the same driver.
 */
#include "app/game_session.h"

#include <stdexcept>
#include <string>

#include "app/autoplay_bot.h"
#include "app/game_trace.h"
#include "app/input_driver.h"
#include "app/input_script.h"
#include "app/stored_graphics.h"
#include "content/game_content.h"
#include "core/brim_behaviour.h"
#include "core/data_manager.h"
#include "core/game.h"
#include "host/assets.h"
#include "host/async.h"
#include "host/prefs.h"
#include "host/random.h"
#include "host/ui.h"
#include "host/world.h"
#include "loading/scenes_manager.h"
#include "menus/menu_game.h"
#include "menus/pause_menu.h"

namespace app {
namespace {

constexpr host::Vec2 kPhoneScreen{1248, 2688};
constexpr double kAfterScript = 2.0;  // run seconds a played-out script still watches

}  // namespace

std::filesystem::path GameSession::DefaultAssetRoot() { return host::Assets::DefaultRoot(); }

GameSession::GameSession(const Options& options, const std::filesystem::path& dataDir)
    : GameSession(options, dataDir,
                  options.assets ? std::filesystem::path(*options.assets) : DefaultAssetRoot()) {}

GameSession::GameSession(const Options& options, const std::filesystem::path& dataDir,
                         const std::filesystem::path& assetRoot)
    : assets_(std::make_unique<host::Assets>(assetRoot)),
      world_(std::make_unique<host::World>("Home")) {
  host::World& world = *world_;
  world.SetPrefs(std::make_unique<host::Prefs>(dataDir / host::Prefs::kFileName));
  RestoreGraphicsQuality(world);
  if (options.seed) world.GetRandom().Seed(*options.seed);
  world.SetScreenSize(kPhoneScreen);

  std::optional<InputScript> script;
  if (options.script) script = LoadInputScript(*options.script);  // before anything runs

  world.AddSystem<host::UiSystem>();
  world.AddSystem<host::AsyncSystem>(assetRoot);  // loads read the same folder as the content
  const shardkeep::content::GameContent game = shardkeep::content::BuildGame(world, *assets_);
  if (options.debug) shardkeep::content::BuildDebugTools(world);
  if (options.level) {
    shardkeep::DataManager* data = shardkeep::BrimBehaviour::DATAMANAGER(world);
    if (!data) throw std::runtime_error("the home scene has no player data to set the level in");
    data->SetInt(shardkeep::DataManager::LEVEL, static_cast<int>(*options.level));
  }
  // Heard only inside world frames, which run while the session is whole.
  game.home.scenes->onMapFailed.Add([this](const std::string& map) {
    // The first failure stays; later ones do not replace it.
    if (!failedMap_) failedMap_ = map;
  });

  if (options.trace) {
    traceFile_.open(*options.trace, std::ios::out | std::ios::trunc);
    if (!traceFile_) throw std::runtime_error("cannot write the trace to '" + *options.trace + "'");
    // Added after BuildGame, since the trace looks up the game's objects and screens while it is
    // constructed and hooks only those it finds.
    trace_ = &world.AddSystem<GameTrace>(traceFile_, world);
  }
  driver_ = std::make_unique<InputDriver>(world);
  if (options.autoplay) {
    // Copied for the lambda to keep: `game` ends with this constructor, but the bot asks for spots
    // in later frames.
    auto spots = game.buildSpots;
    bot_ = std::make_unique<AutoplayBot>(
        world, *driver_,
        [spots](const std::string& map) {
          auto found = spots.find(map);
          return found == spots.end() ? std::vector<host::Vec3>{} : found->second;
        },
        static_cast<int>(options.levels));
  }
  if (script) script_ = std::make_unique<ScriptPlayer>(std::move(*script), *driver_, world);
}

GameSession::~GameSession() { Quit(); }

void GameSession::Frame() {
  driver_->BeforeFrame();
  if (bot_) bot_->BeforeFrame();
  if (script_) {
    script_->BeforeFrame();
    // Stamped once, when the script is first found played out, so that Done can count from it:
    // finished at 10.0, the run is over from 12.0.
    if (!scriptDoneAt_ && script_->Finished()) scriptDoneAt_ = world_->GetTime().RealNow();
  }
  world_->Frame(kFrameSeconds);
}

// With a bot, the script has no say in the end of the run. With neither, the session never ends by
// itself.
bool GameSession::Done() const {
  // The bot would press play again and meet the same map: its run cannot go on.
  if (bot_) return bot_->Finished() || failedMap_.has_value();
  if (script_)
    return scriptDoneAt_ && world_->GetTime().RealNow() >= *scriptDoneAt_ + kAfterScript;
  return false;
}

int GameSession::ExitCode() const {
  // A failed map outranks a result: a run that won a level and then failed to load the next map
  // still gives 1. A bot that stopped before any level ended gives 3.
  if (bot_ && failedMap_) return 1;
  if (bot_) return bot_->HasResult() ? 0 : 3;
  return 0;
}

std::string GameSession::SummaryLine() const {
  return bot_ ? bot_->GetSummary().Line() : std::string();
}

bool GameSession::PressPause() {
  const shardkeep::Game* game = shardkeep::BrimBehaviour::GAME(*world_);
  if (!game || game->state() != shardkeep::Game::States::Playing) return false;
  const shardkeep::MenuGame* menu = game->menuGame.Get();
  if (!menu) return false;
  // The pause screen covers the pause button; while it shows, the same key continues.
  const auto* screen = dynamic_cast<const shardkeep::PauseMenu*>(menu->pauseMenu.Get());
  const bool paused = screen && screen->Owner().ActiveInHierarchy();
  const host::Button* button = paused ? screen->bContinue.Get() : menu->bPause.Get();
  // Also false when the button is there but cannot be clicked, or when the driver reports no tap.
  return button && button->CanClick() && driver_->TapWidget(*button);
}

void GameSession::Quit() {
  // The destructor calls Quit too, so an explicit call before it must not end the world twice.
  if (quit_) return;
  quit_ = true;
  world_->Quit();
}

}  // namespace app
