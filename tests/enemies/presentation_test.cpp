/*
 * Checks what an enemy shows when its events fire: the health bar, the spawn, hit and death
 * effects, the damage numbers and the attack moments relayed from its animation. A fixture wires
 * an enemy to its effects by hand; its tests call Spawned, then TakeDamages, and read the outcome
 * from the bar, the play counts and the scene's root objects. The later tests build their own
 * world to drive the relay from a real clip and to follow a floating number through its fade, its
 * turning and its removal. Time moves by explicit world steps, so lifetimes can be checked to the
 * frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enemies/enemy.h"
#include "enemies/enemy_animation.h"
#include "enemies/enemy_fx.h"
#include "enemies/floating_text.h"
#include "host/animation.h"
#include "host/json.h"
#include "host/log.h"
#include "host/render.h"
#include "host/template.h"
#include "host/ui.h"
#include "host/world.h"
#include "support/host/burst_template.h"

namespace shardkeep {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Captures by value, because the builder runs when a number is spawned, long after this call has
// returned and its parameters are gone.
host::TemplateRef NumberTemplate(float lifeTime, bool fadeEnd) {
  return std::make_shared<host::Template>(
      "number", [=](host::World& world, host::Transform* parent) -> host::SceneObject& {
        host::SceneObject& root = world.CreateObject("number", parent);
        root.Add<host::Text3D>();
        auto& text = root.Add<FloatingText>();
        text.LifeTime = lifeTime;
        text.FadeEnd = fadeEnd;
        return root;
      });
}

using testing_support::BurstTemplate;

// An enemy with only its presentation: no brain, agent or level, so nothing but the effects
// answers its events.
struct PresentedEnemy : ::testing::Test {
  // Declared first because root's initialiser uses it; members are destroyed in reverse order, so
  // the world also goes last.
  host::World world;
  host::SceneObject& root = world.CreateObject("enemy");
  Enemy* enemy = nullptr;
  EnemyFx* fx = nullptr;
  host::ParticleEffect* hitFx = nullptr;
  host::ParticleEffect* spawnFx = nullptr;
  host::Slider* bar = nullptr;
  EnemyAnimation* relay = nullptr;

  PresentedEnemy() {
    // Stays open until the constructor ends, so the settings and the effect references below are
    // in place before the batch closes.
    host::World::Batch batch(world);
    // Away from the origin, so a copy left at the default position fails the position checks. With
    // the hit effect 1.5 above, numbers are expected at (4, 1.5, -2) and the burst at (4, 0, -2).
    root.GetTransform().SetPosition({4, 0, -2});
    enemy = &root.Add<Enemy>();
    auto data = std::make_shared<EnemyData>();
    data->name = "Test";
    data->health = 110;
    enemy->settings = data;
    fx = &root.Add<EnemyFx>();

    host::SceneObject& hit = root.CreateChild("hit");
    hit.GetTransform().SetLocalPosition({0, 1.5f, 0});
    hitFx = &hit.Add<host::ParticleEffect>();
    // Keeps activation from counting as a play, so PlayCount reflects the hits alone.
    hitFx->playOnEnable = false;
    spawnFx = &root.CreateChild("spawn").Add<host::ParticleEffect>();
    spawnFx->playOnEnable = false;
    bar = &root.CreateChild("bar").Add<host::Slider>();
    relay = &root.CreateChild("model").Add<EnemyAnimation>();

    fx->_hitFx = host::Ref<host::ParticleEffect>(hitFx);
    fx->_spawnFx = host::Ref<host::ParticleEffect>(spawnFx);
    fx->_slider = host::Ref<host::Slider>(bar);
    fx->_floatingText = NumberTemplate(1, true);
    fx->_deathFx = BurstTemplate();
  }

  // Searches the active scene's roots, not their children, and returns the first match, or null
  // when there is none. With several numbers alive that is the earliest in root order, which is
  // why the kill test collects them itself.
  host::SceneObject* RootNamed(const std::string& name) const {
    for (host::SceneObject* object : world.ActiveScene().Roots())
      if (object->Name() == name) return object;
    return nullptr;
  }
};

TEST_F(PresentedEnemy, BarFollowsHealthFromTheKindsMaximum) {
  // Checked before Spawned: the maximum comes from the settings' health, not from the first health
  // change.
  EXPECT_EQ(bar->Max(), 110);
  enemy->Spawned();
  EXPECT_EQ(bar->Value(), 110);
  EXPECT_TRUE(spawnFx->IsPlaying());
  enemy->TakeDamages(35);
  EXPECT_EQ(bar->Value(), 75);
  EXPECT_EQ(bar->Max(), 110);
}

TEST_F(PresentedEnemy, KillShotLeavesTheBurstBeforeTheHitAndShowsTheWholeDamage) {
  enemy->Spawned();
  enemy->TakeDamages(80);
  ASSERT_EQ(enemy->currentHealth(), 30);
  world.Frame(kFrame);
  // Taken after the first hit, whose own play must not be mistaken for the kill shot's.
  const int hitsBefore = hitFx->PlayCount();

  // Heard after the effects' own listener, so it sees what they have done by then.
  bool burstSeenAtDeath = false;
  // No play count is negative, so the comparison below also fails if the listener never ran.
  int hitsAtDeath = -1;
  enemy->isDead.Add([&] {
    burstSeenAtDeath = RootNamed("burst") != nullptr;
    hitsAtDeath = hitFx->PlayCount();
  });
  std::vector<float> barValues;
  bar->onChanged.Add([&](float value) { barValues.push_back(value); });

  enemy->TakeDamages(80);
  // Health itself is not clamped: 30 - 80 = -50. The bar does the clamping, and reports a single
  // change, to 0.
  EXPECT_EQ(enemy->currentHealth(), -50);
  // -50 is below the bar's range: it shows empty.
  EXPECT_EQ(barValues, std::vector<float>{0});
  EXPECT_EQ(bar->Normalized(), 0);
  EXPECT_TRUE(burstSeenAtDeath);
  // Together with the next check this fixes the order inside TakeDamages: death is announced while
  // the hit effect's count is unchanged, and the hit still plays once before the call returns.
  EXPECT_EQ(hitsAtDeath, hitsBefore);
  EXPECT_EQ(hitFx->PlayCount(), hitsBefore + 1);

  host::SceneObject* burst = RootNamed("burst");
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->GetTransform().Position(), root.GetTransform().Position());
  EXPECT_EQ(burst->GetTransform().Rotation(), host::QuatIdentity());

  // The newest number is the kill shot's; the first hit's is older.
  std::vector<host::SceneObject*> numbers;
  for (host::SceneObject* object : world.ActiveScene().Roots())
    if (object->Name() == "number") numbers.push_back(object);
  // The first number lives 1 s and one frame has passed, so it is still there beside the new one.
  ASSERT_EQ(numbers.size(), 2u);
  host::SceneObject& number = *numbers.back();
  // The full 80 is shown, although 30 health was left to take.
  EXPECT_EQ(number.Get<host::Text3D>()->text, "80");
  EXPECT_EQ(number.GetTransform().Position(), hitFx->GetTransform().Position());
  EXPECT_EQ(number.GetTransform().Rotation(), host::QuatIdentity());

  // A Ref turns false once its target is destroyed, so it can be tested after the effect has gone,
  // where a raw pointer would dangle.
  host::Ref<host::ParticleEffect> burstEffect(burst->Get<host::ParticleEffect>());
  host::Ref<host::SceneObject> burstObject(*burst);
  // The two runs end at 0.95 s and 1.05 s, on either side of the effect's 1 s.
  world.RunFor(0.95f);
  EXPECT_TRUE(burstEffect);
  world.RunFor(0.1f);
  EXPECT_FALSE(burstEffect);  // the effect goes after 1 s; the copy itself is left as it is
  EXPECT_TRUE(burstObject);
}

TEST_F(PresentedEnemy, ADeactivatedHitEffectIsActivatedBeforeItPlays) {
  enemy->Spawned();
  hitFx->Owner().SetActive(false);
  enemy->TakeDamages(10);
  EXPECT_TRUE(hitFx->Owner().ActiveInHierarchy());
  EXPECT_TRUE(hitFx->IsPlaying());
  EXPECT_EQ(hitFx->PlayCount(), 1);
}

TEST_F(PresentedEnemy, ADamageNumberLosesItsTextBehaviourAfterItsLifeTime) {
  // Replaced before the first hit, so the number spawned below lives 0.5 s and does not fade.
  fx->_floatingText = NumberTemplate(0.5f, false);
  enemy->Spawned();
  enemy->TakeDamages(7);
  host::SceneObject* number = RootNamed("number");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->Get<host::Text3D>()->text, "7");
  host::Ref<FloatingText> text(number->Get<FloatingText>());
  host::Ref<host::SceneObject> object(*number);
  world.RunFor(0.45f);
  EXPECT_TRUE(text);
  world.RunFor(0.1f);
  EXPECT_FALSE(text);
  world.RunFor(0.05f);
  EXPECT_FALSE(object);  // and the text removes its own object once its life is over
}

TEST_F(PresentedEnemy, DamageToTheDeadShowsNothing) {
  enemy->Spawned();
  enemy->TakeDamages(200);
  // Both counts are taken after the kill, so its own burst, number and hit play are part of the
  // baseline. No frame runs before they are compared, so nothing can expire in between and hide a
  // new object.
  const int hits = hitFx->PlayCount();
  const auto roots = world.ActiveScene().RootCount();
  enemy->TakeDamages(5);
  EXPECT_EQ(hitFx->PlayCount(), hits);
  EXPECT_EQ(world.ActiveScene().RootCount(), roots);
}

TEST_F(PresentedEnemy, RelayRaisesTheEnemysAttackMoments) {
  ASSERT_EQ(relay->enemy(), enemy);
  std::vector<AttackState> heard;
  enemy->onAttack.Add([&](AttackState state) { heard.push_back(state); });
  relay->OnStartAttack();
  relay->OnHitAttack();
  relay->OnEndAttack();
  EXPECT_EQ(heard, (std::vector<AttackState>{AttackState::Begin, AttackState::Hit,
                                             AttackState::End}));
}

// Follows the whole path: the trigger starts Swing, the clip calls the relay's methods by name on
// the model, and the relay raises onAttack on the enemy above it.
TEST(EnemyAnimationTest, ClipEventsReachTheEnemyThroughTheRelay) {
  const host::Json json = host::ParseJson(R"({
    "parameters": [{"name": "Attack", "type": "trigger"}],
    "states": [
      {"name": "Idle", "length": 1, "loop": true},
      {"name": "Swing", "length": 0.5, "events": [
        {"time": 0.0, "call": "OnStartAttack"}, {"time": 0.2, "call": "OnHitAttack"},
        {"time": 0.4, "call": "OnEndAttack"}]}
    ],
    "transitions": [
      {"from": "Idle", "to": "Swing", "when": [{"param": "Attack"}]},
      {"from": "Swing", "to": "Idle", "exitTime": 1.0}
    ]})", "swing.json");
  auto controller = std::make_shared<const host::AnimatorController>(
      host::ReadRecord<host::AnimatorController>(json, "swing.json"));

  host::World world;
  host::SceneObject& root = world.CreateObject("enemy");
  host::Animator* animator = nullptr;
  {
    host::World::Batch batch(world);
    root.Add<Enemy>();
    host::SceneObject& model = root.CreateChild("model");
    animator = &model.Add<host::Animator>(controller);
    model.Add<EnemyAnimation>();
  }
  Enemy& enemy = *root.Get<Enemy>();
  std::vector<std::pair<AttackState, double>> heard;
  enemy.onAttack.Add([&](AttackState state) {
    heard.emplace_back(state, world.GetTime().Now());
  });

  // Opened before the first frame, so an error logged while a clip event is delivered fails the
  // last check.
  host::LogCapture log;
  world.Frame(kFrame);
  animator->SetTrigger("Attack");
  const double start = world.GetTime().Now();
  world.RunFor(0.6f, kFrame);
  // The run of 0.6 s outlasts the 0.5 s clip, so a count of three also shows that no event fired
  // twice.
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].first, AttackState::Begin);
  EXPECT_EQ(heard[1].first, AttackState::Hit);
  EXPECT_EQ(heard[2].first, AttackState::End);
  // Events are heard on frame boundaries and the transition may take a frame, hence two frames of
  // slack, about 0.033 s.
  EXPECT_NEAR(heard[1].second - start, 0.2, 2 * kFrame);
  EXPECT_NEAR(heard[2].second - start, 0.4, 2 * kFrame);
  EXPECT_TRUE(log.Errors().empty());
}

TEST(EnemyAnimationTest, WithoutAnEnemyAboveItSaysSoAndRelaysNothing) {
  host::World world;
  host::LogCapture log;
  // The log is read with no frame in between, so the complaint must come as soon as the component
  // is added.
  EnemyAnimation& relay = world.CreateObject("stray").Add<EnemyAnimation>();
  EXPECT_TRUE(log.ContainsError("stray"));
  relay.OnHitAttack();  // no enemy: nothing to raise, nothing breaks
  EXPECT_EQ(relay.enemy(), nullptr);
}

// ---- floating text ----

// Reads the text's opacity after every frame's updates, before the frame's destructions, so
// the last reading is the one the text had when it went.
class OpacityProbe : public host::Behaviour {
 public:
  // The vector belongs to the test, so the readings outlast the probe, which is destroyed with the
  // number.
  explicit OpacityProbe(std::vector<float>& readings) : readings_(readings) {}

 protected:
  void OnAfterFrame() override { readings_.push_back(Get<host::Text3D>()->color.a); }

 private:
  std::vector<float>& readings_;
};

struct FadeCase {
  float lifeTime;
  bool fadeEnd;
  float opaqueUntil;  // seconds after the first frame
};

TEST(FloatingTextTest, FadesOverTheLastSecondOnlyWhenAsked) {
  const FadeCase cases[] = {
      {1, true, 0},   // its whole life is the last second: it fades from the start
      {1, false, 1},  // stays opaque to the end
      {3, true, 2},
  };
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "LifeTime " << c.lifeTime << " FadeEnd " << c.fadeEnd);
    host::World world;
    std::vector<float> readings;
    host::SceneObject& object = world.CreateObject("number");
    FloatingText* text = nullptr;
    {
      host::World::Batch batch(world);
      object.Add<host::Text3D>();
      text = &object.Add<FloatingText>();
      text->LifeTime = c.lifeTime;
      text->FadeEnd = c.fadeEnd;
      text->TextColor = {0.2f, 0.4f, 0.6f, 0.1f};  // its own alpha plays no part
      object.Add<OpacityProbe>(readings);
    }
    host::Ref<host::SceneObject> alive(object);
    const host::Color& shown = object.Get<host::Text3D>()->color;
    world.Frame(kFrame);
    // The clock already stands at one frame, yet the first reading is expected to be fully opaque:
    // opacity follows the age before the step. Reading i therefore belongs to age i * kFrame.
    EXPECT_FLOAT_EQ(text->timeTemp, kFrame);
    EXPECT_EQ(shown.r, 0.2f);
    EXPECT_EQ(shown.b, 0.6f);

    int frames = 1;
    // The cap ends the loop if the number never goes; the longest case needs about 181 frames.
    while (alive && frames < 1000) {
      world.Frame(kFrame);
      ++frames;
    }
    ASSERT_FALSE(alive);
    // The number goes on the frame after its life is reached: a 1 s life takes 61 frames, and the
    // last reading is at age 1 s.
    EXPECT_NEAR(frames * kFrame, c.lifeTime + kFrame, 1e-3);
    // Adding 0.5 rounds to the nearest frame, since the float division can land just under a whole
    // number. For 2 s this gives 120.
    const int opaqueFrames = static_cast<int>(c.opaqueUntil / kFrame + 0.5f);
    for (int i = 0; i < static_cast<int>(readings.size()); ++i) {
      const float age = i * kFrame;
      if (i <= opaqueFrames) {
        EXPECT_NEAR(readings[i], 1, 1e-4) << "at " << age << " s";
      } else if (c.fadeEnd) {
        // In the last second opacity equals the seconds left: with a 3 s life, reading 150 is at
        // age 2.5 s and expects 0.5.
        EXPECT_NEAR(readings[i], c.lifeTime - age, 1e-3) << "at " << age << " s";
      }
    }
    EXPECT_NEAR(readings.back(), c.fadeEnd ? 0 : 1, 1e-4);
  }
}

TEST(FloatingTextTest, FacesTheCameraThatDrawsIt) {
  host::World world;
  host::SceneObject& object = world.CreateObject("number");
  object.Add<host::Text3D>();
  object.Add<FloatingText>().LifeTime = 5;
  object.GetTransform().SetPosition({0, 2, 0});
  object.GetTransform().SetLocalScale({3, 3, 3});
  host::SceneObject& eye = world.CreateObject("eye");
  eye.GetTransform().SetPosition({0, 2, -10});
  host::Camera& camera = eye.Add<host::Camera>();

  world.Frame(kFrame);  // nobody drawing: nothing turns
  // Turning also resets the scale to one, as checked below, so an untouched 3 shows that the turn
  // was skipped.
  EXPECT_EQ(object.GetTransform().LocalScale(), host::Vec3(3, 3, 3));

  struct DrawingGuard {
    DrawingGuard(host::World& world, host::Camera* camera) : world(world) {
      host::Camera::SetDrawing(world, camera);
    }
    // Clears the drawing camera when the block ends, while the world and the camera still exist.
    ~DrawingGuard() { host::Camera::SetDrawing(world, nullptr); }
    host::World& world;
  };
  {
    DrawingGuard drawing(world, &camera);
    eye.GetTransform().SetPosition({10, 2, 0});
    world.Frame(kFrame);
    const host::Vec3 forward = object.GetTransform().Forward();
    // Forward points from the camera to the text, not towards the camera: from x = 10 to x = 0 is
    // -1 along x.
    EXPECT_NEAR(forward.x, -1, 1e-5);
    EXPECT_NEAR(forward.y, 0, 1e-5);
    EXPECT_NEAR(forward.z, 0, 1e-5);
    EXPECT_EQ(object.GetTransform().LocalScale(), host::kVecOne);

    eye.GetTransform().SetPosition(object.GetTransform().Position());
    world.Frame(kFrame);  // on top of each other: no direction, so no turn at all
    // One frame earlier the text faced along -x, so identity shows that the old rotation is
    // replaced rather than kept.
    EXPECT_EQ(object.GetTransform().Rotation(), host::QuatIdentity());
  }
}

TEST(FloatingTextTest, SetTextWithoutATextMeshDoesNothing) {
  host::World world;
  FloatingText& text = world.CreateObject("bare").Add<FloatingText>();
  text.SetText("12");
  // With no Text3D on the object the reference stays empty, and SetText must cope with that.
  EXPECT_FALSE(text.textMesh);
  world.Frame(kFrame);  // and it still lives out its life
}

}  // namespace
}  // namespace shardkeep
