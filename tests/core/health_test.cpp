/*
 * Tests damage in two layers: the bare Damagable rules with a counting dummy, then a Crystal wired
 * to a bar, a label, effects and a lose screen. A hit lowers the health, fires CurrentHealthChange
 * and, at 0 or below, causes death. For the crystal, death goes on to the effect and, after a
 * delay in game time, to the game's lose menu.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/crystal.h"
#include "host/render.h"
#include "host/ui.h"
#include "menus/amenu.h"
#include "menus/menu_game.h"
#include "support/game/home_fixture.h"

namespace shardkeep {
namespace {

using testing::kFrame;

// Counts deaths instead of reacting to them, so a second death would show up as 2.
struct Dummy : Damagable {
  int deaths = 0;
  void OnDeath() override { ++deaths; }
  void Setup(int health) { SetCurrentHealth(health); }
};

// One row of the table below: start at health, apply hits in order, then compare the events heard,
// the deaths and the health left.
struct HitCase {
  int health;
  std::vector<int> hits;
  std::vector<int> events;
  int deaths;
  int finalHealth;
};

TEST(DamagableTest, HitsChangeHealthAndKillExactlyOnce) {
  const HitCase cases[] = {
      {5, {0}, {}, 0, 5},           // no change, no event
      {5, {8}, {-3}, 1, -3},        // below zero is kept, one event, one death
      {5, {5, 1}, {0, -1}, 1, -1},  // later hits on the dead still count down, no second death
      {0, {0}, {}, 1, 0},           // already at 0 and alive: a hit of 0 still kills
      {10, {3, 3}, {7, 4}, 0, 4},
  };
  for (const auto& c : cases) {
    host::World world;
    Dummy& dummy = world.CreateObject("dummy").Add<Dummy>();
    // Set before the listener is added, so the starting value is not recorded among the events.
    dummy.Setup(c.health);
    std::vector<int> events;
    dummy.CurrentHealthChange.Add([&](int v) { events.push_back(v); });
    for (int hit : c.hits) dummy.TakeDamages(hit);
    EXPECT_EQ(events, c.events) << "from " << c.health;
    EXPECT_EQ(dummy.deaths, c.deaths) << "from " << c.health;
    EXPECT_EQ(dummy.currentHealth(), c.finalHealth);
    EXPECT_EQ(dummy.isAlive(), c.deaths == 0);
  }
}

// Only counts. It does not call AMenu::Display, so showing it changes nothing else in the world.
struct LoseScreen : AMenu {
  int shown = 0;
  void Display() override { ++shown; }
};

// A crystal as the maps build it: an effect point, a body, an idle effect, a bar and a label.
struct CrystalFixture : testing::HomeFixture {
  host::SceneObject& root = world.CreateObject("crystal");
  host::SceneObject& fxPoint = root.CreateChild("fx point");
  host::SceneObject& body = root.CreateChild("body");
  host::ParticleEffect& idle = body.Add<host::ParticleEffect>();
  host::Slider& slider = world.CreateObject("bar").Add<host::Slider>();
  host::Text& label = world.CreateObject("label").Add<host::Text>();
  LoseScreen& lose = world.CreateObject("lose").Add<LoseScreen>();
  int deathEffects = 0;
  Crystal* crystal = nullptr;

  void SetUp() override {
    // A looping effect does not run out by itself, so when it is found stopped after the death,
    // the crystal stopped it.
    idle.looping = true;
    idle.Play();
    fxPoint.GetTransform().SetLocalPosition(host::Vec3(0, 1, 0));
    root.GetTransform().SetPosition(host::Vec3(3, 0, 4));
    slider.Owner().SetActive(false);
    // The loss reaches the screen by this chain: game.menuGame, then its loseMenu. Both links must
    // be set before the crystal dies.
    auto& menus = world.CreateObject("menus").Add<MenuGame>();
    menus.loseMenu = host::Ref<AMenu>(lose);
    game.menuGame = host::Ref<MenuGame>(menus);
    crystal = &root.Add<Crystal>();
    // Set after Add but before the first frame. The tests then find the health and the bar's
    // maximum at 100, so the value must be in place by that frame.
    crystal->maxHealth = 100;
    crystal->_slider = host::Ref<host::Slider>(slider);
    crystal->_Text = host::Ref<host::Text>(label);
    crystal->_fxDeath = std::make_shared<host::Template>(
        "crystal death", [this](host::World& w, host::Transform* parent) -> host::SceneObject& {
          ++deathEffects;
          return w.CreateObject("death effect", parent);
        });
    // The order matters: the first frame puts the game in Home, and Lose shows its screen only
    // while Playing, so the state is set afterwards.
    world.Frame(kFrame);
    game.SetState(Game::States::Playing);
  }
};

TEST_F(CrystalFixture, StartsFullAndSwapsTheLabelForTheBarOnTheFirstHit) {
  EXPECT_EQ(crystal->currentHealth(), 100);
  EXPECT_FLOAT_EQ(slider.Max(), 100);
  EXPECT_FALSE(slider.Owner().ActiveSelf());
  crystal->TakeDamages(30);
  EXPECT_TRUE(slider.Owner().ActiveSelf());
  EXPECT_FALSE(label.Owner().ActiveSelf());
  EXPECT_FLOAT_EQ(slider.Value(), 70);
  label.Owner().SetActive(true);  // later hits only move the bar
  crystal->TakeDamages(20);
  EXPECT_TRUE(label.Owner().ActiveSelf());
  EXPECT_FLOAT_EQ(slider.Value(), 50);
}

TEST_F(CrystalFixture, DeathPlaysItsEffectAndLosesAfterOneAndAHalfSecondsOfGameTime) {
  crystal->TakeDamages(150);
  EXPECT_FALSE(crystal->isAlive());
  EXPECT_FALSE(idle.IsPlaying());
  EXPECT_EQ(deathEffects, 1);
  // The effect is the newest root object, which also shows that it was not created under the
  // crystal.
  host::SceneObject* effect = world.ActiveScene().Roots().back();
  EXPECT_EQ(effect->Name(), "death effect");
  // The effect point sits 1 above a root at height 0, so the effect must appear at y = 1.
  EXPECT_NEAR(effect->GetTransform().Position().y, 1, 1e-5);
  EXPECT_NEAR(effect->GetTransform().Forward().y, 1, 1e-5);  // turned -90 about X: +Z points up
  EXPECT_FALSE(body.ActiveSelf());

  crystal->TakeDamages(10);  // dead: ignored
  // 100 - 150 = -50, and it stays there. The plain Dummy above keeps counting down after death,
  // but the crystal does not.
  EXPECT_EQ(crystal->currentHealth(), -50);

  world.RunFor(1.0f);
  world.GetTime().SetScale(0);  // a pause holds the loss back
  world.RunFor(5.0f);
  EXPECT_EQ(lose.shown, 0);
  world.GetTime().SetScale(1);
  // Game time since the death is now 1.0 + 0.45 = 1.45 seconds, just short of 1.5. The next 0.1
  // makes it 1.55 and brings the loss.
  world.RunFor(0.45f);
  EXPECT_EQ(lose.shown, 0);
  world.RunFor(0.1f);
  EXPECT_EQ(lose.shown, 1);
  world.RunFor(3.0f);
  EXPECT_EQ(lose.shown, 1);
  EXPECT_EQ(deathEffects, 1);
}

}  // namespace
}  // namespace shardkeep
