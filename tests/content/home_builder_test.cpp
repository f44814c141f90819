/*
 * Tests the home scene by building it from the shipped assets in a headless world, then looking at
 * it through paths, screen points and injected input. The Home fixture owns the world, the assets
 * and the built scene, and its helpers turn a press or a touch into input followed by frames,
 * since nothing reacts until a frame runs. Layout tests repeat on two phone sizes with a fresh
 * fixture each time. The BrokenHome tests need no world: they spoil a copy of the shipped files
 * and compare which file and field the load blames.
 */
#include "content/home_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/widget_path.h"
#include "core/data_manager.h"
#include "core/game.h"
#include "core/map.h"
#include "hero/battle_ui.h"
#include "hero/button_power.h"
#include "hero/button_skill.h"
#include "hero/character.h"
#include "hero/ui_joystick.h"
#include "host/assets.h"
#include "host/async.h"
#include "host/input.h"
#include "host/physics.h"
#include "host/time.h"
#include "host/ui.h"
#include "host/world.h"
#include "loading/bundle_scriptable_object.h"
#include "menus/dead_timer.h"
#include "menus/loading_screen.h"
#include "menus/lose_menu.h"
#include "menus/menu_game.h"
#include "menus/menu_home.h"
#include "menus/pause_menu.h"
#include "menus/win_menu.h"
#include "support/game/stand_in_maps.h"
#include "support/host/asset_folder.h"
#include "support/host/refusal.h"
#include "towers/menu_build.h"

namespace shardkeep::content {
namespace {

namespace fs = std::filesystem;
using host::Vec2;

constexpr float kFrame = 1.0f / 60.0f;
constexpr Vec2 kSmallerPhone{1080, 2340};

// The shipped home scene over three small maps made in code (a Map root holding a hero), on a
// phone screen, with presses routed to buttons.
struct Home {
  // The screen size, the maps and the UI system are in place before the scene is built, and one
  // frame has run by the time a test gets it. Tests therefore start after the first frame, not
  // before it.
  explicit Home(Vec2 screen = kReferenceScreen) {
    world.SetScreenSize(screen);
    testing_support::RegisterStandInMaps(world);
    world.AddSystem<host::UiSystem>();
    scene = BuildHomeScene(world, assets, testing_support::StandInMapBundle());
    world.Frame(kFrame);
  }

  // A null screen counts as not shown. An active screen under an inactive parent does too, because
  // the whole chain of parents must be active.
  static bool Shown(const host::Behaviour* screen) {
    return screen && screen->Owner().ActiveInHierarchy();
  }
  static Vec2 Centre(const host::Widget& widget) { return widget.ScreenRect().Center(); }

  // The press and the release get a frame each, so the UI sees the button held and then let go;
  // both in one frame could go unseen. Game time moves on by two frames per press, which matters
  // to tests that watch a transition.
  void Press(Vec2 at) {
    host::Input& input = world.GetInput();
    input.InjectPointerMove(at);
    input.InjectPointerButton(0, true);
    world.Frame(kFrame);
    input.InjectPointerButton(0, false);
    world.Frame(kFrame);
  }
  // One phase per frame, with the same touch id throughout, so that successive calls with Began,
  // Moved and Ended make up a single pan.
  void Finger(Vec2 at, host::TouchPhase phase) {
    world.GetInput().InjectTouch(1, at, phase);
    world.Frame(kFrame);
  }
  // The in-game screens as the build phase shows them, the tower list open or not.
  void ShowBuildPhase(bool listOpen) {
    // Switches the screens directly instead of pressing Play, so no map has to load and the layout
    // can be checked on its own.
    scene.home->Hide();
    scene.menu->Display();
    scene.battle->Display();
    scene.build->Display();
    scene.build->towers->SetActive(listOpen);
  }
  // Read from the same layout file the scene is built from and resolved for the current screen, so
  // the tests follow a change to the file without numbers of their own.
  host::Rect StickArea() {
    return assets.Load<HomeLayout>("ui/home.json")->joystick.stickArea.On(world.ScreenSize());
  }

