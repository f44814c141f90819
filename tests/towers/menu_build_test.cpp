/*
 * Checks buying, carrying and placing towers through the build menu, following a press through to
 * the coins, the carried copy and the list of placed towers. The field tests share a fixture that
 * wires a home scene by hand and presses buttons by calling Click, with no finger on the screen. A
 * purchase there takes the price at once and gives the hero a copy to carry; confirming on good
 * ground registers that copy, while cancelling or confirming on a bad spot returns the price. The
 * last test runs the whole game and steers it with a finger, because what matters there is which
 * widget a drag lands on.
 */
#include "towers/menu_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/input_driver.h"
#include "content/build_menu_builder.h"
#include "content/tower_builder.h"
#include "content/tower_kind.h"
#include "core/brim_manager.h"
#include "core/map.h"
#include "hero/battle_ui.h"
#include "hero/button_skill.h"
#include "hero/character.h"
#include "host/animation.h"
#include "host/assets.h"
#include "host/log.h"
#include "host/physics.h"
#include "host/prefs.h"
#include "host/ui.h"
#include "host/world.h"
#include "menus/arrow_tuto.h"
#include "menus/menu_game.h"
#include "menus/menu_home.h"
#include "support/app/game_run.h"
#include "support/game/home_fixture.h"
#include "towers/b_tower.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"
#include "towers/tower_placer.h"
#include "util/brim_utils.h"
#include "waves/wave_manager.h"

namespace shardkeep {
namespace {

using testing::kFrame;

// An install whose stable A/B answer for the build menu's sample is `inSample`.
std::uint32_t InstallIdWith(bool inSample) {
  // Tries ids from 1 upwards and returns the first that gives the wanted answer; there is no upper
  // limit, so it relies on both answers turning up. Each id gets a new probe, so no answer can
  // carry over from the id before.
  for (std::uint32_t id = 1;; ++id) {
    BrimAbTesting probe;
    probe.SetInstallId(id);
    if (probe.IsPlayerSample("tower-menu") == inSample) return id;
  }
}

// Switched off before any component is added, so the fixture can fill in the components' fields
// first and switch the object on afterwards.
host::SceneObject& InactiveObject(host::World& world, const char* name) {
  host::SceneObject& object = world.CreateObject(name);
  object.SetActive(false);
  return object;
}

// The home scene with a level on the ground, the shipped towers in the registry, a hero who can
// carry them, the battle panel's skill buttons and the build menu as the game lays it out.
struct BuildMenuField : testing::HomeFixture {
  // Members are initialised in the order they are declared: `assets` must precede `kinds` and
  // `menu`, and each object must precede the components added to it. `world` comes from the base,
  // so it already exists here.
  host::Assets assets{host::Assets::DefaultRoot()};
  std::vector<content::TowerKind> kinds = content::LoadTowerKinds(assets);
  host::SceneObject& registryObject = InactiveObject(world, "towers");
  TowerManager& registry = registryObject.Add<TowerManager>();
  BrimUtils& utils = world.CreateObject("utils").Add<BrimUtils>();
  WaveManager& waves = world.CreateObject("waves").Add<WaveManager>();
  Map& map = world.CreateObject("Map1").Add<Map>();
  host::SceneObject& heroObject = InactiveObject(world, "hero");
  TowerPlacer& placer = heroObject.Add<TowerPlacer>();
  Character& hero = heroObject.Add<Character>();
  host::SceneObject& battleObject = world.CreateObject("battle ui");
  Battle_UI& battle = battleObject.Add<Battle_UI>();
  host::SceneObject& menusObject = world.CreateObject("menu game");
  MenuGame& menus = menusObject.Add<MenuGame>();
  MenuBuild& menu = content::BuildBuildMenu(world, nullptr, content::LoadBuildMenu(assets));
  int waveStarts = 0;

