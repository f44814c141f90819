/*
 * Builds the home scene, with its services, its screens and the links between them, and hands back
 * plain pointers to the pieces. All objects are created inside one batch, so their references are
 * set before any creation step runs. After the batch closes, Collect follows those references to
 * fill the rest of HomeScene, and the in-game screens are then hidden through the pointers it
 * found. That order matters: the hiding needs Collect, and Collect needs every screen built.
 */
#include "content/home_builder.h"

#include <utility>

#include "content/battle_ui_builder.h"
#include "content/build_menu_builder.h"
#include "content/screen_builder.h"
#include "core/brim_manager.h"
#include "core/data_manager.h"
#include "core/game.h"
#include "hero/battle_ui.h"
#include "hero/button_power.h"
#include "hero/button_skill.h"
#include "hero/ui_joystick.h"
#include "host/assets.h"
#include "host/ui.h"
#include "host/world.h"
#include "loading/resources_manager.h"
#include "loading/scenes_manager.h"
#include "menus/dead_timer.h"
#include "menus/loading_screen.h"
#include "menus/lose_menu.h"
#include "menus/menu_game.h"
#include "menus/menu_home.h"
#include "menus/menu_info.h"
#include "menus/menu_notice.h"
#include "menus/pause_menu.h"
#include "menus/win_menu.h"
#include "towers/menu_build.h"
#include "towers/player.h"
#include "util/brim_utils.h"
#include "util/gui_console.h"
#include "util/time_controller.h"
#include "waves/wave_manager.h"

