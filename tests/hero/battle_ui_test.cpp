/*
 * Drives the battle panel and its buttons in a simulated world and checks them after set amounts
 * of game time. BattleStart covers the start press: a two-second delay, then the map's wave set or
 * the next wave, chosen by ui.firstWave. The button tests work without a hero. BattleControls
 * joins the panel to a real hero: clicks travel from buttons to hero, and the hero's events come
 * back to switch the buttons' looks. Its fixture wires the references first; Display then sets up
 * both directions.
 */
#include "hero/battle_ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "character_field.h"
#include "core/map.h"
#include "hero/button_power.h"
#include "hero/button_skill.h"
#include "hero/character.h"
#include "host/animation.h"
#include "host/json.h"
#include "host/ui.h"
#include "host/world.h"
#include "support/game/home_fixture.h"
#include "waves/wave_manager.h"
#include "waves/wave_set.h"

namespace shardkeep {
namespace {

using testing::kFrame;

// Intro does not loop and leaves at the end of its 0.5 s clip, while Shown has no way out. After
// half a second the state stays Shown unless the controller is restarted, which the intro test
// relies on.
std::shared_ptr<const host::AnimatorController> PanelController() {
  const host::Json json = host::ParseJson(R"({
    "parameters": [],
    "defaultState": "Intro",
    "states": [{"name": "Intro", "length": 0.5}, {"name": "Shown", "length": 1, "loop": true}],
    "transitions": [{"from": "Intro", "to": "Shown", "exitTime": 1.0}]
  })", "battle panel");
  return std::make_shared<const host::AnimatorController>(
      host::ReadRecord<host::AnimatorController>(json, "battle panel"));
}

// The home scene with a wave manager, a map holding a one-wave set, and the battle panel.
struct BattleStart : testing::HomeFixture {
  WaveManager& waves = world.CreateObject("waves").Add<WaveManager>();
  Map& map = world.CreateObject("Map1").Add<Map>();
  host::SceneObject& panel = world.CreateObject("battle ui");
  host::Animator& animator = panel.Add<host::Animator>(PanelController());
  Battle_UI& ui = panel.Add<Battle_UI>();
  std::vector<double> waveStarts;

  BattleStart() {
    auto set = std::make_shared<WaveSet>();
    set->waves.push_back(Wave{{{"Grunt", 100, 0}}, 3});
    map.waveSet = set;
    world.Frame(kFrame);  // the game's first frame: Home
    game.SetState(Game::States::Playing);
    waves.onWaveStart.Add([this] { waveStarts.push_back(Now()); });
  }

  double Now() const { return world.GetTime().Now(); }
};

// The press at time 0 acts at 2 s by starting the set, whose first wave follows DELAY_FIRST_WAVE
// later; the checks at 1.9, 2.1 and 3.1 s lie on either side of those moments. The second press
// finds firstWave false, so its wave comes after 2 s with no set delay.
TEST_F(BattleStart, FirstPressStartsTheWaveSetTwoSecondsLaterAndLaterPressesTheNextWave) {
  ui.firstWave = true;
  const double firstPress = Now();
  ui.StartBattle();

  world.RunFor(1.9f);
  EXPECT_TRUE(ui.firstWave);  // nothing happens before the 2 s are up
  world.RunFor(0.2f);
  EXPECT_FALSE(ui.firstWave);
  EXPECT_TRUE(waveStarts.empty());  // the set was started: it waits its own pre-wave second
  world.RunFor(1.0f);
  ASSERT_EQ(waveStarts.size(), 1u);
  EXPECT_NEAR(waveStarts[0] - firstPress, 2.0 + WaveManager::DELAY_FIRST_WAVE, 2 * kFrame);
  EXPECT_TRUE(waves.hasWaveStarted());

  const double secondPress = Now();
  ui.StartBattle();
  world.RunFor(1.9f);
  EXPECT_EQ(waveStarts.size(), 1u);
  world.RunFor(0.2f);
  ASSERT_EQ(waveStarts.size(), 2u);  // straight to the wave, without a new set
  EXPECT_NEAR(waveStarts[1] - secondPress, 2.0, 2 * kFrame);
  EXPECT_FALSE(ui.firstWave);
}

// The map goes before the press, so the delay runs out with no wave set to find. firstWave is
// cleared all the same: the flag records that the press took effect, not that a set started.
TEST_F(BattleStart, WithoutAMapTheFirstPressStartsNothing) {
  world.DestroyNow(map.Owner());
  ui.firstWave = true;
  ui.StartBattle();
  world.RunFor(4.0f);
  EXPECT_FALSE(ui.firstWave);
  EXPECT_TRUE(waveStarts.empty());
  EXPECT_FALSE(waves.hasWaveStarted());
}

// Hide comes 1 s into the 2 s delay and must cancel it; four more seconds show that nothing is
// still pending. The flag changes when the delay runs out, so a cancelled press leaves it alone in
// both cases.
TEST_F(BattleStart, HidingThePanelDropsTheFightItWasAboutToStart) {
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "first fight" : "later fight");
    ui.Display();
    ui.firstWave = first;
    ui.StartBattle();
    world.RunFor(1.0f);
    ui.Hide();
    world.RunFor(4.0f);
    EXPECT_TRUE(waveStarts.empty());
    EXPECT_EQ(ui.firstWave, first) << "the next map still starts its set";
    EXPECT_FALSE(waves.hasWaveStarted());
  }
}

