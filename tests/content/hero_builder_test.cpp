/*
 * Checks that the hero's JSON file becomes a playable hero: its numbers and curves reach the
 * components, the template connects body, sword, effects and animator, and the moves play their
 * clips and return to Idle. The first fixture puts copies on a flat ground and steps the world by
 * hand; tests of movement first wait for the hero to land. The second spoils the hero's file or
 * its animator in a separate folder and expects the load to blame the right field.
 */
#include "content/hero_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/enemy_builder.h"
#include "content/enemy_kind.h"
#include "enemies/enemy.h"
#include "hero/character.h"
#include "hero/character_animation_event.h"
#include "hero/character_animator.h"
#include "hero/character_fx.h"
#include "hero/look_cam.h"
#include "hero/sword_relay.h"
#include "host/animation.h"
#include "host/assets.h"
#include "host/log.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/ui.h"
#include "host/world.h"
#include "support/host/asset_folder.h"
#include "support/host/refusal.h"
#include "towers/tower_placer.h"

namespace shardkeep::content {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;

struct ShippedHero : ::testing::Test {
  host::Assets assets{host::Assets::DefaultRoot()};
  // The order of these members matters: `hero` is loaded through `assets`, and `ground` is created
  // in `world`.
  HeroAssets hero = LoadHero(assets);
  host::World world;
  host::SceneObject& ground = world.CreateObject("ground");

  ShippedHero() {
    // A box 1 thick centred at -0.5 has its top at height 0, so heights measured in the tests are
    // heights above the ground. It reaches 15 to each side of the origin.
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.Add<host::BoxCollider>().SetSize({30, 1, 30});
  }