  BuildMenuField() {
    // Set before the first Display, since an install in the sample would find the list already
    // open and the tests that expect a closed list would fail.
    kit.AbTesting().SetInstallId(InstallIdWith(false));
    // Data and templates come from the same `kinds` and go in before the registry is switched on.
    // The entries later appear in this order.
    for (const auto& kind : kinds) registry.towerDatas.push_back(kind.data);
    registry.towerPrefabs = content::TowerTemplates(kinds);
    registryObject.SetActive(true);

    const int groundLayer = host::Layers::Register(world, "Ground");
    host::SceneObject& ground = world.CreateObject("ground");
    ground.SetLayer(groundLayer);
    // The box is one unit high and centred half a unit down, which puts its top at height 0, where
    // the hero stands.
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.Add<host::BoxCollider>().SetSize({40, 1, 40});
    placer._placer = host::Ref<host::Transform>(heroObject.CreateChild("anchor").GetTransform());
    // The mask holds the Ground layer alone, so the placer's ground test has just this box to
    // find.
    placer._mask = host::LayerMask::Of(groundLayer);
    heroObject.SetActive(true);
    player.Character = host::Ref<Character>(hero);

    battle.bDash = host::Ref<ButtonSkill>(SkillButton("dash"));
    battle.bUlti = host::Ref<ButtonSkill>(SkillButton("ulti"));
    menus.buildMenu = host::Ref<MenuBuild>(menu);
    menus.battleUI = host::Ref<Battle_UI>(battle);
    game.menuGame = host::Ref<MenuGame>(menus);
    waves.onWaveStart.Add([this] { ++waveStarts; });

    // The registry's list has to be filled and the home state entered before the switch to Playing
    // below, and the tests count on the 200 coins given here.
    world.Frame(kFrame);  // first frames: Home and 200 coins, the tower list is filled
    game.SetState(Game::States::Playing);
    menu.Display();
    world.Frame(kFrame);
  }

  ButtonSkill& SkillButton(const char* name) {
    host::SceneObject& object = world.CreateObject(name, &battleObject.GetTransform());
    object.Add<host::Button>();
    return object.Add<ButtonSkill>();
  }

  // Passing true takes in inactive objects too, so the entries can be read while the list is
  // closed.
  std::vector<BTower*> Entries() const {
    return menu.content->Owner().GetAllInChildren<BTower>(true);
  }
  // Looks the entry up by the name it displays, and throws if there is none, so that a missing
  // entry ends the test instead of leaving a null to be followed.
  BTower& EntryOf(const content::TowerKind& kind) const {
    for (BTower* entry : Entries())
      if (entry->tName->text == kind.data->nameG) return *entry;
    throw std::runtime_error("no entry for " + kind.name());
  }
  const content::TowerKind& Kind(const std::string& name) const {
    for (const auto& kind : kinds)
      if (kind.name() == name) return kind;
    throw std::runtime_error("no kind " + name);
  }

  // Opens the list, then presses the entry's buy button. A failed ASSERT here leaves only this
  // helper and the calling test goes on, so callers check the outcome themselves. Opening the list
  // also cancels a tower that is being carried.
  void Buy(const content::TowerKind& kind) {
    ASSERT_TRUE(menu.bTower->Click());
    ASSERT_TRUE(EntryOf(kind).bBuy->Click());
  }