// Disabling the animator after the intro is over sets up the harder case: StartBattle has to
// enable it and also send it back to Intro. The 0.6 s at the end outlast the 0.5 s replay.
TEST_F(BattleStart, ReplaysThePanelsIntroFromItsStart) {
  EXPECT_EQ(ui.animator(), &animator);
  world.RunFor(1.0f);
  ASSERT_EQ(animator.CurrentState(), "Shown");
  animator.SetEnabled(false);

  ui.StartBattle();
  EXPECT_TRUE(animator.Enabled());
  world.Frame(kFrame);
  EXPECT_EQ(animator.CurrentState(), "Intro");
  world.RunFor(0.6f);
  EXPECT_EQ(animator.CurrentState(), "Shown");
}

// A button with its two faces, as the battle panel's buttons are made.
struct Faces {
  host::SceneObject* root;
  host::SceneObject* canPush;
  host::SceneObject* noPush;
};

// The host button goes on the root before a caller adds a ButtonPower or ButtonSkill to the same
// object, because those hand it out through their Button().
Faces MakeFaces(host::World& world, const char* name) {
  host::SceneObject& root = world.CreateObject(name);
  root.Add<host::Button>();
  return {&root, &root.CreateChild("can push"), &root.CreateChild("no push")};
}

// The refused click and the accepted one share a counter, so a final count of 1 shows that the
// refused one never reached the listener.
TEST(ButtonPowerStates, PushAndNoPushSwapTheFacesAndTheClicks) {
  host::World world;
  Faces faces = MakeFaces(world, "attack");
  ButtonPower& power = faces.root->Add<ButtonPower>();
  power._canPush = host::Ref<host::SceneObject>(faces.canPush);
  power._noPush = host::Ref<host::SceneObject>(faces.noPush);
  ASSERT_EQ(power.Button(), faces.root->Get<host::Button>());
  int clicks = 0;
  power.Button()->onClick.Add([&] { ++clicks; });

  power.NoPush();
  EXPECT_FALSE(power.Button()->Click());
  EXPECT_FALSE(faces.canPush->ActiveSelf());
  EXPECT_TRUE(faces.noPush->ActiveSelf());

  power.Push();
  EXPECT_TRUE(power.Button()->Click());
  EXPECT_TRUE(faces.canPush->ActiveSelf());
  EXPECT_FALSE(faces.noPush->ActiveSelf());
  EXPECT_EQ(clicks, 1);
}

struct SkillButton : ::testing::Test {
  // Members are initialised in the order they are declared: faces needs the world, and fill and
  // skill need faces.root. Reordering them would use an object that does not exist yet.
  host::World world;
  Faces faces = MakeFaces(world, "dash");
  host::Image& fill = faces.root->CreateChild("fill").Add<host::Image>();
  ButtonSkill& skill = faces.root->Add<ButtonSkill>();