  host::SceneObject& Make(const host::Vec3& at = {0, 0, 0}) {
    return HeroTemplate(hero)->Instantiate(world, at, host::QuatIdentity());
  }
  Character& Grounded(host::SceneObject& root) {
    Character& character = *root.Get<Character>();
    // Waits at most 120 frames, which is 2 seconds, so a hero that never lands fails the check
    // below and does not hang the test. That check is an EXPECT because an ASSERT cannot be used
    // in a function that returns a value.
    for (int i = 0; i < 120 && !character.IsGround(); ++i) world.Frame(kFrame);
    EXPECT_TRUE(character.IsGround());
    world.RunFor(0.3f);  // past the landing's hold and its clip
    return character;
  }
};

TEST_F(ShippedHero, TheFilesNumbersReachTheHero) {
  const host::Json& json = *assets.LoadJson(hero.file);
  host::SceneObject& root = Make();
  Character& c = *root.Get<Character>();
  EXPECT_EQ(c.maxHealth(), json["maxHealth"].AsInt());
  // Pairs a component's value with the name of its field in the file, so two fields swapped in the
  // builder show up under their names. A new tuning number needs a row here to be covered.
  const std::pair<float, const char*> tuning[] = {
      {c._moveSpeed, "moveSpeed"},       {c._rotateSpeed, "rotateSpeed"},
      {c._jumpForce, "jumpForce"},       {c._jumpTime, "jumpTime"},
      {c._fallTime, "fallTime"},         {c._dashTime, "dashTime"},
      {c._dashCooldown, "dashCooldown"}, {c._dashForce, "dashForce"},
      {c._ultiTime, "ultiTime"},         {c._ultiCooldown, "ultiCooldown"}};
  for (const auto& [value, name] : tuning) EXPECT_FLOAT_EQ(value, json[name].AsDouble()) << name;

  const std::pair<const host::Curve*, const char*> curves[] = {
      {&c._jumpCurve, "jumpCurve"}, {&c._fallCurve, "fallCurve"}, {&c._dashCurve, "dashCurve"}};
  for (const auto& [curve, name] : curves) {
    // The file's curve is parsed again and the keys compared. Two empty curves would be equal too,
    // which is why the keys are also checked not to be empty.
    const host::Curve expected = host::Curve::FromJson(host::FieldReader(json[name], "hero"));
    EXPECT_EQ(curve->Keys(), expected.Keys()) << name;
    EXPECT_FALSE(curve->Keys().empty()) << name;
  }
  // The jump goes up first and comes back down, or a jump would never end.
  EXPECT_GT(c._jumpCurve.Evaluate(0), 0);
  EXPECT_LT(c._jumpCurve.Evaluate(5), 0);
  EXPECT_GT(c._fallCurve.Evaluate(0), 0);
  EXPECT_GT(c._dashCurve.Evaluate(0), 0);
}

TEST_F(ShippedHero, TemplateWiresEveryPart) {
  host::LogCapture log;
  host::SceneObject& root = Make();
  const HeroSettings& s = *hero.settings;
  EXPECT_EQ(root.Layer(), HeroLayer(world));

  auto* body = root.Get<host::RigidBody>();
  ASSERT_NE(body, nullptr);
  // With all three axes frozen, collisions cannot tip the hero over or spin it.
  EXPECT_EQ(body->FrozenRotation(), (host::AxisLock{true, true, true}));
  auto* capsule = root.Get<host::CapsuleCollider>();
  ASSERT_NE(capsule, nullptr);
  EXPECT_FALSE(capsule->IsTrigger());
  EXPECT_FLOAT_EQ(capsule->Radius(), s.capsuleRadius);
  EXPECT_FLOAT_EQ(capsule->Height(), s.capsuleHeight);
  EXPECT_FLOAT_EQ(capsule->Center().y, s.capsuleHeight / 2);  // standing on its origin

  Character& character = *root.Get<Character>();
  auto* placer = root.Get<TowerPlacer>();
  ASSERT_NE(placer, nullptr);
  // The character must hold the placer on its own object, not merely some placer.
  EXPECT_EQ(character.placer.Get(), placer);
  ASSERT_TRUE(placer->_placer);
  EXPECT_EQ(placer->_placer->Parent(), &root.GetTransform());
  EXPECT_TRUE(placer->_mask.Contains(host::Layers::IndexOf(world, "Default")));
  ASSERT_TRUE(placer->_materialValid && placer->_materialInvalid);
  EXPECT_EQ(placer->_materialValid->color, s.placeValid);
  EXPECT_EQ(placer->_materialInvalid->color, s.placeInvalid);

  auto* anim = root.Get<host::Animator>();
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->Controller(), hero.animator);
  auto* animator = root.Get<CharacterAnimator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->anim(), anim);
  EXPECT_EQ(animator->character(), &character);

  auto* events = root.Get<CharacterAnimationEvent>();
  ASSERT_NE(events, nullptr);
  ASSERT_TRUE(events->_swordCollider);
  host::Collider& sword = *events->_swordCollider;
  // The sword is a trigger, so it reports what it overlaps without pushing it, and it starts
  // switched off so that touching the hero hurts nobody before a swing.
  EXPECT_TRUE(sword.IsTrigger());
  EXPECT_FALSE(sword.Enabled());
  EXPECT_NE(&sword.Owner(), &root);
  EXPECT_TRUE(sword.Owner().GetTransform().IsChildOf(root.GetTransform()));
  ASSERT_NE(sword.Owner().Get<SwordRelay>(), nullptr);
  EXPECT_EQ(sword.Owner().Get<SwordRelay>()->character(), &character);
  EXPECT_NE(sword.Owner().GetInChildren<host::Renderer>(), nullptr);  // the blade shows
  ASSERT_EQ(events->_fxPart.size(), 2u);
  for (const auto& effect : events->_fxPart) EXPECT_TRUE(effect);
  // Every effect number the clips use is one the hero has.
  for (const auto& state : hero.animator->States()) {
    for (const auto& event : state.events) {
      if (event.operation == "TriggerAnimPlayFx") {
        // The bound is the size of `_fxPart` asserted above, so 0 and 1 are the numbers a clip may
        // use. std::get throws if the event's argument is not an int, which fails the test as
        // well.
        EXPECT_LT(std::get<int>(event.argument), 2) << state.name;
      }
    }
  }

  auto* fx = root.Get<CharacterFx>();
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->character(), &character);
  EXPECT_TRUE(fx->_jumpFx && fx->_isGroundFx && fx->_dashFxStart && fx->_dashFxEnd);
  EXPECT_TRUE(fx->_deathFx);
  ASSERT_NE(fx->line(), nullptr);
  EXPECT_TRUE(fx->_previewMove);
  EXPECT_FLOAT_EQ(fx->_distanceDot, s.distanceDot);
  ASSERT_TRUE(fx->_slider && fx->_textHealth);
  EXPECT_FLOAT_EQ(fx->_slider->Max(), s.maxHealth);
  EXPECT_NE(fx->_slider->Owner().Get<LookCam>(), nullptr);
  EXPECT_TRUE(fx->_slider->Layout()->inWorld);

  // Every part a clip poses is there under the names the clips use.
  for (const auto& state : hero.animator->States()) {
    for (const auto& track : state.pose) {
      // The hero's animator sits on the root, so the paths start there. They are walked name by
      // name until one is missing or nothing is left.
      const host::Transform* part = &root.GetTransform();
      std::string rest = track.path;
      while (part && !rest.empty()) {
        const auto slash = rest.find('/');
        part = part->FindChild(rest.substr(0, slash));
        rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
      }
      EXPECT_NE(part, nullptr) << state.name << ": " << track.path;
    }
  }
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(ShippedHero, StandsRunsAndShowsItsHealthAndGuide) {
  host::LogCapture log;
  // Starts a little above the ground, so the hero has to fall and land before the rest is checked.
  host::SceneObject& root = Make({0, 0.3f, 0});
  Character& character = Grounded(root);
  auto& anim = *root.Get<host::Animator>();
  CharacterFx& fx = *root.Get<CharacterFx>();
  EXPECT_EQ(anim.CurrentState(), "Idle");
  EXPECT_EQ(fx._textHealth->text, std::to_string(hero.settings->maxHealth));
  EXPECT_FLOAT_EQ(fx._slider->Value(), hero.settings->maxHealth);
  // On the ground the guide has no room for a dot, and its marker sits under the feet.
  EXPECT_EQ(fx.line()->PointCount(), 0);
  EXPECT_NEAR(fx._previewMove->GetTransform().Position().y, 0, 0.05f);

  // The direction holds until it is changed, so the hero keeps running through the next 0.4
  // seconds and stops only when it is set back to 0.
  character.DirX = 1;
  world.RunFor(0.4f);
  EXPECT_EQ(anim.CurrentState(), "Run");
  character.DirX = 0;
  world.RunFor(1.5f);
  EXPECT_EQ(anim.CurrentState(), "Idle");
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(ShippedHero, TheAttackClipOpensOneHitWindowThatHurtsAnEnemyInFront) {
  host::SceneObject& root = Make();
  Character& character = Grounded(root);
  host::Collider& sword = *root.Get<CharacterAnimationEvent>()->_swordCollider;
  const auto& slash = root.Get<CharacterAnimationEvent>()->_fxPart[0];

  const EnemyKind grunt = LoadEnemyKind(assets, "enemies/grunt.json");
  // The enemy stands 1 unit ahead along z, the way an unrotated hero faces, and is created only
  // after the hero has landed.
  host::SceneObject& target =
      EnemyTemplate(grunt)->Instantiate(world, {0, 0, 1.0f}, host::QuatIdentity());
  Enemy& enemy = *target.Get<Enemy>();
  enemy.Spawned();
  world.Frame(kFrame);
  // Read after Spawned() and a frame, so the loss below is measured from the health the enemy
  // really starts with.
  const int before = enemy.currentHealth();

  character.Attack();
  int opened = 0, closed = 0;
  bool last = sword.Enabled();
  for (float t = 0; t < 1.5f; t += kFrame) {
    world.Frame(kFrame);
    // Counts changes between frames, and the new state picks the counter: a change to enabled is
    // an opening, a change to disabled a closing. One of each means a single hit window in the
    // whole 1.5 seconds.
    if (sword.Enabled() != last) (sword.Enabled() ? opened : closed)++;
    last = sword.Enabled();
  }
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(sword.Enabled());
  EXPECT_EQ(slash->PlayCount(), 1);
  const int lost = before - enemy.currentHealth();
  // A miss leaves the health unchanged and fails the lower bound; the accepted loss runs from 80
  // to 100, both included.
  EXPECT_GE(lost, 80);
  EXPECT_LE(lost, 100);
}

TEST_F(ShippedHero, TheUltimateSwingsTheSwordAgainAndAgainAndLeavesItOff) {
  host::SceneObject& root = Make();
  Character& character = Grounded(root);
  host::Collider& sword = *root.Get<CharacterAnimationEvent>()->_swordCollider;
  character.AttackUlti();
  int opened = 0;
  bool last = sword.Enabled();
  // Runs half a second past the ultimate's own time, so that its end, the last closing of the
  // sword and the return to Idle fall inside the loop.
  for (float t = 0; t < character._ultiTime + 0.5f; t += kFrame) {
    world.Frame(kFrame);
    // Only the step from off to on counts, so a window that stays open for several frames is one
    // swing.
    if (sword.Enabled() && !last) ++opened;
    last = sword.Enabled();
  }
  EXPECT_GE(opened, 5);
  EXPECT_FALSE(sword.Enabled());
  EXPECT_EQ(root.Get<host::Animator>()->CurrentState(), "Idle");
}

TEST_F(ShippedHero, AJumpGoesUpAndLandsBackInIdle) {
  host::SceneObject& root = Make();
  Character& character = Grounded(root);
  auto& anim = *root.Get<host::Animator>();
  CharacterFx& fx = *root.Get<CharacterFx>();
  character.JumpCharacter();
  float highest = 0;
  int mostDots = 0;
  // The hero may still count as grounded just after the jump is asked for, so the first 0.2
  // seconds run regardless. After that the loop ends on landing, or after 4 seconds if the hero
  // never lands, which the IsGround check then reports.
  for (float t = 0; t < 4 && (t < 0.2f || !character.IsGround()); t += kFrame) {
    world.Frame(kFrame);
    const float y = root.GetTransform().Position().y;
    highest = std::max(highest, y);
    mostDots = std::max(mostDots, fx.line()->PointCount());
    // The guide looks past the hero's own body and sword down to the ground.
    EXPECT_NEAR(fx._previewMove->GetTransform().Position().y, 0, 0.01f) << "at height " << y;
  }
  EXPECT_TRUE(character.IsGround());
  EXPECT_GT(highest, 1.0f);
  // Dots are `distanceDot` apart, so their number follows from the height, less one for the ends.
  // With a peak of 2.1 and a spacing of 0.5, 4.2 is cut to 4 and at least 3 dots must have been
  // seen.
  EXPECT_GE(mostDots, static_cast<int>(highest / hero.settings->distanceDot) - 1);
  world.RunFor(0.5f);
  EXPECT_EQ(anim.CurrentState(), "Idle");
}

TEST_F(ShippedHero, ADashPlaysItsClipAndEffectsAndReturnsToIdle) {
  host::SceneObject& root = Make();
  Character& character = Grounded(root);
  auto& anim = *root.Get<host::Animator>();
  CharacterFx& fx = *root.Get<CharacterFx>();
  character.DashCharacter();
  // No frame has run yet, so DashCharacter itself has to start the effect.
  EXPECT_TRUE(fx._dashFxStart->IsPlaying());
  world.Frame(kFrame);
  EXPECT_EQ(anim.CurrentState(), "Dash");
  world.RunFor(character._dashTime + 0.1f);
  // The count is checked because it still holds when a short effect has already finished; it also
  // shows that the effect played just once.
  EXPECT_EQ(fx._dashFxEnd->PlayCount(), 1);
  world.RunFor(0.5f);
  EXPECT_EQ(anim.CurrentState(), "Idle");
}

// ---- broken files ----

class BrokenHero : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test works on a folder
    // that could not be made.
    ASSERT_TRUE(folder_.Ok());
    const fs::path shipped = host::Assets::DefaultRoot();
    fs::create_directories(root_ / "hero");
    folder_.CopyShipped({"animators"});
    host::Assets assets(shipped);
    // Copied into members, because `assets` ends with this function while the tests go on to spoil
    // these documents.
    hero_ = *assets.LoadJson("hero/hero.json");
    controller_ = *assets.LoadJson("animators/hero.json");
  }
  void Write(const fs::path& path, const host::Json& json) { folder_.Write(path, json.Dump(2)); }
  // The field the load blames, or "loaded".
  std::string Blamed() {
    // A new Assets for each call, so the files just rewritten are read and nothing is kept from an
    // earlier case.
    host::Assets assets(root_);
    return testing_support::BlamedField(assets, [&] { LoadHero(assets); }, "hero/hero.json");
  }

  testing_support::AssetFolder folder_{"shardkeep_hero"};
  const fs::path root_ = folder_.Root();
  host::Json hero_;
  host::Json controller_;
};