  bool ListOpen() const { return menu.towers->ActiveSelf(); }
  // The three views of the menu's bottom row.
  bool BattleView() const {
    return battle.bDash->Owner().ActiveSelf() && battle.bUlti->Owner().ActiveSelf() &&
           !menu.bPlace->Owner().ActiveSelf() && !menu.bCancel->Owner().ActiveSelf();
  }
  // Not simply the opposite of BattleView: if one button of either pair is out of step, both views
  // are false, so a half-switched row fails whichever one a test expects.
  bool PlacingView() const {
    return !battle.bDash->Owner().ActiveSelf() && !battle.bUlti->Owner().ActiveSelf() &&
           menu.bPlace->Owner().ActiveSelf() && menu.bCancel->Owner().ActiveSelf();
  }
  Tower* Carried() const { return placer.current(); }
};

TEST_F(BuildMenuField, TheListHasOneEntryPerOfferedTowerFilledFromItsData) {
  const std::vector<BTower*> entries = Entries();
  ASSERT_EQ(entries.size(), kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    SCOPED_TRACE(kinds[i].name());
    const TowerData& data = *kinds[i].data;
    BTower& entry = *entries[i];  // in the registry's order
    EXPECT_EQ(entry.tName->text, data.nameG);
    EXPECT_EQ(entry.tPrice->text, std::to_string(data.cost));
    EXPECT_EQ(entry.iIcon->sprite, data.icon);
    EXPECT_EQ(entry.iBuy->color, data.color);
    EXPECT_EQ(entry.iGlow->color, data.color);
    ASSERT_TRUE(entry.bInfo);
    // The info button exists, but has no listeners.
    EXPECT_EQ(entry.bInfo->onClick.Count(), 0u);
  }
  // Stacked inside the panel, none over another.
  ASSERT_TRUE(menu.bTower->Click());
  // Measured after the press above has opened the panel. Height grows upwards, so each entry's top
  // edge must be no higher than the bottom edge of the entry before it.
  const host::Rect panel = menu.towers->Get<host::Image>()->ScreenRect();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const host::Rect rect = entries[i]->Get<host::Image>()->ScreenRect();
    EXPECT_GE(rect.min.y, panel.min.y);
    EXPECT_LE(rect.max.y, panel.max.y);
    if (i > 0) {
      EXPECT_LE(rect.max.y, entries[i - 1]->Get<host::Image>()->ScreenRect().min.y);
    }
    // Nothing of the panel shields the buy button from a press.
    EXPECT_EQ(host::ButtonAt(world, entries[i]->bBuy->ScreenRect().Center()),
              entries[i]->bBuy.Get());
  }
}

TEST_F(BuildMenuField, AnEqualBalanceBuysAndLeavesNothing) {
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name());
    // Exactly the price, which pins the comparison: a check that asked for more than the price
    // would refuse this purchase.
    data.SetCoin(kind.data->cost);
    Buy(kind);
    EXPECT_EQ(data.coin(), 0);
    ASSERT_NE(Carried(), nullptr);
    EXPECT_EQ(Carried()->Owner().Name(), kind.name());
    EXPECT_FALSE(ListOpen());
    EXPECT_TRUE(PlacingView());
    // Empties the hero's hands before the next kind. The refund doesn't build up, because SetCoin
    // overwrites the balance on each pass.
    ASSERT_TRUE(menu.bCancel->Click());
  }
}

TEST_F(BuildMenuField, OneCoinShortIsIgnoredSilently) {
  // Has to exist before the first press, so that errors logged by any of the refused purchases are
  // caught.
  host::LogCapture log;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name());
    data.SetCoin(kind.data->cost - 1);
    Buy(kind);
    EXPECT_EQ(data.coin(), kind.data->cost - 1);
    EXPECT_FALSE(placer.isPlacing());
    // A refused purchase leaves the list open, so from the second kind on Buy presses the menu
    // button with the list already showing, and it must still be open afterwards.
    EXPECT_TRUE(ListOpen());
    EXPECT_TRUE(BattleView());
  }
  // The streamed part is evaluated only when the check fails, and then there is at least one error
  // for front() to read.
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(BuildMenuField, CancellingGivesThePriceBackAndTakesTheCopyAway) {
  const content::TowerKind& archer = Kind("Archer");
  Buy(archer);
  EXPECT_EQ(data.coin(), 200 - archer.data->cost);
  // A Ref turns false once its object is destroyed, so it can be tested after the copy has gone,
  // when a raw pointer would dangle.
  host::Ref<Tower> copy(Carried());
  ASSERT_TRUE(copy);

  ASSERT_TRUE(menu.bCancel->Click());
  EXPECT_EQ(data.coin(), 200);
  EXPECT_TRUE(BattleView());
  // The refund shows at once, but the removal of the copy is checked only after a frame has run.
  world.Frame(kFrame);
  EXPECT_FALSE(copy);
  EXPECT_TRUE(TowerManager::Instance(world)->towers().empty());
}

