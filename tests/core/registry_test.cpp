/*
 * Tests how behaviours find each other and how the game state moves. The registry is filled from
 * the active scene as behaviours are created, and loses an entry when its object is destroyed.
 * InvokeCallback ties a delayed call to its owner and to game or real time, and Singleton keeps
 * the first instance. The last tests follow Game from None to Home to Playing, with the coins,
 * events and end screens that depend on the state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/singleton.h"
#include "menus/menu_game.h"
#include "support/game/home_fixture.h"

namespace shardkeep {
namespace {

using testing::kFrame;

// Adds nothing of its own: it supplies a plain behaviour whose creation can trigger a registry
// fill and on which callbacks can be queued.
struct Probe : BrimBehaviour {};

struct Registry : testing::HomeFixture {};

TEST_F(Registry, FilledFromTheActiveSceneInSlotOrder) {
  world.Frame(kFrame);
  EXPECT_TRUE(BrimBehaviour::IsInit(world));
  EXPECT_EQ(BrimBehaviour::GAME(world), &game);
  EXPECT_EQ(BrimBehaviour::DATAMANAGER(world), &data);
  EXPECT_EQ(BrimBehaviour::RESOURCESMANAGER(world), &resources);
  EXPECT_EQ(BrimBehaviour::PLAYER(world), &player);
  EXPECT_EQ(BrimBehaviour::CAM(world), &cam);
  EXPECT_EQ(BrimBehaviour::BRIMMANAGER(world), &kit);
}

TEST(RegistryFill, SearchesInactiveObjectsButNeverAdditiveScenes) {
  host::World world{"Home"};
  auto& map = world.CreateScene("Map1");
  host::SceneObject& inMap = map.CreateObject("cam in map");
  inMap.Add<Cam>();
  auto& hidden = world.CreateObject("hidden");
  auto& nested = hidden.CreateChild("nested");
  hidden.SetActive(false);
  Game& game = nested.Add<Game>();  // not created yet: the object is inactive
  // Game sits on an inactive object and has not been created yet, so it is this active probe that
  // sets off the search.
  world.CreateObject("probe").Add<Probe>();

  EXPECT_EQ(BrimBehaviour::GAME(world), &game);
  // The only Cam is in Map1, an additive scene, so its slot stays empty and IsInit stays false.
  EXPECT_EQ(BrimBehaviour::CAM(world), nullptr);
  EXPECT_FALSE(BrimBehaviour::IsInit(world));
}

TEST_F(Registry, ADestroyedMemberIsReplacedByTheNextCreationStep) {
  world.Frame(kFrame);
  world.DestroyNow(cam.Owner());
  EXPECT_EQ(BrimBehaviour::CAM(world), nullptr);
  // One empty slot is enough to make IsInit false again.
  EXPECT_FALSE(BrimBehaviour::IsInit(world));
  Cam& replacement = world.CreateObject("new cam").Add<Cam>();
  EXPECT_EQ(BrimBehaviour::CAM(world), &replacement);
}

struct DelayedCallback : testing::HomeFixture {
  Probe& probe = world.CreateObject("probe").Add<Probe>();
  std::vector<std::string> calls;
};

TEST_F(DelayedCallback, ZeroDelayRunsNextFrameNotDuringTheCall) {
  probe.InvokeCallback(0, [&] { calls.push_back("called"); });
  EXPECT_TRUE(calls.empty());
  world.Frame(kFrame);
  EXPECT_EQ(calls.size(), 1u);
  // Ten more frames show that the callback runs once and does not repeat.
  world.Frames(10, kFrame);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(DelayedCallback, GameTimeWaitsForTheScaleWhileRealTimeDoesNot) {
  probe.InvokeCallback(0.5f, [&] { calls.push_back("game"); });
  // The last argument selects real time. Both calls wait 0.5 seconds, so only the clock they
  // follow sets them apart.
  probe.InvokeCallback(0.5f, [&] { calls.push_back("real"); }, true);
  world.GetTime().SetScale(0);
  world.RunFor(2.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"real"}));
  world.GetTime().SetScale(1);
  // The game clock stood still during the pause, so the full 0.5 seconds were still to run, and
  // 0.55 covers them.
  world.RunFor(0.55f);
  EXPECT_EQ(calls, (std::vector<std::string>{"real", "game"}));
}

TEST_F(DelayedCallback, DroppedWhenTheOwnerIsDeactivated) {
  probe.InvokeCallback(0.1f, [&] { calls.push_back("never"); });
  world.Frame(kFrame);
  probe.Owner().SetActive(false);
  // Switching the owner back on does not revive the dropped callback, even after waiting well past
  // its delay.
  probe.Owner().SetActive(true);
  world.RunFor(1.0f);
  EXPECT_TRUE(calls.empty());
}

// The hook writes through hits without a null check, so a test must set the pointer before the
// object is destroyed.
struct CountsDestruction : BrimBehaviour {
  int* hits = nullptr;
  void OnDestroyNotQuitting() override { ++*hits; }
};

TEST_F(Registry, DestructionHookIsSkippedWhileQuitting) {
  int hits = 0;
  world.CreateObject("a").Add<CountsDestruction>().hits = &hits;
  world.CreateObject("b").Add<CountsDestruction>().hits = &hits;
  // The last root is "b", the newest object, so "a" is left for the quit below.
  world.DestroyNow(*world.ActiveScene().Roots().back());
  EXPECT_EQ(hits, 1);
  world.Quit();  // "a" is destroyed too, but while quitting
  EXPECT_EQ(hits, 1);
}

struct Solo : Singleton<Solo> {};

TEST(SingletonTest, ADuplicateRemovesItselfAndLeavesTheInstance) {
  host::World world;
  auto& first = world.CreateObject("first").Add<Solo>();
  auto& duplicateObject = world.CreateObject("second");
  host::Ref<Solo> duplicate(duplicateObject.Add<Solo>());
  EXPECT_EQ(Solo::Instance(world), &first);
  // The duplicate is looked at only after a frame, which gives its removal time to take effect.
  // The instance is already the first one before that.
  world.Frame(kFrame);
  EXPECT_FALSE(duplicate);                 // the behaviour is gone
  EXPECT_TRUE(duplicateObject.IsAlive());  // its object stays
  EXPECT_EQ(Solo::Instance(world), &first);

  // Destroying the instance empties the slot, so a later Solo can claim it instead of being
  // treated as a duplicate.
  world.DestroyNow(first.Owner());
  EXPECT_EQ(Solo::Instance(world), nullptr);
  auto& later = world.CreateObject("later").Add<Solo>();
  EXPECT_EQ(Solo::Instance(world), &later);
  // Clears the slot although the later Solo has not been destroyed.
  Solo::ResetInstance(world);
  EXPECT_EQ(Solo::Instance(world), nullptr);
}

struct GameState : testing::HomeFixture {
  std::vector<Game::States> changes;
  void SetUp() override {
    // Subscribed before any frame has run, so the first change, into Home, is recorded too.
    game.onStateChanged.Add([this](Game::States s) { changes.push_back(s); });
  }
};

TEST_F(GameState, FirstFrameEntersHomeWithTwoHundredCoins) {
  EXPECT_EQ(game.state(), Game::States::None);
  EXPECT_EQ(data.coin(), 0);
  world.Frame(kFrame);
  EXPECT_EQ(game.state(), Game::States::Home);
  EXPECT_EQ(data.coin(), 200);
  EXPECT_EQ(changes, (std::vector<Game::States>{Game::States::Home}));
}

TEST_F(GameState, OnlyChangesFireAndHomeResetsCoinsOnce) {
  world.Frame(kFrame);
  // 35 differs from the 200 given on entering Home, so a repeated reset would show.
  data.SetCoin(35);
  game.SetState(Game::States::Home);
  EXPECT_EQ(data.coin(), 35);
  game.SetState(Game::States::Playing);
  game.SetState(Game::States::Playing);
  EXPECT_EQ(changes, (std::vector<Game::States>{Game::States::Home, Game::States::Playing}));
}

struct Screen : AMenu {
  int shown = 0;
  void Display() override {
    ++shown;
    AMenu::Display();
  }
};

TEST_F(GameState, WinAndLoseShowTheirScreenOnlyWhilePlaying) {
  auto& menus = world.CreateObject("menus").Add<MenuGame>();
  auto& win = world.CreateObject("win").Add<Screen>();
  auto& lose = world.CreateObject("lose").Add<Screen>();
  menus.winMenu = host::Ref<AMenu>(win);
  menus.loseMenu = host::Ref<AMenu>(lose);
  game.menuGame = host::Ref<MenuGame>(menus);
  world.Frame(kFrame);

  // The first frame left the game in Home, so both calls must be ignored.
  game.Win();
  game.Lose();
  EXPECT_EQ(win.shown + lose.shown, 0);
  game.SetState(Game::States::Playing);
  // Win leaves the state at Playing, which is why Lose right after it still shows its own screen.
  game.Win();
  game.Lose();
  EXPECT_EQ(win.shown, 1);
  EXPECT_EQ(lose.shown, 1);
  EXPECT_EQ(game.state(), Game::States::Playing);
}

}  // namespace
}  // namespace shardkeep