  SkillButton() {
    skill._canPush = host::Ref<host::SceneObject>(faces.canPush);
    skill._noPush = host::Ref<host::SceneObject>(faces.noPush);
    skill._fillImage = host::Ref<host::Image>(fill);
  }

  // Usable and Unusable are not opposites. A button switched only in part, such as clickable with
  // the no-push face showing, is neither, so both checks also catch half-finished switches.
  bool Usable() const {
    return skill.Button()->CanClick() && faces.canPush->ActiveSelf() && !faces.noPush->ActiveSelf();
  }
  bool Unusable() const {
    return !skill.Button()->CanClick() && !faces.canPush->ActiveSelf() &&
           faces.noPush->ActiveSelf();
  }
};

TEST_F(SkillButton, PushHonoursTheCooldownFlagAndNoPushEmptiesTheFill) {
  EXPECT_TRUE(skill.canPush);
  fill.SetFill(0.7f);
  skill.Push();
  EXPECT_TRUE(Usable());
  EXPECT_FLOAT_EQ(fill.Fill(), 0.7f);  // a push leaves the fill alone

  skill.NoPush();
  EXPECT_TRUE(Unusable());
  EXPECT_FLOAT_EQ(fill.Fill(), 0);

  fill.SetFill(1);
  skill.canPush = false;
  skill.Push();  // still cooling down: the same as NoPush
  EXPECT_TRUE(Unusable());
  EXPECT_FLOAT_EQ(fill.Fill(), 0);
}

// The fill goes from 0 to 1 over 2 s, so 1 s gives 0.5. Push while canPush is false empties it,
// but the running tween writes its own value on the next frame. Setting canPush makes the button
// usable without stopping the tween: 1.5 s and a frame give just over 0.75, and after 2 s it stays
// at 1.
TEST_F(SkillButton, CooldownFillRisesLinearlyAndRunsToItsEndWhateverHappens) {
  skill.canPush = false;
  skill.NoPushCooldown(2.0f);
  EXPECT_TRUE(Unusable());
  world.RunFor(1.0f);
  EXPECT_NEAR(fill.Fill(), 0.5f, 0.02f);

  skill.Push();  // landing mid-cooldown keeps the button unusable
  EXPECT_TRUE(Unusable());
  world.Frame(kFrame);
  EXPECT_NEAR(fill.Fill(), 0.5f, 0.03f);  // the tween overwrote the emptied fill at once

  skill.canPush = true;
  skill.Push();  // the hero says the skill is ready before the fill is full
  EXPECT_TRUE(Usable());
  world.RunFor(0.5f);
  EXPECT_NEAR(fill.Fill(), 0.76f, 0.03f);
  world.RunFor(1.0f);
  EXPECT_FLOAT_EQ(fill.Fill(), 1);
  EXPECT_TRUE(Usable());
}

// The battle panel with its four buttons, wired to the real hero standing on its ground.
struct BattleControls : testing::HeroField {
  host::SceneObject& panelObject = world.CreateObject("battle ui");
  Battle_UI& ui = panelObject.Add<Battle_UI>();
  Faces attackFaces = MakeFaces(world, "attack");
  Faces jumpFaces = MakeFaces(world, "jump");
  Faces dashFaces = MakeFaces(world, "dash");
  Faces ultiFaces = MakeFaces(world, "ulti");
  ButtonPower& attack = attackFaces.root->Add<ButtonPower>();
  ButtonPower& jump = jumpFaces.root->Add<ButtonPower>();
  ButtonSkill& dash = dashFaces.root->Add<ButtonSkill>();
  ButtonSkill& ulti = ultiFaces.root->Add<ButtonSkill>();