TEST_F(BuildMenuField, ConfirmingOnFreeGroundPlacesTheTowerForItsPrice) {
  const content::TowerKind& mortar = Kind("Mortar");
  Buy(mortar);
  world.Frame(kFrame);  // the placer tests the spot in front of the hero
  ASSERT_TRUE(placer.isPlacementValid());
  // Taken before confirming, while the placer still holds it, to show below that the registered
  // tower is the carried copy itself and not a second one.
  Tower* tower = Carried();

  ASSERT_TRUE(menu.bPlace->Click());
  EXPECT_EQ(data.coin(), 200 - mortar.data->cost);
  ASSERT_EQ(TowerManager::Instance(world)->towers().size(), 1u);
  EXPECT_EQ(TowerManager::Instance(world)->towers().front().Get(), tower);
  // Once placed, the tower belongs to the map instead of the hero, its collider is on and its
  // range marker is hidden.
  EXPECT_EQ(tower->GetTransform().Parent(), &map.GetTransform());
  EXPECT_TRUE(tower->Get<host::BoxCollider>()->Enabled());
  EXPECT_FALSE(tower->visualAttackRange->Owner().ActiveSelf());
  EXPECT_FALSE(placer.isPlacing());
  EXPECT_TRUE(BattleView());
}

TEST_F(BuildMenuField, ConfirmingWithNoGroundBelowRefundsAndPlacesNothing) {
  // Thirty units above the ground box, so the placer finds nothing below the spot in front of the
  // hero.
  heroObject.GetTransform().SetPosition({0, 30, 0});
  Buy(Kind("Sentry"));
  world.Frame(kFrame);
  ASSERT_FALSE(placer.isPlacementValid());

  // The button still accepts the press on an invalid spot; it then works like a cancel, with the
  // full 200 coins back and the battle buttons showing.
  ASSERT_TRUE(menu.bPlace->Click());
  EXPECT_EQ(data.coin(), 200);
  EXPECT_TRUE(TowerManager::Instance(world)->towers().empty());
  EXPECT_TRUE(BattleView());
}

TEST_F(BuildMenuField, OpeningTheListWhileCarryingCancelsTheTowerAndRefundsIt) {
  Buy(Kind("Archer"));
  host::Ref<Tower> copy(Carried());
  ASSERT_TRUE(copy);

  ASSERT_TRUE(menu.bTower->Click());
  // The one press does both jobs: the carried tower is cancelled and refunded, and the list opens
  // for a new choice.
  EXPECT_EQ(data.coin(), 200);
  EXPECT_FALSE(placer.isPlacing());
  EXPECT_TRUE(ListOpen());
  world.Frame(kFrame);
  EXPECT_FALSE(copy);
}

TEST_F(BuildMenuField, BackClosesTheList) {
  ASSERT_TRUE(menu.bTower->Click());
  EXPECT_TRUE(ListOpen());
  ASSERT_TRUE(menu.bBack->Click());
  EXPECT_FALSE(ListOpen());
  EXPECT_TRUE(BattleView());
}

TEST_F(BuildMenuField, TheFirstListPressRemovesTheTutorialArrowForGood) {
  // The arrow is there only on a first launch, so this guards the checks that follow.
  ASSERT_TRUE(kit.IsFirstTimeAppLaunched());
  ArrowTuto* arrow = ArrowTuto::Instance(world);
  ASSERT_NE(arrow, nullptr);
  // Holds the object rather than the component, so the check after the frame shows that the whole
  // arrow has gone.
  host::Ref<host::SceneObject> arrowObject(arrow->Owner());
  EXPECT_TRUE(arrowObject->GetTransform().IsChildOf(menu.GetTransform()));

  ASSERT_TRUE(menu.bTower->Click());
  world.Frame(kFrame);
  EXPECT_FALSE(arrowObject);
  EXPECT_EQ(ArrowTuto::Instance(world), nullptr);

  ASSERT_TRUE(menu.bBack->Click());
  EXPECT_TRUE(menu.bTower->Click());  // nothing left to remove
  EXPECT_TRUE(ListOpen());
}

