/*
 * Moves between the home scene and the maps through ScenesManager, in a world advanced by hand. A
 * typical test builds a Home, starts a move and checks the state at three points: at once, after
 * the frame that completes the load or unload, and after the delay before play. Menus, coins, hero
 * and analytics events are read from the same world, so they must agree about each move. A failed
 * load is held to a stricter end: everything back as home starts, except the stored level, which
 * is kept.
 */
#include "loading/scenes_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/brim_manager.h"
#include "core/data_manager.h"
#include "core/game.h"
#include "core/map.h"
#include "hero/battle_ui.h"
#include "hero/cam.h"
#include "hero/character.h"
#include "hero/ui_joystick.h"
#include "host/async.h"
#include "host/log.h"
#include "host/physics.h"
#include "host/world.h"
#include "loading/bundle_scriptable_object.h"
#include "loading/resources_manager.h"
#include "loading/scene_handler.h"
#include "menus/loading_screen.h"
#include "menus/menu_game.h"
#include "menus/menu_home.h"
#include "support/game/stand_in_maps.h"
#include "towers/menu_build.h"
#include "towers/player.h"

namespace shardkeep {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The home scene with the registry, both menus and the loading screen, and three small maps
// (a Map root holding the hero) that load on top of it.
struct Home {
  host::World world{"Home"};
  BrimManager* kit = nullptr;
  Game* game = nullptr;
  DataManager* data = nullptr;
  ResourcesManager* resources = nullptr;
  Player* player = nullptr;
  ScenesManager* scenes = nullptr;
  LoadingScreen* loading = nullptr;
  MenuHome* home = nullptr;
  MenuGame* menu = nullptr;
  Battle_UI* battle = nullptr;
  MenuBuild* build = nullptr;
  std::vector<int> started;
  std::vector<std::pair<bool, float>> finished;

  Home() {
    testing_support::RegisterStandInMaps(world);
    {
      // All objects and the references among them are made within one batch, so none is half wired
      // when the scope closes.
      host::World::Batch batch(world);
      kit = &world.CreateObject("kit").Add<BrimManager>();
      game = &world.CreateObject("game").Add<Game>();
      data = &world.CreateObject("data").Add<DataManager>();
      resources = &world.CreateObject("resources").Add<ResourcesManager>();
      resources->_bundleScene = testing_support::StandInMapBundle();
      player = &world.CreateObject("player").Add<Player>();
      world.CreateObject("cam").Add<Cam>();
      scenes = &world.CreateObject("scenes").Add<ScenesManager>();
      loading = &world.CreateObject("loading").Add<LoadingScreen>();
      home = &world.CreateObject("home menu").Add<MenuHome>();
      host::SceneObject& menuObject = world.CreateObject("game menu");
      menu = &menuObject.Add<MenuGame>();
      battle = &menuObject.CreateChild("battle").Add<Battle_UI>();
      build = &menuObject.CreateChild("build").Add<MenuBuild>();
      game->menuHome = host::Ref<MenuHome>(*home);
      game->menuGame = host::Ref<MenuGame>(*menu);
      menu->battleUI = host::Ref<Battle_UI>(*battle);
      menu->buildMenu = host::Ref<MenuBuild>(*build);
    }
    // Hidden here so that a later check finding one of them shown proves that the move showed it.
    menu->Hide();
    battle->Hide();
    build->Hide();
    // Subscribed before the first frame runs; both lists keep the reported events in order, so a
    // test can compare the whole sequence.
    kit->Analytics().onGameStarted.Add([this](int level) { started.push_back(level); });
    kit->Analytics().onGameFinished.Add(
        [this](bool win, float score) { finished.push_back({win, score}); });
    world.Frame(kFrame);  // the game enters Home: 200 coins
  }

