/*
 * Checks how a Character's events and state reach what the player sees: animator triggers,
 * particle effects, the sword's hit window, the health bar and the landing guide.
 * CharacterAnimator turns hero events into triggers, a triggered clip calls
 * CharacterAnimationEvent at set times, and CharacterFx answers the hero directly. Each test calls
 * Build first, and those that send events by hand then run one frame so that the listeners are in
 * place. Without a rigid body the hero stays where it is put; with one, real physics produces the
 * ground changes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hero/character.h"
#include "hero/character_animation_event.h"
#include "hero/character_animator.h"
#include "hero/character_fx.h"
#include "host/animation.h"
#include "host/json.h"
#include "host/log.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/template.h"
#include "host/ui.h"
#include "host/world.h"
#include "support/host/burst_template.h"

namespace shardkeep {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Takes the controller as JSON text, so that a test can spell out its states, transitions and clip
// events next to the checks that rely on them.
std::shared_ptr<const host::AnimatorController> Controller(const char* text) {
  const host::Json json = host::ParseJson(text, "test hero animator");
  return std::make_shared<const host::AnimatorController>(
      host::ReadRecord<host::AnimatorController>(json, "test hero animator"));
}

// Every parameter the hero sets, and one state that never leaves: triggers stay set, so a test
// reads what was asked for.
const char* const kListeningController = R"({
  "parameters": [
    {"name": "Run", "type": "float"},
    {"name": "JumpStart", "type": "trigger"}, {"name": "JumpEnd", "type": "trigger"},
    {"name": "Attack", "type": "trigger"}, {"name": "Reset", "type": "trigger"},
    {"name": "DashStart", "type": "trigger"}, {"name": "DashEnd", "type": "trigger"},
    {"name": "UltiStart", "type": "trigger"}, {"name": "UltiEnd", "type": "trigger"}
  ],
  "states": [{"name": "Idle", "length": 1, "loop": true}]
})";

// These match the trigger parameters declared in both controllers; "Run" is left out because it is
// a float. SetTriggers reports names in this order, so expected lists with more than one name have
// to follow it.
const char* const kTriggers[] = {"JumpStart", "JumpEnd",   "Attack",    "Reset",
                                 "DashStart", "DashEnd",   "UltiStart", "UltiEnd"};

using testing_support::BurstTemplate;

// A hero with its presentation on a 20 x 20 ground whose top is at y = 0. With `body` it is a
// real rigid body that stands, falls and jumps; without, it stays where a test puts it.
struct PresentedHero : ::testing::Test {
  host::World world;
  host::SceneObject& ground = world.CreateObject("ground");
  host::SceneObject& root = world.CreateObject("hero");
  // Null until Build fills them, so a test must call Build before it touches any of these.
  Character* hero = nullptr;
  host::Animator* anim = nullptr;
  CharacterAnimator* animator = nullptr;
  CharacterAnimationEvent* events = nullptr;
  CharacterFx* fx = nullptr;
  host::BoxCollider* sword = nullptr;
  host::LineStrip* line = nullptr;
  host::SceneObject* marker = nullptr;
  host::Slider* slider = nullptr;
  host::Text* text = nullptr;
  host::ParticleEffect *jumpFx = nullptr, *landFx = nullptr, *dashStartFx = nullptr,
                       *dashEndFx = nullptr;
  // The index here is the number a clip passes to TriggerAnimPlayFx, since Build fills this list
  // and _fxPart in step.
  std::vector<host::ParticleEffect*> clipFx;

  host::ParticleEffect& Effect(const char* name) {
    auto& effect = root.CreateChild(name).Add<host::ParticleEffect>();
    // Nothing may start on its own, or IsPlaying and PlayCount would not tell whether the code
    // under test asked for it. The 5 s duration keeps a started effect playing long enough to be
    // seen.
    effect.playOnEnable = false;
    effect.duration = 5;
    return effect;
  }

  void Build(bool body, const char* controller = kListeningController) {
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.Add<host::BoxCollider>().SetSize({20, 1, 20});

    // Stays open until Build returns, so it spans both the adding of the components and the wiring
    // of the references between them.
    host::World::Batch batch(world);
    if (body) {
      auto& rb = root.Add<host::RigidBody>();
      rb.SetFrozenRotation({true, true, true});
    }
    auto& capsule = root.Add<host::CapsuleCollider>();
    capsule.SetRadius(0.4f);
    capsule.SetHeight(1.8f);
    // Half of the 1.8 height, which puts the capsule's bottom at the hero's origin; a hero
    // standing on the ground is therefore at y = 0.
    capsule.SetCenter({0, 0.9f, 0});
    hero = &root.Add<Character>();
    hero->SetMaxHealth(120);
    // Falls from 0.3 to -0.6 over 0.4 and passes zero a third of the way, at about 0.13. Clamp
    // then holds -0.6, so the curve keeps pointing down until the hero lands.
    hero->_jumpCurve = host::Curve::Linear(0, 0.3f, 0.4f, -0.6f);
    hero->_jumpCurve.SetPostWrap(host::CurveWrap::Clamp);
    hero->_fallCurve = host::Curve::Constant(1);
    anim = &root.Add<host::Animator>(Controller(controller));
    animator = &root.Add<CharacterAnimator>();
    events = &root.Add<CharacterAnimationEvent>();
    fx = &root.Add<CharacterFx>();

    host::SceneObject& blade = root.CreateChild("Sword");
    blade.GetTransform().SetLocalPosition({0, 1, 0.6f});
    sword = &blade.Add<host::BoxCollider>();
    sword->SetTrigger(true);
    // Starts disabled, so that only a clip event can open the hit window.
    sword->SetEnabled(false);
    events->_swordCollider = host::Ref<host::Collider>(*sword);
    // The order sets the indices: "SlashFx" is 0 and "SpinFx" is 1. There is no 2, which the
    // "Broken" clip relies on.
    for (const char* name : {"SlashFx", "SpinFx"}) {
      clipFx.push_back(&Effect(name));
      events->_fxPart.emplace_back(*clipFx.back());
    }

    jumpFx = &Effect("JumpFx");
    landFx = &Effect("LandFx");
    dashStartFx = &Effect("DashStartFx");
    dashEndFx = &Effect("DashEndFx");
    fx->_jumpFx = host::Ref<host::ParticleEffect>(*jumpFx);
    fx->_isGroundFx = host::Ref<host::ParticleEffect>(*landFx);
    fx->_dashFxStart = host::Ref<host::ParticleEffect>(*dashStartFx);
    fx->_dashFxEnd = host::Ref<host::ParticleEffect>(*dashEndFx);
    fx->_deathFx = BurstTemplate();
    // Spacing of the guide's dots; the point counts in the landing guide test are worked out from
    // this 0.5.
    fx->_distanceDot = 0.5f;

    host::SceneObject& bar = root.CreateChild("Health");
    slider = &bar.Add<host::Slider>();
    text = &bar.CreateChild("Number").Add<host::Text>();
    fx->_slider = host::Ref<host::Slider>(*slider);
    fx->_textHealth = host::Ref<host::Text>(*text);
    line = &root.CreateChild("Guide").Add<host::LineStrip>();
    marker = &root.CreateChild("Marker");
    // The marker is a child of the hero, so it moves along with it unless CharacterFx places it
    // again.
    fx->_previewMove = host::Ref<host::SceneObject>(*marker);
  }

  std::vector<std::string> SetTriggers() const {
    std::vector<std::string> set;
    for (const char* name : kTriggers)
      if (anim->GetBool(name)) set.push_back(name);
    return set;
  }
  void ClearTriggers() {
    for (const char* name : kTriggers) anim->ResetTrigger(name);
  }
  // Frames until the hero's ground state is `value`, at most `seconds` of them.
  bool RunUntilGround(bool value, float seconds = 3) {
    // A frame runs before each look, so a state that already equals `value` still costs one frame.
    // The default 3 s comes to about 180 frames.
    for (float t = 0; t < seconds; t += kFrame) {
      world.Frame(kFrame);
      if (hero->IsGround() == value) return true;
    }
    return false;
  }
};

TEST_F(PresentedHero, EachEventSetsItsTrigger) {
  Build(false);
  world.Frame(kFrame);  // the animator subscribes on its first frame
  struct Case {
    const char* what;
    std::function<void(Character&)> invoke;
    std::vector<std::string> triggers;
  };
  const std::vector<Case> cases = {
      {"landing", [](Character& h) { h.isGroundChange.Invoke(true); }, {"JumpEnd"}},
      {"leaving the ground", [](Character& h) { h.isGroundChange.Invoke(false); }, {"JumpStart"}},
      {"attack", [](Character& h) { h.isAttacking.Invoke(); }, {"Attack"}},
      {"attack pause over", [](Character& h) { h.ResetAnim.Invoke(); }, {"Reset"}},
      {"dash start", [](Character& h) { h.Dash.Invoke(true); }, {"DashStart"}},
      {"dash end", [](Character& h) { h.Dash.Invoke(false); }, {"DashEnd"}},
      {"ultimate start", [](Character& h) { h.Ulti.Invoke(true); }, {"UltiStart"}},
      {"ultimate end", [](Character& h) { h.Ulti.Invoke(false); }, {"UltiEnd"}},
      {"jump alone", [](Character& h) { h.isJumping.Invoke(true); }, {}},
      {"moving", [](Character& h) { h.isMovingChange.Invoke(true); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No state in this controller uses up a trigger, so without clearing, each case would also see
    // those of the cases before it.
    ClearTriggers();
    c.invoke(*hero);
    EXPECT_EQ(SetTriggers(), c.triggers);
  }
}

TEST_F(PresentedHero, EffectsFollowJumpLandingAndDash) {
  Build(false);
  world.Frame(kFrame);
  hero->isJumping.Invoke(true);
  EXPECT_TRUE(jumpFx->IsPlaying());
  hero->isGroundChange.Invoke(false);
  // Leaving the ground must not play the landing effect; only a change to true does.
  EXPECT_FALSE(landFx->IsPlaying());
  hero->isGroundChange.Invoke(true);
  EXPECT_TRUE(landFx->IsPlaying());

  hero->Dash.Invoke(true);
  EXPECT_TRUE(dashStartFx->IsPlaying());
  EXPECT_FALSE(dashEndFx->IsPlaying());
  hero->Dash.Invoke(false);
  EXPECT_TRUE(dashEndFx->IsPlaying());

  // An effect whose object was switched off comes back on to play.
  jumpFx->Owner().SetActive(false);
  hero->isJumping.Invoke(true);
  EXPECT_TRUE(jumpFx->Owner().ActiveInHierarchy());
  EXPECT_TRUE(jumpFx->IsPlaying());
}

TEST_F(PresentedHero, LandingAndAFallOffTheEdgeOnRealGround) {
  Build(true);
  // Dropped from 0.6 above the ground, so that the landing is a real change of ground state rather
  // than an invoked event.
  root.GetTransform().SetPosition({0, 0.6f, 0});
  ASSERT_TRUE(RunUntilGround(true));
  EXPECT_EQ(SetTriggers(), std::vector<std::string>{"JumpEnd"});
  EXPECT_TRUE(landFx->IsPlaying());
  EXPECT_FALSE(jumpFx->IsPlaying());

  // Off the edge without a jump: "JumpStart", but no jump effect.
  world.RunFor(0.3f);
  ClearTriggers();
  // The ground reaches only to x = 10, so nothing lies below x = 30. The 0.3 s run beforehand lets
  // the hold after the landing pass, which could otherwise delay this change.
  root.GetTransform().SetPosition({30, 0.2f, 0});
  ASSERT_TRUE(RunUntilGround(false));
  EXPECT_EQ(SetTriggers(), std::vector<std::string>{"JumpStart"});
  EXPECT_FALSE(jumpFx->IsPlaying());
}

TEST_F(PresentedHero, AJumpPlaysItsEffectAtOnceAndSetsJumpStartAtTheEndOfItsFirstFrame) {
  Build(true);
  ASSERT_TRUE(RunUntilGround(true));
  world.RunFor(0.3f);  // past the landing's hold
  ClearTriggers();

  hero->JumpCharacter();
  // The jump event fires inside JumpCharacter, so the effect is already playing. "JumpStart" hangs
  // on the ground change instead, which comes with the next frame.
  EXPECT_TRUE(jumpFx->IsPlaying());
  EXPECT_TRUE(SetTriggers().empty());
  world.Frame(kFrame);
  EXPECT_FALSE(hero->IsGround());
  EXPECT_EQ(SetTriggers(), std::vector<std::string>{"JumpStart"});

  ASSERT_TRUE(RunUntilGround(true, 5));
  // Asks for this one trigger rather than the whole list, because "JumpStart" is still set from
  // the take-off.
  EXPECT_TRUE(anim->GetBool("JumpEnd"));
  EXPECT_TRUE(landFx->IsPlaying());
}

TEST_F(PresentedHero, RunFollowsTheSpeedOnTheGroundAndHoldsInTheAir) {
  Build(true);
  ASSERT_TRUE(RunUntilGround(true));
  // This world has no joystick, so the input is written straight to the hero.
  hero->DirX = 1;
  world.RunFor(0.3f);
  EXPECT_NEAR(anim->GetFloat("Run"), hero->CurrentSpeed(), 1e-5f);
  EXPECT_NEAR(anim->GetFloat("Run"), 1, 0.05f);

  hero->DirX = 0.5f;
  world.RunFor(0.3f);
  EXPECT_NEAR(anim->GetFloat("Run"), 0.5f, 0.05f);

  // Off the edge: falling changes the speed, not "Run".
  const float before = anim->GetFloat("Run");
  root.GetTransform().SetPosition({30, 0.2f, 0});
  ASSERT_TRUE(RunUntilGround(false));
  world.RunFor(0.5f);
  EXPECT_FALSE(hero->IsGround());
  // Shows that the speed really moved away from the stored value; without that, an unchanged "Run"
  // would prove nothing.
  EXPECT_GT(std::fabs(hero->CurrentSpeed() - before), 0.1f);
  EXPECT_FLOAT_EQ(anim->GetFloat("Run"), before);
}

// An attack clip with its hit window from 0.1 s to 0.3 s and the slash effect at 0.1 s.
const char* const kAttackController = R"({
  "parameters": [
    {"name": "Run", "type": "float"},
    {"name": "JumpStart", "type": "trigger"}, {"name": "JumpEnd", "type": "trigger"},
    {"name": "Attack", "type": "trigger"}, {"name": "Reset", "type": "trigger"},
    {"name": "DashStart", "type": "trigger"}, {"name": "DashEnd", "type": "trigger"},
    {"name": "UltiStart", "type": "trigger"}, {"name": "UltiEnd", "type": "trigger"}
  ],
  "states": [
    {"name": "Idle", "length": 1, "loop": true},
    {"name": "Attack", "length": 0.5, "events": [
      {"time": 0.1, "call": "EnableSwordCollider", "arg": true},
      {"time": 0.1, "call": "TriggerAnimPlayFx", "arg": 1},
      {"time": 0.3, "call": "EnableSwordCollider", "arg": false}
    ]},
    {"name": "Broken", "length": 0.5,
     "events": [{"time": 0.1, "call": "TriggerAnimPlayFx", "arg": 2}]}
  ],
  "transitions": [
    {"from": "Idle", "to": "Attack", "when": [{"param": "Attack"}]},
    {"from": "Attack", "to": "Idle", "exitTime": 1.0},
    {"from": "Idle", "to": "Broken", "when": [{"param": "UltiStart"}]}
  ]
})";

TEST_F(PresentedHero, ClipEventsOpenAndCloseTheSwordsHitWindow) {
  Build(false, kAttackController);
  world.Frame(kFrame);
  EXPECT_FALSE(sword->Enabled());

  // Only the event is invoked, not a real attack: it sets "Attack", the transition starts the
  // clip, and the clip's own events do the rest.
  hero->isAttacking.Invoke();
  std::vector<std::pair<double, bool>> switches;
  bool last = sword->Enabled();
  const double start = world.GetTime().Now();
  // 60 frames are one second, twice the clip's length, so the state has time to return to "Idle"
  // by its exit transition.
  for (int i = 0; i < 60; ++i) {
    world.Frame(kFrame);
    // Records changes only, so exactly two entries mean that the window opened once and closed
    // once, without flicker.
    if (sword->Enabled() != last) {
      last = sword->Enabled();
      switches.emplace_back(world.GetTime().Now() - start, last);
    }
  }
  ASSERT_EQ(switches.size(), 2u);
  EXPECT_TRUE(switches[0].second);
  // The transition and the clip event both take effect on whole frames, so each time may be off by
  // up to two frames, about 0.033 s.
  EXPECT_NEAR(switches[0].first, 0.1, 2 * kFrame);
  EXPECT_FALSE(switches[1].second);
  EXPECT_NEAR(switches[1].first, 0.3, 2 * kFrame);
  // The clip passes 1, so the second effect plays, and only once; the first must stay untouched.
  EXPECT_EQ(clipFx[1]->PlayCount(), 1);
  EXPECT_EQ(clipFx[0]->PlayCount(), 0);
  EXPECT_EQ(anim->CurrentState(), "Idle");
}

TEST_F(PresentedHero, AClipNamingAMissingEffectIsReportedAndPlaysNothing) {
  Build(false, kAttackController);
  world.Frame(kFrame);
  // Must exist before the clip runs, so that the error is caught as it is logged.
  host::LogCapture log;
  // Sets "UltiStart", which in this controller leads to "Broken". That clip asks for effect 2 at
  // 0.1 s while only 0 and 1 exist, and the 0.3 s run takes it past that point.
  hero->Ulti.Invoke(true);
  world.RunFor(0.3f);
  EXPECT_TRUE(log.ContainsError("TriggerAnimPlayFx(2)"));
  EXPECT_EQ(clipFx[0]->PlayCount() + clipFx[1]->PlayCount(), 0);
}

TEST_F(PresentedHero, HealthShowsOnTheBarAndAsANumber) {
  Build(false);
  // No frame has run yet: the bar's maximum is in place, and CharacterFx follows health changes,
  // as soon as Build returns.
  EXPECT_FLOAT_EQ(slider->Max(), 120);
  // A value well away from 120, so that the refill on the first frame shows as a change.
  hero->SetCurrentHealth(37);
  EXPECT_EQ(text->text, "37");
  EXPECT_FLOAT_EQ(slider->Value(), 37);
  world.Frame(kFrame);  // the first frame fills health
  EXPECT_EQ(text->text, "120");
  EXPECT_FLOAT_EQ(slider->Value(), 120);
}

TEST_F(PresentedHero, DeathLeavesABurstForASecondAndTakesTheHeroAway) {
  Build(false);
  root.GetTransform().SetPosition({3, 2, -1});
  world.Frame(kFrame);
  hero->isDead.Invoke();
  EXPECT_FALSE(root.ActiveSelf());

  // Searches the scene anew on each call, because a burst that has ended may no longer be pointed
  // to. Looking at roots only also checks that the burst is not a child of the hero, which has
  // just been switched off.
  auto bursts = [&] {
    std::vector<host::SceneObject*> found;
    for (host::SceneObject* r : world.ActiveScene().Roots())
      if (r->Name() == "burst") found.push_back(r);
    return found;
  };
  ASSERT_EQ(bursts().size(), 1u);
  const host::Transform& at = bursts()[0]->GetTransform();
  // The hero died at y = 2, so the burst stands 0.5 above its origin.
  EXPECT_NEAR(glm::distance(at.Position(), host::Vec3(3, 2.5f, -1)), 0, 1e-5f);
  // A quaternion and its negative are the same rotation, hence the absolute value of the dot
  // product.
  EXPECT_NEAR(std::fabs(glm::dot(at.Rotation(), host::QuatIdentity())), 1, 1e-6f);
  // After 0.9 s the burst is still there and after 1.1 s it is gone, which puts its end near one
  // second without relying on the exact frame.
  world.RunFor(0.9f);
  EXPECT_EQ(bursts().size(), 1u);
  world.RunFor(0.2f);
  EXPECT_TRUE(bursts().empty());
}

TEST_F(PresentedHero, LandingGuideDotsDownToWhatTheRayHits) {
  Build(false);
  struct Case {
    float height;
    int points;
  };
  // 3 / 0.5 = 6; 1.25 / 0.5 = 2.5 rounds to the even 2; 1.75 / 0.5 = 3.5 to 4; 0.1 to none.
  for (const Case& c : {Case{3, 6}, Case{1.25f, 2}, Case{1.75f, 4}, Case{0.1f, 0}}) {
    SCOPED_TRACE(c.height);
    root.GetTransform().SetPosition({2, c.height, -3});
    world.Frame(kFrame);
    // Must stop the test on a mismatch, since the loop below reads points by index.
    ASSERT_EQ(line->PointCount(), c.points);
    for (int i = 0; i < c.points; ++i)
      EXPECT_NEAR(glm::distance(line->Point(i), host::Vec3(2, c.height - 0.5f * i, -3)), 0, 1e-4f);
    // The marker sits at the hit point on the ground even when the hero is too low for a single
    // dot, as at 0.1.
    EXPECT_NEAR(glm::distance(marker->GetTransform().Position(), host::Vec3(2, 0, -3)), 0, 1e-3f);
  }

  // A roof-less trigger under the hero is looked through; the void keeps the last guide.
  host::SceneObject& zone = world.CreateObject("zone");
  // Centred between the hero at y = 3 and the ground. If the ray stopped at this box it would end
  // within 2 units and give at most 4 points instead of 6.
  zone.GetTransform().SetPosition({2, 1, -3});
  auto& box = zone.Add<host::BoxCollider>();
  box.SetTrigger(true);
  root.GetTransform().SetPosition({2, 3, -3});
  world.Frame(kFrame);
  EXPECT_EQ(line->PointCount(), 6);
  const host::Vec3 markerOffset = marker->GetTransform().LocalPosition();
  const std::vector<host::Vec3> points = line->Points();
  // Far beyond the ground's edge at x = 10, so the ray finds nothing. The dots keep their old
  // world positions, under the place the hero has left.
  root.GetTransform().SetPosition({40, 3, 0});
  world.Frame(kFrame);
  EXPECT_EQ(line->Points(), points);
  // The marker is the hero's child: it keeps its place relative to the hero.
  EXPECT_EQ(marker->GetTransform().LocalPosition(), markerOffset);
}

}  // namespace
}  // namespace shardkeep
