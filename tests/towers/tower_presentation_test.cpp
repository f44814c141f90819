/*
 * Checks what a player sees of a tower: the health bar's slide and flash, the effect at death, and
 * the clip events passed from the model to the tower. The bar tests use a scene holding just a
 * tower and its bar, and the others use TowerField. Damage or an event is applied directly, then
 * the world runs for a set time and the result is compared with where the tweens should have got
 * to. Checks around the end of a tween stop a few frames before it and then step past it, so small
 * rounding in frame times does not matter.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/log.h"
#include "host/template.h"
#include "host/tween.h"
#include "towers/tower_ui.h"
#include "tower_field.h"

namespace shardkeep::testing {
namespace {

using host::Vec3;

constexpr host::Color kGreen{0.2f, 0.8f, 0.2f, 1};
constexpr host::Color kWhite{1, 1, 1, 1};

std::shared_ptr<const host::AnimatorController> BarController() {
  // No transition uses the trigger, so nothing here consumes it and a test can read it back as
  // set.
  static const host::Json json = host::ParseJson(R"({
    "parameters": [{"name": "Health", "type": "trigger"}],
    "states": [{"name": "Still", "length": 1, "loop": true}]
  })", "bar controller");
  static const auto controller = std::make_shared<const host::AnimatorController>(
      host::AnimatorController::FromJson(host::FieldReader(json, "bar controller")));
  return controller;
}

// A tower with only its health bar: the bar's root carries the UI and its animator, the slider
// and the fill sit below it.
struct BarScene {
  explicit BarScene(int health) {
    // Covers the whole constructor, so the references between tower, bar, slider and fill are in
    // place before the batch closes.
    host::World::Batch batch(world);
    Tower& made = world.CreateObject("tower").Add<Tower>();
    TowerData data = Kind();
    data.health = health;
    made.settings = std::make_shared<TowerData>(data);
    host::SceneObject& bar = made.Owner().CreateChild("health bar");
    animator = &bar.Add<host::Animator>(BarController());
    ui = &bar.Add<TowerUI>();
    slider = &bar.CreateChild("slider").Add<host::Slider>();
    fill = &slider->Owner().CreateChild("fill").Add<host::Image>();
    fill->color = kGreen;
    // The canvas is the bar's own root, so hiding it switches off the object that also carries the
    // UI component and the animator.
    ui->canvas = host::Ref<host::Transform>(bar.GetTransform());
    ui->sHealth = host::Ref<host::Slider>(slider);
    ui->iFill = host::Ref<host::Image>(fill);
    tower = &made;
  }

  bool Shown() const { return ui->canvas->Owner().ActiveSelf(); }

  host::World world;
  Tower* tower = nullptr;
  TowerUI* ui = nullptr;
  host::Animator* animator = nullptr;
  host::Slider* slider = nullptr;
  host::Image* fill = nullptr;
};

TEST(TowerUITest, ASecondHitSlidesOnFromWhereTheFirstLeftAndRestartsTheFlash) {
  BarScene scene(100);
  // One frame before the damage lets the bar settle at full, which gives the slide a known start
  // of 1.
  scene.world.Frame(kFrame);
  EXPECT_FLOAT_EQ(scene.slider->Value(), 1);

  scene.tower->TakeDamages(40);
  EXPECT_TRUE(scene.animator->GetBool("Health"));
  scene.world.RunFor(0.15f);
  const float between = scene.slider->Value();
  // The slide runs from 1 to 0.6 over 0.3 s, so halfway through it reads 0.8.
  EXPECT_NEAR(between, 0.8f, 0.02f);
  EXPECT_NE(scene.fill->color, kGreen);

  scene.tower->TakeDamages(40);  // 20 left, 0.15 s into the first slide
  EXPECT_EQ(scene.fill->color, kGreen) << "the flash starts over from the authored colour";
  // The second hit replaces the running tweens. Were they added instead, two would drive the same
  // slider towards different values.
  EXPECT_EQ(scene.world.Tweens().Count(*scene.slider), 1);
  EXPECT_EQ(scene.world.Tweens().Count(*scene.fill), 1);
  scene.world.RunFor(0.15f);
  // The new slide starts at the value on show, about 0.8, and heads for 20/100 = 0.2, so its
  // halfway point is about 0.5.
  EXPECT_NEAR(scene.slider->Value(), between + (0.2f - between) / 2, 0.02f);
  EXPECT_NEAR(scene.fill->color.r, kWhite.r, 0.05f) << "white at the turn of the yoyo";
  // This makes 0.35 s since the second hit, which is past the end of both the slide and the flash.
  scene.world.RunFor(0.2f);
  EXPECT_FLOAT_EQ(scene.slider->Value(), 0.2f);
  EXPECT_NEAR(scene.fill->color.r, kGreen.r, 1e-4f);
  EXPECT_NEAR(scene.fill->color.g, kGreen.g, 1e-4f);
  EXPECT_TRUE(scene.Shown());
}

TEST(TowerUITest, AKillingBlowBelowZeroEmptiesTheBarAndHidesItWhenTheSlideEnds) {
  BarScene scene(1);
  scene.world.Frame(kFrame);
  scene.tower->TakeDamages(6);  // 1 -> -5
  // Stops two frames short of the end; the three frames run further down then cross it.
  scene.world.RunFor(TowerUI::SLIDE_TIME - 2 * kFrame);
  // Heading for -5 over 0.3 s, the clamped bar reads 0 long before the slide is over.
  EXPECT_EQ(scene.slider->Value(), 0);
  EXPECT_TRUE(scene.Shown()) << "hidden only when the slide ends";
  scene.world.RunFor(3 * kFrame);
  EXPECT_EQ(scene.slider->Value(), 0);
  EXPECT_FALSE(scene.Shown());
}

TEST(TowerFxTest, TheDeathEffectAppearsHalfAUnitAboveWhenTheShrinkEnds) {
  TowerField field;
  int made = 0;
  host::SceneObject* effect = nullptr;
  auto fx = std::make_shared<host::Template>(
      "blast", [&](host::World& world, host::Transform* parent) -> host::SceneObject& {
        ++made;
        effect = &world.CreateObject("blast", parent);
        return *effect;
      });
  TestTower& unit = field.MakeTower(Kind(), {2, 1, 3}, fx);
  unit.tower.Place();
  field.world.Frame(kFrame);

  const double killed = field.Now();
  // Far more than the 100 health that Kind gives, so a single hit kills.
  unit.tower.TakeDamages(1000);
  while (field.Now() - killed < TDeath::SHRINK_TIME - 2 * kFrame) field.world.Frame(kFrame);
  EXPECT_EQ(made, 0) << "not at the moment of death";
  field.world.RunFor(3 * kFrame);
  ASSERT_EQ(made, 1);
  // The tower stands at height 1, so half a unit above it is 1.5, with x and z unchanged.
  EXPECT_EQ(effect->GetTransform().Position(), Vec3(2, 1.5f, 3));
  // Having no parent, the effect is not moved or scaled along with the dead tower.
  EXPECT_EQ(effect->Parent(), nullptr);
  EXPECT_EQ(effect->GetTransform().Rotation(), host::QuatIdentity());
}

TEST(TowerAnimationsTest, RelaysTheClipEventsToTheTowerAndAbilityFiresNothing) {
  TowerField field;
  TestTower& unit = field.MakeTower(Kind());
  // Gives the tower something within reach to shoot at, so a missing shot after OnAbility is not
  // just for want of a target.
  field.MakeEnemy({3, 0, 0});
  unit.tower.Place();
  int actions = 0, abilities = 0;
  unit.tower.onAction.Add([&] { ++actions; });
  unit.tower.onAbility.Add([&] { ++abilities; });
  auto* relay = unit.animator.Get<TowerAnimations>();
  ASSERT_NE(relay, nullptr);
  EXPECT_EQ(relay->tower(), &unit.tower);

  // Events are handed straight to the relay and no frame is run, so each count comes from these
  // calls and not from a playing clip.
  EXPECT_EQ(relay->Receive("OnAbility", {}), host::AnimationEventReceiver::Delivery::Delivered);
  EXPECT_EQ(abilities, 1);
  EXPECT_EQ(actions, 0);
  EXPECT_TRUE(unit.shooter.shots.empty());
  EXPECT_EQ(relay->Receive("OnAction", {}), host::AnimationEventReceiver::Delivery::Delivered);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(unit.shooter.shots.size(), 1u);
}

TEST(TowerAnimationsTest, WithoutATowerAboveItSaysSo) {
  host::World world;
  host::LogCapture log;
  TowerAnimations& relay = world.CreateObject("stray").Add<TowerAnimations>();
  EXPECT_TRUE(log.ContainsError("tower animations on 'stray' find no tower above them"));
  // With no tower found, the call has to return without following the null pointer.
  relay.OnAction();
  EXPECT_EQ(relay.tower(), nullptr);
}

}  // namespace
}  // namespace shardkeep::testing
