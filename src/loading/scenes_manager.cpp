#include "loading/scenes_manager.h"

#include <algorithm>
#include <utility>

#include "core/brim_manager.h"
#include "core/data_manager.h"
#include "core/game.h"
#include "core/map.h"
#include "hero/battle_ui.h"
#include "hero/character.h"
#include "host/log.h"
#include "loading/resources_manager.h"
#include "loading/scene_handler.h"
#include "menus/dead_timer.h"
#include "menus/loading_screen.h"
#include "menus/menu_game.h"
#include "menus/menu_home.h"
#include "menus/menu_notice.h"
#include "towers/menu_build.h"
#include "towers/player.h"
#include "waves/wave_manager.h"

namespace shardkeep {

namespace {

SceneHandler* Handler(const host::World& world) {
  ResourcesManager* resources = BrimBehaviour::RESOURCESMANAGER(world);
  if (!resources || !resources->sceneManager) {
    host::Log::Error("ScenesManager: no resources manager with a scene handler; nothing loads");
    return nullptr;
  }
  return resources->sceneManager.get();
}

void ShowLoading(const host::World& world, bool show) {
  if (LoadingScreen* screen = LoadingScreen::Instance(world)) {
    if (show)
      screen->Display();
    else
      screen->Hide();
  }
}

int StoredLevel(const host::World& world) {
  DataManager* data = BrimBehaviour::DATAMANAGER(world);
  return data ? data->GetLevel() : DataManager::DEFAULT_LEVEL;
}

int MapCount(const host::World& world) {
  ResourcesManager* resources = BrimBehaviour::RESOURCESMANAGER(world);
  if (!resources || !resources->_bundleScene) return 0;
  return static_cast<int>(resources->_bundleScene->dictMonster.size());
}

// A level played from the start begins with its first wave.
void MarkFirstWave(const host::World& world) {
  if (Game* game = BrimBehaviour::GAME(world))
    if (MenuGame* menu = game->menuGame.Get())
      if (Battle_UI* battle = menu->battleUI.Get()) battle->firstWave = true;
}

// Only the new map counts: on a restart the old one may still be loaded for this frame, and
// its hero is about to go.
Character* FirstHero(const host::LoadedScene& handle) {
  host::Scene* scene = handle.scene.Get();
  if (!scene) return nullptr;
  for (host::SceneObject* root : scene->Roots())
    if (Character* hero = root->GetInChildren<Character>()) return hero;
  return nullptr;
}

// The home menu as the game starts: the in-game screens put away, the loading screen gone.
void ShowHome(const host::World& world) {
  if (Game* game = BrimBehaviour::GAME(world)) {
    if (MenuGame* menu = game->menuGame.Get()) {
      if (Battle_UI* battle = menu->battleUI.Get()) battle->Hide();
      if (MenuBuild* build = menu->buildMenu.Get()) build->Hide();
      menu->Hide();
    }
    if (MenuHome* home = game->menuHome.Get()) home->Display();
  }
  ShowLoading(world, false);
}

// What the level being left or restarted had started ends with it, before the next map can
// begin: its wave set with a pending pre-wave timer, a fight about to start, the respawn
// countdown and the hero's pending respawn. The battle controls and the build menu come back
// with the next map's playing state.
void EndLevel(const host::World& world) {
  WaveManager::StopSet(world);
  if (DeadTimer* timer = DeadTimer::Instance(world)) timer->Stop();
  Game* game = BrimBehaviour::GAME(world);
  if (!game) return;
  // The level root's only delayed work is the hero's respawn.
  if (Map* map = game->map.Get()) map->StopAllRoutines();
  if (MenuGame* menu = game->menuGame.Get()) {
    if (Battle_UI* battle = menu->battleUI.Get()) battle->Hide();
    if (MenuBuild* build = menu->buildMenu.Get()) build->Hide();
  }
}

}  // namespace

void ScenesManager::OnCreated() {
  BrimBehaviour::OnCreated();
  GetWorld().Services().Set(this);
}

std::string ScenesManager::MapNameForLevel(int level, int mapCount) {
  // A stored level below 1 comes only from a damaged or hand-edited file; it still plays.
  return "Map" + std::to_string(std::clamp(level, 1, std::max(mapCount, 1)));
}

std::string ScenesManager::FailureNotice(const std::string& name) {
  return name + " could not be loaded";
}

void ScenesManager::StartMove() {
  EndLevel(GetWorld());
  if (BrimManager* kit = BRIMMANAGER()) kit->OnGameStarted(StoredLevel(GetWorld()));
  if (MenuNotice* notice = MenuNotice::Instance(GetWorld())) notice->Hide();
  ShowLoading(GetWorld(), true);
}

void ScenesManager::LoadMap() {
  StartMove();
  LoadScene(MapNameForLevel(StoredLevel(GetWorld()), MapCount(GetWorld())),
            OnLoaded::MarkFirstWave);
}

void ScenesManager::LoadMap(const std::string& name) {
  StartMove();
  LoadScene(name, OnLoaded::ResetCoins);
}

void ScenesManager::LoadScene(const std::string& name, OnLoaded then) {
  SceneHandler* handler = Handler(GetWorld());
  if (!handler) return OnMapFailed(name);
  host::Ref<ScenesManager> self(*this);
  handler->LoadScene(name, [self, name, then](host::LoadedScene handle) {
    ScenesManager* manager = self.Get();
    if (!manager) return;
    if (!handle) return manager->OnMapFailed(name);
    if (then == OnLoaded::MarkFirstWave) {
      MarkFirstWave(manager->GetWorld());
    } else if (DataManager* data = manager->DATAMANAGER()) {
      data->SetCoin(START_COINS);
    }
    manager->OnMapLoaded(std::move(handle));
  });
}

void ScenesManager::OnMapLoaded(host::LoadedScene handle) {
  if (Player* player = PLAYER()) player->Character = FirstHero(handle);
  _scene = std::move(handle);
  Game* game = GAME();
  if (game) {
    if (MenuHome* home = game->menuHome.Get()) home->Hide();
    if (MenuGame* menu = game->menuGame.Get()) menu->Display();
  }
  InvokeCallback(START_DELAY, [this] {
    if (Game* game = GAME()) {
      game->SetState(Game::States::Playing);
      if (MenuGame* menu = game->menuGame.Get()) {
        if (Battle_UI* battle = menu->battleUI.Get()) battle->Display();
        if (MenuBuild* build = menu->buildMenu.Get()) build->Display();
      }
    }
    ShowLoading(GetWorld(), false);
  });
}

// Going on into an empty level would leave the player with no hero, no waves and no way to
// win; home is the one place from which every move works again.
void ScenesManager::OnMapFailed(const std::string& name) {
  const auto known = brokenMaps.find(name);
  host::Log::Error("ScenesManager: the map \"" + name + "\" could not be loaded" +
                   (known != brokenMaps.end() ? " (" + known->second + ")" : std::string()) +
                   "; back to the home menu, the stored level kept");
  if (Player* player = PLAYER()) player->Character = nullptr;
  _scene = {};
  ShowHome(GetWorld());
  // Home as at start, so the home menu's play works as it did then.
  if (Game* game = GAME()) game->SetState(Game::States::Home);
  if (MenuNotice* notice = MenuNotice::Instance(GetWorld())) notice->Show(FailureNotice(name));
  onMapFailed.Invoke(name);
}

void ScenesManager::ReloadScene() {
  if (BrimManager* kit = BRIMMANAGER()) kit->Analytics().OnGameFinished(false, 0);
  if (!_scene) {
    host::Log::Error("ScenesManager: ReloadScene without a loaded map");
    return;
  }
  // A restart plays the level from its first wave: without the mark, the first fight would
  // carry on with the wave the abandoned run had reached.
  MarkFirstWave(GetWorld());
  LoadMap(_scene.name);
}

void ScenesManager::BackHomeMenu() {
  host::World& world = GetWorld();
  EndLevel(world);
  ShowLoading(world, true);
  SceneHandler* handler = Handler(world);
  // Nothing to unload means no unload to wait for: waiting would keep the loading screen up.
  if (!handler || !handler->hasLoadedWorld()) {
    ShowHome(world);
    return;
  }
  // The unload reports through the world's own loader, so the world outlives the call.
  handler->UnloadMap([&world](host::LoadedScene) {
    if (Game* game = BrimBehaviour::GAME(world)) {
      if (MenuGame* menu = game->menuGame.Get()) menu->Hide();
      if (MenuHome* home = game->menuHome.Get()) home->Display();
    }
    ShowLoading(world, false);
  });
}

}  // namespace shardkeep