TEST(TutorialArrow, NeverShowsOnALaterLaunch) {
  host::World world;
  // Stored before the kit is created, so that the kit starts with earlier launches on record and
  // doesn't take this for the first.
  world.GetPrefs().SetInt(BrimManager::LAUNCHES_KEY, 4);
  BrimManager& kit = world.CreateObject("kit").Add<BrimManager>();
  ASSERT_FALSE(kit.IsFirstTimeAppLaunched());
  host::Ref<host::SceneObject> arrow(world.CreateObject("arrow"));
  arrow->Add<ArrowTuto>();
  // The arrow is never offered as the instance, not even before the frame that removes its object.
  EXPECT_EQ(ArrowTuto::Instance(world), nullptr);
  world.Frame(kFrame);
  EXPECT_FALSE(arrow);
}

TEST_F(BuildMenuField, FightHidesTheMenuAndStartsTheNextWaveTwoSecondsLater) {
  // Something has to be in the hero's hands when the fight starts, to show that hiding the menu
  // neither cancels nor refunds it.
  Buy(Kind("Archer"));
  ASSERT_TRUE(menu.bStart->Click());
  EXPECT_FALSE(menu.Owner().ActiveSelf());
  EXPECT_FALSE(menu.animator()->Enabled());
  EXPECT_FALSE(menu.bTower->Click());  // nothing can be bought while it is hidden
  EXPECT_TRUE(placer.isPlacing());     // the carried copy stays with the hero

  // The two runs bracket the delay: at 1.9 seconds no wave has started, and at 2.1 exactly one
  // has.
  world.RunFor(1.9f);
  EXPECT_EQ(waveStarts, 0);
  world.RunFor(0.2f);
  EXPECT_EQ(waveStarts, 1);

  menu.Display();
  EXPECT_TRUE(BattleView());  // the next display shows the battle buttons again
  EXPECT_TRUE(menu.animator()->Enabled());
  world.Frame(kFrame);
  EXPECT_EQ(menu.animator()->CurrentState(), "Intro");  // replayed from the start
}

// Runs the same fixture once for each answer. Its constructor has already displayed the menu with
// an install outside the sample, which is why the test swaps the kit first.
struct TowerMenuSample : BuildMenuField, ::testing::WithParamInterface<bool> {};

TEST_P(TowerMenuSample, TheListOpensByItselfOnEveryDisplayOnlyInTheSample) {
  const bool inSample = GetParam();
  // A fresh kit, so that the answer is asked of this install.
  world.DestroyNow(kit.Owner());
  // The fixture's `kit` refers to the object destroyed just above, so only `freshKit` may be used
  // from here on.
  BrimManager& freshKit = world.CreateObject("kit 2").Add<BrimManager>();
  freshKit.AbTesting().SetInstallId(InstallIdWith(inSample));
  world.CreateObject("probe").Add<BrimBehaviour>();  // the registry picks the new kit up
  ASSERT_EQ(BrimBehaviour::BRIMMANAGER(world), &freshKit);

  // Two rounds, because the list must open on each display in the sample, not just on the first;
  // outside it, the list must stay closed both times.
  for (int display = 0; display < 2; ++display) {
    menu.Hide();
    menu.Display();
    EXPECT_EQ(ListOpen(), inSample);
    EXPECT_TRUE(BattleView());
    ASSERT_TRUE(menu.bBack->Owner().ActiveInHierarchy() == inSample);
  }
}

INSTANTIATE_TEST_SUITE_P(BuildMenu, TowerMenuSample, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "InSample" : "OutOfSample"; });

// A point of `widget` where a finger lands on it and on nothing drawn over it.
std::optional<host::Vec2> BareSpotOf(const host::World& world, const host::Widget& widget) {
  // Tries a grid from one tenth to nine tenths of the width and height, starting near the `min`
  // corner, and takes the first point where the topmost widget is this very one. A child drawn
  // over it, such as a button, rules a point out; nullopt means the widget is covered at all of
  // them.
  const host::Rect rect = widget.ScreenRect();
  for (float y = 0.1f; y < 1; y += 0.1f)
    for (float x = 0.1f; x < 1; x += 0.1f) {
      const host::Vec2 point = rect.min + rect.Size() * host::Vec2(x, y);
      if (host::WidgetAt(world, point) == &widget) return point;
    }
  return std::nullopt;
}

