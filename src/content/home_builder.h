#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/camera_builder.h"
#include "content/home_layout.h"

namespace host {
class Assets;
class Button;
class SceneObject;
class Text;
class World;
}  // namespace host

namespace shardkeep {
class Battle_UI;
class BrimManager;
class BrimUtils;
class BundleScriptableObject;
class ButtonPower;
class ButtonSkill;
class DataManager;
class DeadTimer;
class Game;
class GuiConsole;
class LoadingScreen;
class LoseMenu;
class MenuBuild;
class MenuGame;
class MenuHome;
class MenuInfo;
class MenuNotice;
class PauseMenu;
class Player;
class ResourcesManager;
class ScenesManager;
class TimeController;
class UiJoystick;
class WaveManager;
class WinMenu;
}  // namespace shardkeep

namespace shardkeep::content {

// The pieces of a built home scene. They belong to the scene; the pointers hold while it lives.
struct HomeScene {
  // The registry and the services.
  BrimManager* kit = nullptr;
  Game* game = nullptr;
  DataManager* data = nullptr;
  ResourcesManager* resources = nullptr;
  Player* player = nullptr;
  CameraRig camera;
  ScenesManager* scenes = nullptr;
  WaveManager* waves = nullptr;
  BrimUtils* utils = nullptr;

  // The screens.
  host::SceneObject* ui = nullptr;
  MenuHome* home = nullptr;
  MenuNotice* notice = nullptr;
  MenuGame* menu = nullptr;
  UiJoystick* joystick = nullptr;
  Battle_UI* battle = nullptr;
  MenuBuild* build = nullptr;
  MenuInfo* info = nullptr;
  PauseMenu* pause = nullptr;
  LoseMenu* lose = nullptr;
  WinMenu* win = nullptr;
  DeadTimer* respawn = nullptr;
  LoadingScreen* loading = nullptr;

  // The texts.
  host::Text* title = nullptr;
  host::Text* coins = nullptr;
  host::Text* respawnText = nullptr;
  host::Text* loadingText = nullptr;
  host::Text* noticeText = nullptr;

  // The buttons, by screen.
  host::Button* bPlay = nullptr;
  host::Button* bPause = nullptr;
  ButtonPower* attack = nullptr;
  ButtonPower* jump = nullptr;
  ButtonSkill* dash = nullptr;
  ButtonSkill* ulti = nullptr;
  host::Button *bTower = nullptr, *bStart = nullptr, *bPlace = nullptr, *bCancel = nullptr,
               *bBack = nullptr;
  host::Button *bPauseContinue = nullptr, *bPauseRestart = nullptr, *bPauseLeave = nullptr,
               *bPauseGraphics = nullptr;
  host::Button* bLoseHome = nullptr;
  host::Button* bWinContinue = nullptr;

  // Every button above with its object path, in the order above.
  std::vector<std::pair<std::string, host::Button*>> Buttons() const;
};

// Builds the home scene into the world's active scene, in one creation batch, with `bundle` as
// the level flow's scene bundle. Afterwards only the home menu shows; the game enters Home (and
// the balance 200 coins) on the next frame. Root objects:
//   Kit (BrimManager), Game, DataManager, ResourcesManager, Player, ScenesManager, WaveManager,
//   BrimUtils; Cam and CamTarget (see BuildCameraRig)
//   UI: the whole screen
//     Home: MenuHome                  Background, Title, Tagline, Play,
//       Notice: MenuNotice (hidden)   Box (a tap closes it), Message, Hint
//     Game: MenuGame (hidden)
//       Joystick: UiJoystick          Base/Knob (shown while a finger pans)
//       Battle: Battle_UI, Animator   Attack, Jump, Dash, Ulti (each CanPush, NoPush, Label;
//                                     the skills' NoPush holds Fill)
//       BuildMenu: MenuBuild          Tower, Start, Place, Cancel, Arrow,
//                                     Towers (Title, Back, Content); see BuildBuildMenu
//       Info: MenuInfo                Panel, Icon, Coins
//       Pause                         the pause button
//       PauseMenu: PauseMenu          Shade, Title, Continue, Restart, Leave, Graphics
//       LoseMenu: LoseMenu            Shade, Title, Home
//       WinMenu: WinMenu              Shade, Title, Continue
//     Respawn: DeadTimer              Text
//     Loading: LoadingScreen          Shade, Title
// Later siblings draw over earlier ones, so the overlays shield the game's buttons.
HomeScene BuildHomeScene(host::World& world, const HomeContent& content,
                         std::shared_ptr<const BundleScriptableObject> bundle);
// Loads ui/home.json (and what it names) first; throws an AssetError for a broken file before
// anything is built.
HomeScene BuildHomeScene(host::World& world, host::Assets& assets,
                         std::shared_ptr<const BundleScriptableObject> bundle);

// The development tools, for runs that ask for them (`--debug`).
struct DebugTools {
  TimeController* time = nullptr;  // A slower, S faster, D back to normal speed
  GuiConsole* console = nullptr;   // the latest log lines, for the window to draw
};

// Adds the root object Debug (TimeController, GuiConsole) to the world's active scene: the
// home scene when called right after it was built, so the tools last the whole run.
DebugTools BuildDebugTools(host::World& world);

}  // namespace shardkeep::content