  BattleControls() {
    for (auto [button, faces] : {std::pair<ButtonPower*, Faces*>{&attack, &attackFaces},
                                 {&jump, &jumpFaces}}) {
      button->_canPush = host::Ref<host::SceneObject>(faces->canPush);
      button->_noPush = host::Ref<host::SceneObject>(faces->noPush);
    }
    for (auto [button, faces] :
         {std::pair<ButtonSkill*, Faces*>{&dash, &dashFaces}, {&ulti, &ultiFaces}}) {
      button->_canPush = host::Ref<host::SceneObject>(faces->canPush);
      button->_noPush = host::Ref<host::SceneObject>(faces->noPush);
      button->_fillImage =
          host::Ref<host::Image>(faces->root->CreateChild("fill").Add<host::Image>());
    }
    ui.bAttack = host::Ref<ButtonPower>(attack);
    ui.bJump = host::Ref<ButtonPower>(jump);
    ui.bDash = host::Ref<ButtonSkill>(dash);
    ui.bUlti = host::Ref<ButtonSkill>(ulti);
    panelObject.SetActive(false);
  }

  static bool Usable(const Faces& faces) {
    return faces.root->Get<host::Button>()->CanClick() && faces.canPush->ActiveSelf() &&
           !faces.noPush->ActiveSelf();
  }
  static bool Unusable(const Faces& faces) {
    return !faces.root->Get<host::Button>()->CanClick() && !faces.canPush->ActiveSelf() &&
           faces.noPush->ActiveSelf();
  }
  // Gives one character per button: U for usable, - for unusable, ? for neither. With the dash
  // alone cooling down the result is UU-U.
  std::string Looks() const {
    std::string looks;
    for (const Faces* faces : {&attackFaces, &jumpFaces, &dashFaces, &ultiFaces})
      looks += Usable(*faces) ? 'U' : Unusable(*faces) ? '-' : '?';
    return looks;  // attack, jump, dash, ultimate
  }
  // Tells whether the button accepted the click, not whether the hero acted on it; with no hero in
  // the player it is still true.
  bool Click(const Faces& faces) { return faces.root->Get<host::Button>()->Click(); }
};

TEST_F(BattleControls, DisplayShowsThePanelAndTheButtonsFollowTheHero) {
  ui.Display();
  EXPECT_TRUE(panelObject.ActiveSelf());
  Start();  // the hero's first frame announces both skills ready, then it lands
  EXPECT_EQ(Looks(), "UUUU");

  ASSERT_TRUE(Click(dashFaces));
  EXPECT_FALSE(dash.canPush);
  EXPECT_EQ(Looks(), "UU-U");
  RunFor(1.0f);
  // The fill spans the dash itself plus its cooldown: with 5 s in total, 1 s gives 0.2 and 2 s
  // give 0.4.
  const float cooldown = hero->_dashTime + hero->_dashCooldown;
  EXPECT_NEAR(dash._fillImage->Fill(), 1.0f / cooldown, 0.02f);

  // Raised by hand, so the buttons react while the hero stays on the ground. The landing pushes
  // them again, and the dash stays blocked because its canPush is still false.
  hero->isGroundChange.Invoke(false);
  EXPECT_EQ(Looks(), "----");
  hero->isGroundChange.Invoke(true);  // landing while the dash cools down
  EXPECT_EQ(Looks(), "UU-U");
  RunFor(1.0f);
  EXPECT_NEAR(dash._fillImage->Fill(), 2.0f / cooldown, 0.02f);  // the fill kept rising

  RunFor(cooldown - 2.0f + 0.1f);
  EXPECT_TRUE(dash.canPush);
  EXPECT_EQ(Looks(), "UUUU");
  EXPECT_FLOAT_EQ(dash._fillImage->Fill(), 1);

  ASSERT_TRUE(Click(ultiFaces));
  EXPECT_FALSE(ulti.canPush);
  EXPECT_EQ(Looks(), "UUU-");
}