  // Declared first, so it is built before the scene that lives in it and destroyed after the
  // scene's handles.
  host::World world{"Home"};
  host::Assets assets{host::Assets::DefaultRoot()};
  HomeScene scene;
};

TEST(HomeScene, TheFirstFrameShowsOnlyTheHomeMenu) {
  Home h;
  const HomeScene& s = h.scene;
  EXPECT_EQ(s.game->state(), Game::States::Home);
  EXPECT_EQ(s.data->coin(), 200);
  ASSERT_TRUE(Home::Shown(s.home));
  // Relies on FindAll passing over inactive objects: the coin counter and the pause button already
  // exist outside home, but hidden.
  for (host::Widget* widget : h.world.FindAll<host::Widget>())
    EXPECT_TRUE(widget->Owner().GetTransform().IsChildOf(s.home->GetTransform()))
        << "shown outside home: " << app::PathOf(widget->Owner());
  ASSERT_NE(s.title, nullptr);
  EXPECT_FALSE(s.title->text.empty());

  // The counter pulses to the new balance while hidden, so the game opens on it.
  h.world.RunFor(0.3f);
  ASSERT_NE(s.coins, nullptr);
  EXPECT_EQ(s.coins->text, "200");

  ASSERT_NE(s.loadingText, nullptr);
  EXPECT_FALSE(s.loadingText->text.empty());
  EXPECT_EQ(LoadingScreen::Instance(h.world), s.loading);
  EXPECT_FALSE(Home::Shown(s.loading));
  ASSERT_NE(s.respawnText, nullptr);
  ASSERT_EQ(DeadTimer::Instance(h.world), s.respawn);
  EXPECT_FALSE(Home::Shown(s.respawn));
  // The countdown text must be right as soon as the timer is displayed, with no frame run in
  // between.
  s.respawn->Display();
  EXPECT_TRUE(s.respawnText->Visible());
  EXPECT_EQ(s.respawnText->text, "Respawn in 3...");
}

TEST(HomeScene, ObjectsAnswerToTheirPaths) {
  Home h;
  const HomeScene& s = h.scene;
  // On the first frame only home is active, so most of these lookups also show that a path
  // resolves through inactive parents.
  const std::pair<const char*, const host::Button*> paths[] = {
      {"UI/Home/Play", s.bPlay},
      {"UI/Game/Pause", s.bPause},
      {"UI/Game/Battle/Attack", s.attack->Button()},
      {"UI/Game/Battle/Jump", s.jump->Button()},
      {"UI/Game/Battle/Dash", s.dash->Button()},
      {"UI/Game/Battle/Ulti", s.ulti->Button()},
      {"UI/Game/BuildMenu/Tower", s.bTower},
      {"UI/Game/BuildMenu/Start", s.bStart},
      {"UI/Game/BuildMenu/Place", s.bPlace},
      {"UI/Game/BuildMenu/Cancel", s.bCancel},
      {"UI/Game/BuildMenu/Towers/Back", s.bBack},
      {"UI/Game/PauseMenu/Continue", s.bPauseContinue},
      {"UI/Game/PauseMenu/Restart", s.bPauseRestart},
      {"UI/Game/PauseMenu/Leave", s.bPauseLeave},
      {"UI/Game/PauseMenu/Graphics", s.bPauseGraphics},
      {"UI/Game/LoseMenu/Home", s.bLoseHome},
      {"UI/Game/WinMenu/Continue", s.bWinContinue},
  };
  // Ties the table to the scene: a button added to Buttons() without a row here stops the test.
  ASSERT_EQ(s.Buttons().size(), std::size(paths)) << "every button has its path here";
  for (const auto& [path, button] : paths) {
    ASSERT_NE(button, nullptr) << path;
    EXPECT_EQ(app::FindWidgetByPath(h.world, path), button) << path;
  }
  // Compares object addresses, so another object with the same text or component would not pass.
  EXPECT_EQ(app::FindObjectByPath(h.world, "UI/Game/Info/Coins"), &s.coins->Owner());
  EXPECT_EQ(app::FindObjectByPath(h.world, "UI/Game/Joystick"), &s.joystick->Owner());
  EXPECT_EQ(app::FindObjectByPath(h.world, "UI/Loading/Title"), &s.loadingText->Owner());
  EXPECT_EQ(app::FindObjectByPath(h.world, "UI/Respawn/Text"), &s.respawnText->Owner());
}

// Every button lies on the screen and a press at its centre reaches it, in each view in which
// it shows, on the reference phone and on a smaller one.
TEST(HomeScene, EveryButtonIsOnScreenAndUncoveredWhereItShows) {
  for (const Vec2 screen : {kReferenceScreen, kSmallerPhone}) {
    Home h(screen);
    HomeScene& s = h.scene;
    struct View {
      const char* name;
      std::function<void()> show;
      std::vector<host::Button*> buttons;
    };
    // The order matters, because each view starts from what the one before left on screen: "lost"
    // has to hide the pause menu and "won" the lose menu. The overlays therefore appear over the
    // game as it stood while placing a tower.
    const View views[] = {
        {"home", [] {}, {s.bPlay}},
        {"build phase, list open",
         [&] { h.ShowBuildPhase(true); },
         {s.bPause, s.attack->Button(), s.jump->Button(), s.dash->Button(), s.ulti->Button(),
          s.bTower, s.bStart, s.bBack}},
        // What buying does: dash and ultimate give way to confirm and cancel.
        {"placing a tower",
         [&] {
           h.ShowBuildPhase(false);
           s.dash->Owner().SetActive(false);
           s.ulti->Owner().SetActive(false);
           s.bPlace->Owner().SetActive(true);
           s.bCancel->Owner().SetActive(true);
         },
         {s.bPause, s.attack->Button(), s.jump->Button(), s.bTower, s.bStart, s.bPlace,
          s.bCancel}},
        {"paused", [&] { s.pause->Display(); },
         {s.bPauseContinue, s.bPauseRestart, s.bPauseLeave, s.bPauseGraphics}},
        {"lost",
         [&] {
           s.pause->Hide();
           s.lose->Display();
         },
         {s.bLoseHome}},
        {"won",
         [&] {
           s.lose->Hide();
           s.win->Display();
         },
         {s.bWinContinue}},
    };
    // The build menu's file is laid out for the reference phone only: its tower list is wider
    // than smaller screens. Elsewhere its buttons must still be reachable.
    const std::set<const host::Button*> buildMenu = {s.bTower, s.bStart, s.bPlace, s.bCancel,
                                                     s.bBack};
    const bool reference = screen == kReferenceScreen;
    std::set<const host::Button*> seen;
    for (const View& view : views) {
      view.show();
      for (host::Button* button : view.buttons) {
        const std::string where = std::string(view.name) + " at " +
                                  std::to_string(int(screen.x)) + ": " +
                                  app::PathOf(button->Owner());
        const host::Rect rect = button->ScreenRect();
        EXPECT_GT(rect.Width(), 0) << where;
        // On the smaller phone a build menu button may stick out past the edge, but its centre
        // must still answer to a press below. A pause button with min.x of -10 fails on either
        // screen.
        if (reference || !buildMenu.count(button)) {
          EXPECT_TRUE(rect.min.x >= 0 && rect.min.y >= 0 && rect.max.x <= screen.x &&
                      rect.max.y <= screen.y)
              << where;
        }
        // Asks for the topmost button at the centre, so a button that is visible but covered by
        // something else fails here.
        EXPECT_EQ(host::ButtonAt(h.world, rect.Center()), button) << where;
        seen.insert(button);
      }
    }
    // A set, so buttons shown in several views count once. The views add 1, 8, 2, 4, 1 and 1 new
    // buttons, 17 in all, which must match the scene's own list.
    EXPECT_EQ(seen.size(), s.Buttons().size()) << "a view for every button";
    // The overlays keep presses from the game below them.
    EXPECT_EQ(host::ButtonAt(h.world, Home::Centre(*s.bPause)), nullptr);
  }
}

TEST(HomeScene, APanInTheStickAreaSteersAndOneOnAButtonDoesNot) {
  for (const Vec2 screen : {kReferenceScreen, kSmallerPhone}) {
    Home h(screen);
    HomeScene& s = h.scene;
    h.ShowBuildPhase(false);
    const host::Rect area = h.StickArea();
    for (int i = 0; i <= 8; ++i)
      for (int j = 0; j <= 8; ++j) {
        // Samples a 9 by 9 grid over the area. The factor keeps the last row and column just
        // inside: i = 8 lands at 99.9% of the width, not on the far edge, where a neighbouring
        // widget may begin.
        const Vec2 point = area.min + area.Size() * Vec2(i / 8.0f, j / 8.0f) * 0.999f;
        host::Widget* widget = host::WidgetAt(h.world, point);
        // The message dereferences the widget, which is fine because it is only evaluated on
        // failure, when the widget is not null.
        EXPECT_EQ(widget, nullptr) << "in the stick area at (" << point.x << ", " << point.y
                                   << "): " << app::PathOf(widget->Owner());
      }

    std::vector<UiJoystick::e_Action> moves;
    s.joystick->onMove().Add([&moves](Vec2, UiJoystick::e_Action action) {
      moves.push_back(action);
    });
    const host::Image& base = *s.joystick->iBg.Get();
    const host::Image& knob = *s.joystick->iPoint.Get();
    // A lambda because the knob moves: each call works out its position afresh from the current
    // layout.
    auto knobAt = [&] { return knob.Layout()->PivotPoint(h.world.ScreenSize()); };
    // The knob is expected exactly under the finger, so this offset must stay within the distance
    // the knob can travel.
    const Vec2 to = area.Center() + Vec2(120, 0);
    h.Finger(area.Center(), host::TouchPhase::Began);
    EXPECT_TRUE(base.Visible() && knob.Visible());
    EXPECT_NEAR(glm::distance(knobAt(), area.Center()), 0, 1e-3f);
    h.Finger(to, host::TouchPhase::Moved);
    EXPECT_NEAR(glm::distance(knobAt(), to), 0, 1e-3f);
    // The base stays where the pan began while the knob follows the finger.
    EXPECT_NEAR(glm::distance(base.Layout()->PivotPoint(h.world.ScreenSize()), area.Center()), 0,
                1e-3f);
    h.Finger(to, host::TouchPhase::Ended);
    EXPECT_FALSE(base.Visible() || knob.Visible()) << "the stick hides between pans";
    // One action per phase, in order; a repeated or missing callback changes the list and fails.
    EXPECT_EQ(moves, (std::vector<UiJoystick::e_Action>{UiJoystick::e_Action::BEGAN,
                                                         UiJoystick::e_Action::EXECUTING,
                                                         UiJoystick::e_Action::ENDED}));

    moves.clear();
    // Where a touch begins decides who owns it. These pans start on a button and then slide off
    // it, and the joystick must stay silent through all three phases.
    for (const host::Button* button : {s.attack->Button(), s.bStart, s.bPause}) {
      const Vec2 at = Home::Centre(*button);
      h.Finger(at, host::TouchPhase::Began);
      h.Finger(at + Vec2(-150, 150), host::TouchPhase::Moved);
      h.Finger(at + Vec2(-150, 150), host::TouchPhase::Ended);
      EXPECT_TRUE(moves.empty()) << app::PathOf(button->Owner());
    }
  }
}

TEST(HomeScene, PressingPlayBringsTheGameAndThenTheBuildMenu) {
  Home h;
  HomeScene& s = h.scene;
  h.Press(Home::Centre(*app::FindWidgetByPath(h.world, "UI/Home/Play")));
  EXPECT_TRUE(Home::Shown(s.loading));
  // The press has already used two frames, in which the loading screen came up; the map's scene
  // exists only after this one.
  h.world.Frame(kFrame);  // the map has loaded
  ASSERT_NE(h.world.FindScene("Map1"), nullptr);
  EXPECT_TRUE(Home::Shown(s.menu));
  EXPECT_FALSE(Home::Shown(s.home));
  EXPECT_FALSE(Home::Shown(s.build));
  // The build menu is still hidden when the map appears, so this gives the rest of the transition
  // time to finish.
  h.world.RunFor(0.3f);
  EXPECT_EQ(s.game->state(), Game::States::Playing);
  EXPECT_TRUE(Home::Shown(s.build));
  EXPECT_TRUE(Home::Shown(s.battle));
  EXPECT_FALSE(Home::Shown(s.loading));

  h.Press(Home::Centre(*app::FindWidgetByPath(h.world, "UI/Game/Pause")));
  EXPECT_TRUE(Home::Shown(s.pause));
  EXPECT_EQ(h.world.GetTime().Scale(), 0);
  // Time is stopped here, so this also shows that presses still work at a time scale of zero,
  // without which the game could not be resumed.
  h.Press(Home::Centre(*app::FindWidgetByPath(h.world, "UI/Game/PauseMenu/Continue")));
  EXPECT_FALSE(Home::Shown(s.pause));
  EXPECT_EQ(h.world.GetTime().Scale(), 1);
}

// ---- broken files ----

class BrokenHome : public ::testing::Test {
 protected:
  // Works on a copy of the shipped folders, so the real assets are never written to. The home file
  // is parsed once and kept as the starting point for every case.
  void SetUp() override {
    ASSERT_TRUE(folder_.Ok());
    const fs::path shipped = host::Assets::DefaultRoot();
    folder_.CopyShipped({"ui", "animators"});
    home_ = *host::Assets(shipped).LoadJson("ui/home.json");
  }
  void Write(const fs::path& path, const std::string& text) { folder_.Write(path, text); }
  // The file and the field the load blames, or "loaded".
  std::string Blamed() {
    // A new Assets for each call, so nothing loaded for an earlier case can hide the file just
    // written.
    host::Assets assets(root_);
    return testing_support::BlamedFileAndField(assets, [&] { LoadHome(assets); });
  }