  // Steps the level up through NextLevel and can't lower it: when the stored level is already at
  // or above the wanted one, the loop does nothing. A fresh home holds level 1, so StoreLevel(5)
  // takes four steps.
  void StoreLevel(int level) {
    while (data->GetLevel() < level) data->NextLevel();
  }
  bool Shown(const AMenu* screen) const { return screen->Owner().ActiveInHierarchy(); }
  // Matches names that begin with "Map", which leaves the home scene out. After a swap, 1 shows
  // that the old map is not left beside the new one.
  int MapScenes() const {
    int count = 0;
    for (host::Scene* scene : world.Scenes())
      if (scene->Name().rfind("Map", 0) == 0) ++count;
    return count;
  }
  // Loads the stored level and waits until the game plays it.
  void PlayStoredLevel() {
    scenes->LoadMap();
    // This frame completes the load, and the 0.3 s after it outlasts the 0.2 s wait before play.
    // It suits a load from home; replacing a map needs a further frame for the unload.
    world.Frame(kFrame);
    world.RunFor(0.3f);
    // A failed ASSERT leaves only this helper, so the calling test still runs its own checks.
    ASSERT_EQ(game->state(), Game::States::Playing);
  }
};

TEST(LevelFlow, LoadMapBringsTheStoredLevelBehindTheLoadingScreen) {
  Home h;
  h.StoreLevel(2);
  // Differs from the 200 coins home starts with, so a reset during the load would show up.
  h.data->SetCoin(350);
  EXPECT_FALSE(h.Shown(h.loading)) << "hidden until a move starts";

  h.scenes->LoadMap();
  EXPECT_TRUE(h.Shown(h.loading));
  // The start is reported when the move begins, with the stored level, before the map's scene
  // exists.
  EXPECT_EQ(h.started, std::vector<int>{2});
  EXPECT_EQ(h.world.FindScene("Map2"), nullptr) << "the load finishes in a later frame";

  h.world.Frame(kFrame);
  host::Scene* map = h.world.FindScene("Map2");
  ASSERT_NE(map, nullptr);
  EXPECT_NE(h.world.FindScene("Home"), nullptr) << "the map loads on top of home";
  // The home scene has no hero of its own, so the player's reference has to be filled by the one
  // that arrives inside the map.
  Character* hero = h.player->Character.Get();
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(&hero->Owner().GetScene(), map);
  EXPECT_TRUE(h.battle->firstWave);
  EXPECT_EQ(h.data->coin(), 350) << "the stored level keeps the coins";
  EXPECT_FALSE(h.Shown(h.home));
  EXPECT_TRUE(h.Shown(h.menu));
  EXPECT_TRUE(h.resources->sceneManager->hasLoadedWorld());

  // Playing comes 0.2 s after the load, not at once.
  h.world.RunFor(0.15f);
  EXPECT_NE(h.game->state(), Game::States::Playing);
  EXPECT_FALSE(h.Shown(h.battle));
  EXPECT_FALSE(h.Shown(h.build));
  EXPECT_TRUE(h.Shown(h.loading));
  // 0.15 s and 0.1 s add up to 0.25 s, just past the 0.2 s delay, so the two checks bracket the
  // moment play begins.
  h.world.RunFor(0.1f);
  EXPECT_EQ(h.game->state(), Game::States::Playing);
  EXPECT_TRUE(h.Shown(h.battle));
  EXPECT_TRUE(h.Shown(h.build));
  EXPECT_FALSE(h.Shown(h.loading));
}

TEST(LevelFlow, MapNameIsTheLevelKeptWithinTheBundlesMaps) {
  // The level is held between 1 and the number of maps: level 2 of 3 gives Map2, and level 17 of 3
  // gives the last, Map3. The lower bound wins when the two conflict, so level 2 with 0 maps still
  // gives Map1.
  const struct {
    int level;
    int maps;
    const char* map;
  } cases[] = {{1, 3, "Map1"}, {2, 3, "Map2"}, {3, 3, "Map3"}, {4, 3, "Map3"}, {5, 3, "Map3"},
               {17, 3, "Map3"}, {4, 4, "Map4"}, {5, 4, "Map4"}, {2, 1, "Map1"},
               // Only a damaged file holds these; the game still plays rather than fail.
               {0, 3, "Map1"}, {-4, 3, "Map1"}, {2, 0, "Map1"}};
  for (const auto& c : cases)
    EXPECT_EQ(ScenesManager::MapNameForLevel(c.level, c.maps), c.map) << c.level << " " << c.maps;

  // The same limit seen through a real load: level 5 opens Map3, while the start event still
  // carries 5 and not the number of the map.
  Home h;
  h.StoreLevel(5);
  h.PlayStoredLevel();
  EXPECT_NE(h.world.FindScene("Map3"), nullptr);
  EXPECT_EQ(h.started, std::vector<int>{5});
}

TEST(LevelFlow, ContinuingSwapsTheMapAndKeepsTheCoins) {
  Home h;
  h.PlayStoredLevel();
  h.data->SetCoin(480);
  h.data->NextLevel();
  // Cleared by hand, so that finding it true later proves the second load set it again.
  h.battle->firstWave = false;

  h.scenes->LoadMap();
  // Two frames, because the load of the new map starts only after the unload of the old one has
  // finished.
  h.world.Frame(kFrame);
  h.world.Frame(kFrame);
  EXPECT_EQ(h.world.FindScene("Map1"), nullptr);
  EXPECT_NE(h.world.FindScene("Map2"), nullptr);
  EXPECT_EQ(h.MapScenes(), 1);
  EXPECT_EQ(h.data->coin(), 480);
  EXPECT_TRUE(h.battle->firstWave);
  // The player must now point at the new map's hero, as the previous one went with its scene.
  EXPECT_EQ(&h.player->Character->Owner().GetScene(), h.world.FindScene("Map2"));
}

TEST(LevelFlow, ReloadRestartsTheSameMapWithTwoHundredCoins) {
  Home h;
  h.PlayStoredLevel();
  h.data->SetCoin(35);
  h.battle->firstWave = false;
  int loads = 0;
  // Added after the first map is playing, so that load is not counted and the expected total is 1.
  h.resources->sceneManager->SceneLoad.Add([&loads] { ++loads; });
  // Kept only to compare addresses. The hero goes away with its map, so this pointer must not be
  // dereferenced after the reload.
  Character* oldHero = h.player->Character.Get();

  h.scenes->ReloadScene();
  // A restart first closes the running level as not won with score 0, then reports level 1 as
  // started a second time. Both events come before a frame has run.
  EXPECT_EQ((h.finished), (std::vector<std::pair<bool, float>>{{false, 0.0f}}));
  EXPECT_EQ(h.started, (std::vector<int>{1, 1}));
  EXPECT_TRUE(h.Shown(h.loading));
  // More frames than the unload and load need, so a completion that fired again would raise the
  // count.
  for (int i = 0; i < 5; ++i) h.world.Frame(kFrame);
  EXPECT_EQ(loads, 1) << "the load's completion runs once";
  EXPECT_EQ(h.MapScenes(), 1);
  EXPECT_NE(h.world.FindScene("Map1"), nullptr);
  // Here the 35 coins give way to 200, whereas LoadMap leaves the coins alone; this is what sets a
  // restart apart from continuing.
  EXPECT_EQ(h.data->coin(), 200);
  EXPECT_TRUE(h.battle->firstWave) << "the restarted level starts its waves over";
  ASSERT_NE(h.player->Character.Get(), nullptr);
  EXPECT_NE(h.player->Character.Get(), oldHero);
  h.world.RunFor(0.3f);
  EXPECT_EQ(h.game->state(), Game::States::Playing);
  EXPECT_FALSE(h.Shown(h.loading));
}

TEST(LevelFlow, BackHomeUnloadsTheMapBeforeShowingHome) {
  Home h;
  h.PlayStoredLevel();

  h.scenes->BackHomeMenu();
  EXPECT_TRUE(h.Shown(h.loading));
  EXPECT_FALSE(h.resources->sceneManager->hasLoadedWorld()) << "the flag drops at once";
  EXPECT_TRUE(h.Shown(h.menu)) << "home only once the unload has completed";
  EXPECT_FALSE(h.Shown(h.home));

  // The unload completes in this frame, and its completion swaps the two menus and takes the
  // loading screen down.
  h.world.Frame(kFrame);
  EXPECT_EQ(h.MapScenes(), 0);
  EXPECT_FALSE(h.Shown(h.menu));
  EXPECT_TRUE(h.Shown(h.home));
  EXPECT_FALSE(h.Shown(h.loading));
  EXPECT_EQ(h.game->state(), Game::States::Playing) << "the state is left as it is";
}

TEST(LevelFlow, BackHomeWithoutAMapGoesHomeAtOnce) {
  Home h;
  h.scenes->BackHomeMenu();
  EXPECT_FALSE(h.Shown(h.loading)) << "no unload to wait for, so nothing keeps the screen up";
  EXPECT_TRUE(h.Shown(h.home));
  EXPECT_FALSE(h.Shown(h.menu));
}

// A map that does not load: the name is not in the bundle, or its scene was never registered
// (its file was broken at start), whether asked for from home or from a level being played.
// Each time the game is back home as it starts, with the stored level as it was.
TEST(LevelFlow, AMapThatFailsToLoadGoesBackHomeWithTheLevelKept) {
  const struct {
    const char* what;
    bool fromALevel;    // Map1 is being played when the move starts
    const char* asked;  // a map by name, or none: the stored level's (2, so Map2)
    const char* map;
    const char* logged;
  } cases[] = {
      {"not in the bundle, by name from home", false, "Map9", "Map9", "no map named \"Map9\""},
      {"never registered, the stored level from home", false, nullptr, "Map2",
       "map2.json: spawners: bad"},
      {"never registered, the stored level from a level", true, nullptr, "Map2",
       "map2.json: spawners: bad"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Home h;
    // The copy keeps the change within this case. Entry 1 is Map2: its name stays in the bundle,
    // so looking it up succeeds, but its reference leads to a scene that has no builder, so the
    // load itself fails.
    auto bundle = std::make_shared<BundleScriptableObject>(*testing_support::StandInMapBundle());
    bundle->dictMonster[1].refMonster = host::AssetRef{"Map2 (not registered)"};
    // The handler is replaced before SceneLoad is subscribed to below, since a subscription made
    // on the old handler would be lost with it.
    h.resources->sceneManager = std::make_unique<SceneHandler>(bundle, h.resources);
    // The reason is stored under the map's name, and the Map2 cases expect this same text in the
    // log.
    h.scenes->brokenMaps["Map2"] = "map2.json: spawners: bad";
    std::vector<std::string> failed;
    h.scenes->onMapFailed.Add([&failed](const std::string& name) { failed.push_back(name); });
    int loads = 0;
    h.resources->sceneManager->SceneLoad.Add([&loads] { ++loads; });
    if (c.fromALevel) {
      h.PlayStoredLevel();
      h.data->SetCoin(430);
      // Playing Map1 has already counted one load; from here the count covers the failing move and
      // what follows it.
      loads = 0;
    }
    // Raised only after Map1 is being played: doing it earlier would make PlayStoredLevel ask for
    // the broken Map2.
    h.StoreLevel(2);

    host::LogCapture log;
    if (c.asked)
      h.scenes->LoadMap(c.asked);
    else
      h.scenes->LoadMap();
    EXPECT_TRUE(h.Shown(h.loading));
    h.world.Frame(kFrame);
    EXPECT_EQ(failed, std::vector<std::string>{c.map});
    EXPECT_TRUE(log.ContainsError(c.logged));
    // Two errors are expected for each case: the particular cause above, and this general one
    // naming the map.
    EXPECT_TRUE(log.ContainsError(std::string("\"") + c.map + "\" could not be loaded"));
    EXPECT_FALSE(h.Shown(h.loading));
    EXPECT_TRUE(h.Shown(h.home));
    EXPECT_FALSE(h.Shown(h.menu));
    EXPECT_FALSE(h.Shown(h.battle));
    EXPECT_FALSE(h.Shown(h.build));
    EXPECT_EQ(h.game->state(), Game::States::Home);
    // In the case that starts from a level the coins stood at 430, so 200 shows that they were put
    // back to what home starts with.
    EXPECT_EQ(h.data->coin(), 200);
    EXPECT_EQ(h.data->GetLevel(), 2) << "neither reset nor advanced";
    EXPECT_EQ(h.player->Character.Get(), nullptr);
    EXPECT_FALSE(h.scenes->scene());
    EXPECT_FALSE(h.resources->sceneManager->hasLoadedWorld());
    EXPECT_EQ(loads, 0) << "a failed load is not a map load";

    // Nothing runs on: no playing state comes later, and the old map has gone.
    h.world.RunFor(0.5f);
    EXPECT_EQ(h.game->state(), Game::States::Home);
    EXPECT_EQ(h.MapScenes(), 0);
    EXPECT_TRUE(h.Shown(h.home));

    // The next move starts from a clean home: a good map plays.
    h.scenes->LoadMap("Map3");
    h.world.Frame(kFrame);
    h.world.RunFor(0.3f);
    EXPECT_EQ(h.game->state(), Game::States::Playing);
    EXPECT_NE(h.world.FindScene("Map3"), nullptr);
    EXPECT_NE(h.player->Character.Get(), nullptr);
    EXPECT_TRUE(h.Shown(h.build));
    EXPECT_FALSE(h.Shown(h.loading));
    // The one load counted is Map3; the failed move before it added nothing.
    EXPECT_EQ(loads, 1);
  }
}

TEST(LevelFlow, SceneHandlerListsTheBundleNames) {
  Home h;
  EXPECT_EQ(h.resources->sceneManager->GetSceneNames(),
            (std::vector<std::string>{"Map1", "Map2", "Map3"}));
}

TEST(LevelFlow, JoystickRegistersItsPanAgainAfterEachMapLoad) {
  Home h;
  UiJoystick& stick = h.world.CreateObject("joystick").Add<UiJoystick>();
  h.world.Frame(kFrame);  // its first frame hooks the scene loads
  // Taking the gesture away by hand leaves the map load as the event that has to bring it back.
  h.world.GetInput().RemoveGesture(stick.pan());
  ASSERT_FALSE(h.world.GetInput().HasGesture(stick.pan()));

  h.PlayStoredLevel();
  EXPECT_TRUE(h.world.GetInput().HasGesture(stick.pan()));
}

}  // namespace
}  // namespace shardkeep