// In the game itself: a finger that lands on the open tower list where no button is, and
// drags across the screen, leaves the hero standing; the same drag from the open field below
// the list steers it.
TEST(BuildMenuInGame, APanStartingOnTheOpenListLeavesTheHeroStill) {
  using testing::GameRun;
  GameRun run;
  Game& game = run.TheGame();
  ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(game.menuHome.Get()); }, 1));
  run.Press(game.menuHome->bPlay);
  MenuBuild* menu = nullptr;
  // The condition also stores the pointer it tests, so `menu` is set by the time the wait
  // succeeds.
  ASSERT_TRUE(run.RunUntil(
      [&] { return GameRun::Shown(menu = game.menuGame->buildMenu.Get()); }, 10));
  run.Frames(30);  // the menu slides in; a press during its intro misses the moving button
  // The install's A/B answer may show the list already, over its own button.
  if (!menu->towers->ActiveInHierarchy()) run.Press(menu->bTower);
  ASSERT_TRUE(menu->towers->ActiveInHierarchy());
  Character& hero = *BrimBehaviour::PLAYER(run.World())->Character;
  run.Frames(30);  // the hero settles on the ground

  // Drags 400 pixels to the right and reports how far the hero went.
  auto dragFrom = [&](host::Vec2 start) {
    const host::Vec3 before = hero.GetTransform().Position();
    // Keeps the largest push seen in any frame, since a reading taken after the last one could
    // miss a push that had already ended.
    float strongest = 0;
    // This only hands the drag to the driver; the frames below carry it out.
    run.hand->Drag(start, start + host::Vec2(400, 0), 0.5f);
    for (int frame = 0; frame < 60; ++frame) {
      run.Frame();
      strongest = std::max({strongest, std::abs(hero.DirX), std::abs(hero.DirY)});
    }
    const host::Vec3 moved = hero.GetTransform().Position() - before;
    // Only x and z count, so a hero still sinking onto the ground doesn't seem to have walked.
    return std::pair{std::hypot(moved.x, moved.z), strongest};
  };

  const host::Widget* panel = menu->towers->Get<host::Image>();
  const BTower* entry = menu->content->Owner().GetInChildren<BTower>();
  ASSERT_TRUE(panel && entry);
  const host::Widget* face = entry->Owner().Get<host::Image>();
  // Both the panel's background and the face of the first entry must hold the drag back, as either
  // could let it through by itself.
  for (const host::Widget* widget : {panel, face}) {
    SCOPED_TRACE(widget->Owner().Name());
    const std::optional<host::Vec2> start = BareSpotOf(run.World(), *widget);
    ASSERT_TRUE(start) << "no bare spot on the list";
    const auto [distance, input] = dragFrom(*start);
    // No push at all is allowed, while the distance below has a small margin for drift that
    // doesn't come from the stick.
    EXPECT_EQ(input, 0) << "the stick was worked";
    EXPECT_LT(distance, 0.05f);
    EXPECT_TRUE(menu->towers->ActiveInHierarchy()) << "the drag closed the list";
  }

  // Below the list, above the bottom row of buttons.
  const host::Vec2 screen = run.World().ScreenSize();
  std::optional<host::Vec2> field;
  // Walks down the middle of the screen from 20 to just over 10 percent of its height, in steps of
  // 1 percent, and stops at the first point that no widget covers.
  for (float y = 0.2f; y > 0.1f && !field; y -= 0.01f)
    if (!host::IsOverWidget(run.World(), {screen.x * 0.5f, screen.y * y}))
      field = host::Vec2(screen.x * 0.5f, screen.y * y);
  ASSERT_TRUE(field) << "no open field below the list";
  const auto [distance, input] = dragFrom(*field);
  // The counterpart to the checks above: without it, they would also pass if the drag never
  // reached the stick anywhere.
  EXPECT_GT(input, 0.5f);
  EXPECT_GT(distance, 1);
}

}  // namespace
}  // namespace shardkeep