  // Must stay above root_, which is initialised from it; members are built in the order of
  // declaration.
  testing_support::AssetFolder folder_{"shardkeep_home"};
  const fs::path root_ = folder_.Root();
  host::Json home_;
};

TEST_F(BrokenHome, ErrorsNameTheFileAndTheField) {
  struct Case {
    const char* what;
    std::function<void(host::Json&)> spoil;
    const char* blamed;
    const char* controller = nullptr;  // what to write over the panel's controller
  };
  // The first case changes nothing and must load. It shows that the copied folder is complete, so
  // the errors in the later cases come from their own edits.
  const Case cases[] = {
      {"as shipped", [](host::Json&) {}, "loaded"},
      {"no play button", [](host::Json& j) { j["home"].Erase("play"); }, "ui/home.json: home.play"},
      {"an attack button off the screen",
       [](host::Json& j) { j["battle"]["attack"]["position"] = {200, 440}; },
       "ui/home.json: battle.attack"},
      {"a stick area over the buttons",
       [](host::Json& j) { j["joystick"]["stickArea"]["offsetMin"] = {0, 300}; },
       "ui/home.json: joystick.stickArea"},
      {"a stick area over the build menu's buttons",
       [](host::Json& j) {
         j["joystick"]["stickArea"]["anchorMax"] = {0.3, 1};  // clear of the battle buttons
         j["joystick"]["stickArea"]["offsetMin"] = {0, 100};
       },
       "ui/home.json: joystick.stickArea"},
      {"a flat knob", [](host::Json& j) { j["joystick"]["knob"]["size"] = {0, 160}; },
       "ui/home.json: joystick.knob.size"},
      {"a colour by name", [](host::Json& j) { j["hud"]["pause"]["color"] = "grey"; },
       "ui/home.json: hud.pause.color"},
      {"a dash without its cooldown fill",
       [](host::Json& j) { j["battle"]["dash"].Erase("fillColor"); },
       "ui/home.json: battle.dash.fillColor"},
      {"an unknown alignment", [](host::Json& j) { j["hud"]["coins"]["align"] = "middle"; },
       "ui/home.json: hud.coins.align"},
      {"a missing panel controller",
       [](host::Json& j) { j["battleAnimator"] = "animators/none.json"; },
       "ui/home.json: battleAnimator"},
      {"a missing build menu", [](host::Json& j) { j["buildMenu"] = "ui/none.json"; },
       "ui/home.json: buildMenu"},
      {"a panel controller without states", [](host::Json&) {},
       "animators/battle_ui.json: states", R"({"states": []})"},
  };
  // Kept so that every case can put the good controller back; otherwise a spoiled one would remain
  // on disk for the cases after it.
  const std::string shippedController =
      host::Assets(host::Assets::DefaultRoot()).Text("animators/battle_ui.json");
  for (const Case& c : cases) {
    // A fresh copy per case, so edits do not pile up and each error has a single cause.
    host::Json home = home_;
    c.spoil(home);
    Write("ui/home.json", home.Dump(2));
    Write("animators/battle_ui.json", c.controller ? c.controller : shippedController);
    EXPECT_EQ(Blamed(), c.blamed) << c.what;
  }
}

}  // namespace
}  // namespace shardkeep::content