namespace shardkeep::content {

namespace {

// Unwraps a screen's stored reference into the plain pointer HomeScene keeps. The pointer has the
// type the reference was declared with, so the pause, lose and win menus come out as AMenu.
template <class T>
T* Target(const host::Ref<T>& ref) {
  return ref.Get();
}

// Finds the text by the object name "Title", so renaming that object in a screen's builder makes
// this return null instead of failing to compile.
host::Text* TitleOf(host::SceneObject& screen) {
  host::Transform* title = screen.GetTransform().FindChild("Title");
  return title ? title->Owner().Get<host::Text>() : nullptr;
}

// The in-game menu and everything it owns, in drawing order: the stick lowest, the overlays on
// top.
MenuGame& BuildGameMenu(host::World& world, host::SceneObject& ui, const HomeContent& content,
                        HomeScene& scene) {
  const HomeLayout& layout = *content.layout;
  host::SceneObject& object = ui.CreateChild("Game");
  object.Add<host::RectLayout>().SetStretch();
  MenuGame& menu = object.Add<MenuGame>();

  // The stick and the coin counter go straight into `scene`, because MenuGame gets no reference to
  // them below and Collect could not find them through it.
  scene.joystick = &BuildJoystick(object, layout);
  Battle_UI& battle = BuildBattlePanel(object, layout, content.battleAnimator);
  MenuBuild& build = BuildBuildMenu(world, &object.GetTransform(), content.buildMenu);
  scene.info = &BuildCoinCounter(object, layout);
  host::Button& pauseButton = BuildPauseButton(object, layout);
  PauseMenu& pause = BuildPauseMenu(object, layout);
  LoseMenu& lose = BuildLoseMenu(object, layout);
  WinMenu& win = BuildWinMenu(object, layout);

  // These references are the only route by which Collect reaches the panels, so a new panel needs
  // its line here and another one there.
  menu.bPause = host::Ref<host::Button>(pauseButton);
  menu.battleUI = host::Ref<Battle_UI>(battle);
  menu.buildMenu = host::Ref<MenuBuild>(build);
  menu.pauseMenu = host::Ref<AMenu>(pause);
  menu.loseMenu = host::Ref<AMenu>(lose);
  menu.winMenu = host::Ref<AMenu>(win);
  return menu;
}

// Expects home, info, respawn, loading, notice and menu to be set already. The lines also build on
// each other: battle is read from menu before its four buttons, and build before its own five, so
// keep a screen above its parts.
void Collect(HomeScene& scene) {
  scene.title = TitleOf(scene.home->Owner());
  scene.coins = Target(scene.info->tCoin);
  scene.respawnText = Target(scene.respawn->_Text);
  scene.loadingText = TitleOf(scene.loading->Owner());
  scene.noticeText = Target(scene.notice->tMessage);
  scene.bPlay = Target(scene.home->bPlay);
  scene.bPause = Target(scene.menu->bPause);
  scene.battle = Target(scene.menu->battleUI);
  scene.attack = Target(scene.battle->bAttack);
  scene.jump = Target(scene.battle->bJump);
  scene.dash = Target(scene.battle->bDash);
  scene.ulti = Target(scene.battle->bUlti);
  scene.build = Target(scene.menu->buildMenu);
  scene.bTower = Target(scene.build->bTower);
  scene.bStart = Target(scene.build->bStart);
  scene.bPlace = Target(scene.build->bPlace);
  scene.bCancel = Target(scene.build->bCancel);
  scene.bBack = Target(scene.build->bBack);
  // The menu stores these three as AMenu, and static_cast does not check the real type at run
  // time. The casts hold because BuildGameMenu puts a PauseMenu, a LoseMenu and a WinMenu into
  // these very fields; change both places together.
  scene.pause = static_cast<PauseMenu*>(Target(scene.menu->pauseMenu));
  scene.lose = static_cast<LoseMenu*>(Target(scene.menu->loseMenu));
  scene.win = static_cast<WinMenu*>(Target(scene.menu->winMenu));
  scene.bPauseContinue = Target(scene.pause->bContinue);
  scene.bPauseRestart = Target(scene.pause->bRestart);
  scene.bPauseLeave = Target(scene.pause->bLeave);
  scene.bPauseGraphics = Target(scene.pause->bGraphics);
  scene.bLoseHome = Target(scene.lose->bHome);
  scene.bWinContinue = Target(scene.win->bContinue);
}

// Walks up the parents and puts each name in front. For the play button the path grows from "Play"
// to "Home/Play" to "UI/Home/Play". An object without a parent gives just its own name.
std::string PathOf(const host::SceneObject& object) {
  std::string path = object.Name();
  for (const host::SceneObject* up = object.Parent(); up; up = up->Parent())
    path = up->Name() + "/" + path;
  return path;
}

}  // namespace

// Buttons that are not set are left out, so a HomeScene that was never built gives an empty list
// and no entry holds a null pointer.
std::vector<std::pair<std::string, host::Button*>> HomeScene::Buttons() const {
  std::vector<std::pair<std::string, host::Button*>> buttons;
  auto add = [&buttons](host::Button* button) {
    if (button) buttons.emplace_back(PathOf(button->Owner()), button);
  };
  add(bPlay);
  add(bPause);
  // These four are wrappers around a button, so the wrapper itself is tested before its Button()
  // is asked for. A missing wrapper becomes a null that `add` then skips.
  for (host::Button* button : {attack ? attack->Button() : nullptr,
                               jump ? jump->Button() : nullptr,
                               dash ? dash->Button() : nullptr,
                               ulti ? ulti->Button() : nullptr})
    add(button);
  for (host::Button* button : {bTower, bStart, bPlace, bCancel, bBack, bPauseContinue,
                               bPauseRestart, bPauseLeave, bPauseGraphics, bLoseHome,
                               bWinContinue})
    add(button);
  return buttons;
}

// `bundle` is handed on to the ResourcesManager, while `content` is only read during the call.
// `content.layout` must not be null.
HomeScene BuildHomeScene(host::World& world, const HomeContent& content,
                         std::shared_ptr<const BundleScriptableObject> bundle) {
  const HomeLayout& layout = *content.layout;
  HomeScene scene;
  {
    // Screens wire their buttons and the registry fills itself at creation: everything must
    // be in place before the first creation step runs.
    host::World::Batch batch(world);
    scene.kit = &world.CreateObject("Kit").Add<BrimManager>();
    scene.game = &world.CreateObject("Game").Add<Game>();
    scene.data = &world.CreateObject("DataManager").Add<DataManager>();
    scene.resources = &world.CreateObject("ResourcesManager").Add<ResourcesManager>();
    // Set while the batch is still open, so the bundle is in place before the ResourcesManager's
    // creation step. The move leaves the parameter empty, so nothing below may use it.
    scene.resources->_bundleScene = std::move(bundle);
    scene.player = &world.CreateObject("Player").Add<Player>();
    scene.camera = BuildCameraRig(world, layout.camera);
    scene.scenes = &world.CreateObject("ScenesManager").Add<ScenesManager>();
    scene.waves = &world.CreateObject("WaveManager").Add<WaveManager>();
    scene.utils = &world.CreateObject("BrimUtils").Add<BrimUtils>();

    host::SceneObject& ui = world.CreateObject("UI");
    ui.Add<host::RectLayout>().SetStretch();
    scene.ui = &ui;
    scene.home = &BuildHomeMenu(ui, layout);
    // Hangs below the home menu rather than beside it, so home has to be built first. Coming after
    // home's own parts, it draws over them.
    scene.notice = &BuildNotice(scene.home->Owner(), layout);
    // `scene` is passed along because BuildGameMenu fills in its joystick and info, and Collect
    // later needs info for the coin text.
    scene.menu = &BuildGameMenu(world, ui, content, scene);
    scene.respawn = &BuildRespawnCountdown(ui, layout);
    // Built last under the UI so that it covers every other screen, the respawn countdown
    // included.
    scene.loading = &BuildLoadingScreen(ui, layout);

    // Both screens exist by now and the batch is still open, so Game has its two menus before its
    // own creation step runs.
    scene.game->menuHome = host::Ref<MenuHome>(*scene.home);
    scene.game->menuGame = host::Ref<MenuGame>(*scene.menu);
  }
  // The five screens hidden first below are pointers that this call fills in; before it they are
  // still null.
  Collect(scene);
  // The level flow shows these when a map has loaded; until then only home shows. The
  // countdown, the loading screen and the notice hid themselves at creation.
  scene.pause->Hide();
  scene.lose->Hide();
  scene.win->Hide();
  scene.battle->Hide();
  scene.build->Hide();
  // The screens above are also hidden one by one, not just through this menu that holds them.
  scene.menu->Hide();
  return scene;
}

// LoadHome runs while the arguments are being prepared, so if it throws, no batch has been opened
// and the world is unchanged. The loaded content is a temporary that lives until the inner call
// returns, which is as long as the layout is needed.
HomeScene BuildHomeScene(host::World& world, host::Assets& assets,
                         std::shared_ptr<const BundleScriptableObject> bundle) {
  return BuildHomeScene(world, LoadHome(assets), std::move(bundle));
}

// Both tools sit on one object, which owns them, so the returned pointers hold only while "Debug"
// exists.
DebugTools BuildDebugTools(host::World& world) {
  host::SceneObject& object = world.CreateObject("Debug");
  return {&object.Add<TimeController>(), &object.Add<GuiConsole>()};
}

}  // namespace shardkeep::content