TEST_F(BrokenHero, ErrorsNameTheFileAndTheField) {
  // The first row changes nothing and must load. It shows that the copied folder is complete, so
  // the refusals in the other rows come from their changes. The jump that never comes down has
  // keys ending at 0.5, still above zero, whereas landing needs the curve to go negative.
  testing_support::ExpectEachBlamed(hero_, {
      {"as shipped", [](host::Json&) {}, "loaded"},
      {"a standing hero", [](host::Json& j) { j["moveSpeed"] = 0; }, "moveSpeed"},
      {"no jump curve", [](host::Json& j) { j.Erase("jumpCurve"); }, "jumpCurve"},
      {"a jump that never comes down",
       [](host::Json& j) { j["jumpCurve"] = {{"keys", {{0, 1}, {1, 0.5}}}}; }, "jumpCurve"},
      {"a bad wrap", [](host::Json& j) { j["dashCurve"]["postWrap"] = "bounce"; },
       "dashCurve.postWrap"},
      {"a capsule shorter than its caps",
       [](host::Json& j) { j["body"]["capsule"]["height"] = 0.5; }, "body.capsule.height"},
      {"no health", [](host::Json& j) { j["maxHealth"] = 0; }, "maxHealth"},
      {"a guide without spacing", [](host::Json& j) { j["guide"]["distanceDot"] = 0; },
       "guide.distanceDot"},
      {"no ground for towers", [](host::Json& j) { j["placer"]["ground"] = host::Json::Array{}; },
       "placer.ground"},
      {"no death effect", [](host::Json& j) { j["fx"].Erase("death"); }, "fx.death"},
      {"a missing animator", [](host::Json& j) { j["animator"] = "animators/none.json"; },
       "animator"},
  }, [&](const host::Json& spoilt) {
    Write("hero/hero.json", spoilt);
    return Blamed();
  });
}