// The panel missed the events raised before Display, so Display has to read the hero's state
// itself. The 0.2 s before it let a lifted hero lose the ground but are shorter than the attack
// pause and the dash.
TEST_F(BattleControls, DisplayShowsTheHeroAsItStandsWhateverTheLastHeroLeft) {
  const struct {
    const char* name;
    std::function<void(Character&)> before;  // what the hero does before the panel shows
    const char* looks;
  } cases[] = {
      {"standing", [](Character&) {}, "UUUU"},
      {"in its attack pause", [](Character& hero) { hero.Attack(); }, "U---"},
      {"dashing", [](Character& hero) { hero.DashCharacter(); }, "UU-U"},
      {"falling",
       [](Character& hero) {
         hero.GetTransform().SetPosition(hero.GetTransform().Position() + host::Vec3(0, 5, 0));
       },
       "----"},
  };
  Start();  // landed before the panel listens
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Blocks all four buttons, as an earlier hero might have left them, so that a U in the result
    // must come from Display.
    for (ButtonPower* button : {&attack, &jump}) button->NoPush();
    for (ButtonSkill* button : {&dash, &ulti}) button->NoPush();
    c.before(*hero);
    RunFor(0.2f);
    ui.Display();
    EXPECT_EQ(Looks(), c.looks) << (hero->IsGround() ? "on the ground" : "in the air");
    ui.DeleteListener();
    RunFor(hero->_dashTime + hero->_dashCooldown + 3);  // back on the ground, all ready
  }
}

// The pause is 1 s, so the first attack's would end at 1 s, but the press at 0.5 s moves the end
// to 1.5 s. The buttons are still blocked at 1.4 s and free at 1.6 s. The attack button stays
// usable meanwhile, which is what permits the second press.
TEST_F(BattleControls, AnAttackDisablesTheOtherButtonsUntilItsPauseEnds) {
  ui.Display();
  Start();
  int attacks = 0;
  hero->isAttacking.Add([&] { ++attacks; });

  ASSERT_TRUE(Click(attackFaces));
  EXPECT_EQ(attacks, 1);
  EXPECT_EQ(Looks(), "U---");
  RunFor(0.5f);
  ASSERT_TRUE(Click(attackFaces));  // a second press restarts the pause
  EXPECT_EQ(attacks, 2);
  RunFor(Character::DELAY_INPUT_ATTACK - 0.1f);
  EXPECT_EQ(Looks(), "U---");
  EXPECT_FALSE(Click(jumpFaces));
  RunFor(0.2f);
  EXPECT_EQ(Looks(), "UUUU");
}

// Display drops the listeners already on a button before adding its own, so stale stays 0 and two
// calls still give one attack per click. The route looks up player.Character when clicked, so
// changing that reference needs no new Display.
TEST_F(BattleControls, ClicksGoToTheHeroInPlayerAtClickTimeAndReplaceOlderListeners) {
  int stale = 0;
  attack.Button()->onClick.Add([&] { ++stale; });
  ui.Display();
  ui.Display();  // a second map load must not double the routes
  Start();
  int attacks = 0;
  hero->isAttacking.Add([&] { ++attacks; });

  player.Character = host::Ref<Character>();  // no hero: a click does nothing
  EXPECT_TRUE(Click(attackFaces));
  EXPECT_EQ(attacks, 0);

  player.Character = host::Ref<Character>(*hero);
  EXPECT_TRUE(Click(attackFaces));
  EXPECT_EQ(attacks, 1);
  EXPECT_EQ(stale, 0);
  RunFor(1.1f);

  const float heightBefore = Position().y;
  EXPECT_TRUE(Click(jumpFaces));
  EXPECT_TRUE(hero->isJumpRunning());
  RunFor(0.3f);
  EXPECT_GT(Position().y, heightBefore);
}

// DeleteListener empties these hero events completely, so a listener added by someone else, here
// presenter, goes too. The buttons' click listeners stay, which is why an attack still happens
// while the looks no longer follow it.
TEST_F(BattleControls, DeleteListenerUnhooksTheButtonsFromTheHero) {
  ui.Display();
  Start();
  int presenter = 0;
  hero->isAttacking.Add([&] { ++presenter; });
  ui.DeleteListener();
  EXPECT_EQ(hero->isAttacking.Count(), 0u);
  EXPECT_EQ(hero->DashUp.Count(), 0u);

  ASSERT_TRUE(Click(attackFaces));  // clicks still reach the hero; the looks stay
  EXPECT_TRUE(hero->isAttackPaused());
  EXPECT_EQ(presenter, 0);
  EXPECT_EQ(Looks(), "UUUU");
}

}  // namespace
}  // namespace shardkeep
