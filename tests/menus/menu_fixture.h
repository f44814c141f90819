/*
 * Builds one shared world for the menu tests: the home scene with its registry, level flow,
 * screens and buttons, wired together by hand. The constructor creates the objects, puts the game
 * screens away, subscribes to finish reports and runs one frame, so a test body starts in Home.
 * Tests click the button pointers or call the screens directly, advance the world, and read the
 * results from the component pointers and the logs. One log comes from a loading screen subclass
 * that notes the time scale and a chosen screen's visibility whenever it is displayed.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/brim_manager.h"
#include "core/data_manager.h"
#include "core/game.h"
#include "core/map.h"
#include "hero/battle_ui.h"
#include "hero/cam.h"
#include "hero/character.h"
#include "host/async.h"
#include "host/physics.h"
#include "host/tween.h"
#include "host/ui.h"
#include "host/world.h"
#include "loading/bundle_scriptable_object.h"
#include "loading/resources_manager.h"
#include "loading/scenes_manager.h"
#include "menus/loading_screen.h"
#include "menus/lose_menu.h"
#include "menus/menu_game.h"
#include "menus/menu_home.h"
#include "menus/menu_info.h"
#include "menus/pause_menu.h"
#include "menus/win_menu.h"
#include "support/game/stand_in_maps.h"
#include "towers/menu_build.h"
#include "towers/player.h"

namespace shardkeep::testing {

constexpr float kFrame = 1.0f / 60.0f;

// Notes what the game looked like each time a level-flow move began.
class ProbeLoadingScreen : public LoadingScreen {
 public:
  struct Seen {
    float timeScale;
    bool screenShown;
  };
  // While this is null, screenShown is false in each entry, so set it before relying on that
  // field.
  const AMenu* watched = nullptr;
  std::vector<Seen> seen;

  void Display() override {
    // Noted before the base class acts, so the entry holds what the caller left behind, not what
    // the loading screen changes.
    seen.push_back({GetWorld().GetTime().Scale(),
                    watched && watched->Owner().ActiveInHierarchy()});
    LoadingScreen::Display();
  }
};

// The home scene with the registry, the level flow, every screen with its buttons, and three
// small maps that load on top of it.
struct MenuHomeScene : ::testing::Test {
  // Owns the objects that the raw pointers below refer to; the fixture deletes none of them.
  host::World world{"Home"};
  BrimManager* kit = nullptr;
  Game* game = nullptr;
  DataManager* data = nullptr;
  Player* player = nullptr;
  ScenesManager* scenes = nullptr;
  ProbeLoadingScreen* loading = nullptr;
  MenuHome* home = nullptr;
  MenuGame* menu = nullptr;
  PauseMenu* pause = nullptr;
  LoseMenu* lose = nullptr;
  WinMenu* win = nullptr;
  MenuInfo* info = nullptr;
  host::Text* coinText = nullptr;
  host::Button *bPlay = nullptr, *bPause = nullptr, *bContinue = nullptr, *bRestart = nullptr,
               *bLeave = nullptr, *bHome = nullptr, *bWinContinue = nullptr;
  // One entry per finish report, as won and score. Entries pile up, so clear it before the action
  // whose report you compare.
  std::vector<std::pair<bool, float>> finished;

  static host::Button* AddButton(host::SceneObject& screen, const char* name) {
    return &screen.CreateChild(name).Add<host::Button>();
  }

  MenuHomeScene() {
    testing_support::RegisterStandInMaps(world);
    {
      // The block ends the batch once the references are wired, before the screens are hidden and
      // the first frame runs.
      host::World::Batch batch(world);
      kit = &world.CreateObject("kit").Add<BrimManager>();
      game = &world.CreateObject("game").Add<Game>();
      data = &world.CreateObject("data").Add<DataManager>();
      ResourcesManager& resources = world.CreateObject("resources").Add<ResourcesManager>();
      resources._bundleScene = testing_support::StandInMapBundle();
      player = &world.CreateObject("player").Add<Player>();
      world.CreateObject("cam").Add<Cam>();
      scenes = &world.CreateObject("scenes").Add<ScenesManager>();
      loading = &world.CreateObject("loading").Add<ProbeLoadingScreen>();

      host::SceneObject& homeObject = world.CreateObject("home menu");
      home = &homeObject.Add<MenuHome>();
      bPlay = AddButton(homeObject, "play");
      home->bPlay = host::Ref<host::Button>(*bPlay);

      host::SceneObject& menuObject = world.CreateObject("game menu");
      menu = &menuObject.Add<MenuGame>();
      bPause = AddButton(menuObject, "pause");
      menu->bPause = host::Ref<host::Button>(*bPause);
      menu->battleUI = host::Ref<Battle_UI>(menuObject.CreateChild("battle").Add<Battle_UI>());
      menu->buildMenu = host::Ref<MenuBuild>(menuObject.CreateChild("build").Add<MenuBuild>());

      host::SceneObject& pauseObject = menuObject.CreateChild("pause menu");
      pause = &pauseObject.Add<PauseMenu>();
      bContinue = AddButton(pauseObject, "continue");
      bRestart = AddButton(pauseObject, "restart");
      bLeave = AddButton(pauseObject, "leave");
      pause->bContinue = host::Ref<host::Button>(*bContinue);
      pause->bRestart = host::Ref<host::Button>(*bRestart);
      pause->bLeave = host::Ref<host::Button>(*bLeave);
      menu->pauseMenu = host::Ref<AMenu>(*pause);

      host::SceneObject& loseObject = menuObject.CreateChild("lose menu");
      lose = &loseObject.Add<LoseMenu>();
      bHome = AddButton(loseObject, "home");
      lose->bHome = host::Ref<host::Button>(*bHome);
      menu->loseMenu = host::Ref<AMenu>(*lose);

      host::SceneObject& winObject = menuObject.CreateChild("win menu");
      win = &winObject.Add<WinMenu>();
      bWinContinue = AddButton(winObject, "continue");
      win->bContinue = host::Ref<host::Button>(*bWinContinue);
      menu->winMenu = host::Ref<AMenu>(*win);

      host::SceneObject& infoObject = world.CreateObject("info");
      info = &infoObject.Add<MenuInfo>();
      coinText = &infoObject.CreateChild("coins").Add<host::Text>();
      info->tCoin = host::Ref<host::Text>(*coinText);

      game->menuHome = host::Ref<MenuHome>(*home);
      game->menuGame = host::Ref<MenuGame>(*menu);
    }
    // Each child screen is hidden on its own: hiding only the game menu would leave them active
    // beneath it, and they would appear along with it.
    pause->Hide();
    lose->Hide();
    win->Hide();
    menu->Hide();
    kit->Analytics().onGameFinished.Add(
        [this](bool won, float score) { finished.push_back({won, score}); });
    world.Frame(kFrame);  // the game enters Home: 200 coins
  }

  // Asks the whole hierarchy, so a pause, lose or win screen also counts as hidden while the game
  // menu above it is inactive.
  bool Shown(const AMenu* screen) const { return screen->Owner().ActiveInHierarchy(); }
  float TimeScale() const { return world.GetTime().Scale(); }
  bool HasMap(const char* name) const { return world.FindScene(name) != nullptr; }
  // Loads the stored level, gives the map one frame and the start delay 0.3 s, then empties the
  // probe's log so a test counts only its own moves. A failed assert leaves only this helper; the
  // calling test carries on.
  void PlayStoredLevel() {
    scenes->LoadMap();
    world.Frame(kFrame);
    world.RunFor(0.3f);
    ASSERT_EQ(game->state(), Game::States::Playing);
    loading->seen.clear();
  }
  // Steps upward only: StoreLevel(2) from level 1 calls NextLevel once, and a level at or below
  // the stored one changes nothing.
  void StoreLevel(int level) {
    while (data->GetLevel() < level) data->NextLevel();
  }
};

}  // namespace shardkeep::testing