TEST_F(BrokenHero, AnAnimatorWithoutTheHerosParametersOrSwordEventsIsRefused) {
  // The hero's file is written unchanged, so the animator is the only thing wrong in the cases
  // below.
  Write("hero/hero.json", hero_);
  const std::pair<const char*, std::function<void(host::Json&)>> cases[] = {
      {"the speed under another name", [](host::Json& j) {
         // The parameter is renamed where it is declared and in the conditions that use it, which
         // keeps the controller consistent: the only thing missing is the name the hero's code
         // sets. Transitions without conditions have no "when" and are passed over.
         for (auto& p : j["parameters"].AsArray())
           if (p["name"] == "Run") p["name"] = "Speed";
         for (auto& t : j["transitions"].AsArray())
           if (t.Contains("when"))
             for (auto& w : t["when"].AsArray())
               if (w["param"] == "Run") w["param"] = "Speed";
       }},
      {"no ultimate end", [](host::Json& j) {
         auto& params = j["parameters"].AsArray();
         // Erasing invalidates the iterator, so the loop stops right after it.
         for (auto it = params.begin(); it != params.end(); ++it)
           if ((*it)["name"] == "UltiEnd") {
             params.erase(it);
             break;
           }
         // Transitions that mention the removed parameter go too, so nothing refers to an
         // undeclared name. erase returns the following element, so the iterator advances on both
         // branches.
         auto& transitions = j["transitions"].AsArray();
         for (auto it = transitions.begin(); it != transitions.end();)
           it = it->Dump().find("UltiEnd") != std::string::npos ? transitions.erase(it) : it + 1;
       }},
      {"no sword events", [](host::Json& j) {
         for (auto& s : j["states"].AsArray())
           if (s.Contains("events")) s.Erase("events");
       }},
  };
  for (const auto& [what, spoil] : cases) {
    SCOPED_TRACE(what);
    host::Json spoilt = controller_;
    spoil(spoilt);
    // Replaces the copied controller under its own name, so the unchanged hero file picks it up.
    Write("animators/hero.json", spoilt);
    EXPECT_EQ(Blamed(), "animator");
  }
}

}  // namespace
}  // namespace shardkeep::content
