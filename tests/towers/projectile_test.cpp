/*
 * Flies straight shots and mortar shells at targets in a small level and checks when they land,
 * where, and whom they hurt. Settings add the right projectile to an object, Init hands it the
 * shooter, the target and the damage, and from then on world frames move it until it hits, runs
 * out of time or loses its target. The fixture makes the targets, shooters and shots and collects
 * the impact effects that hits leave behind. Further tests cover a tower firing from its muzzle
 * and settings read from JSON, including the messages for refused values.
 */
#include "towers/projectile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/data_manager.h"
#include "core/game.h"
#include "core/map.h"
#include "enemies/enemy.h"
#include "host/json.h"
#include "host/log.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/template.h"
#include "host/world.h"
#include "towers/fire_projectile.h"
#include "towers/mortar_projectile.h"
#include "towers/projectile_settings.h"
#include "support/host/refusal.h"
#include "towers/tower.h"

namespace shardkeep {
namespace {

using host::Vec3;

// Exact in binary, so flight times land on frame boundaries.
constexpr float kFrame = 0.125f;

// The curve shapes a shell's height over its flight and is scaled by the multiplier, so the 0 at
// the end is what brings the shell down onto its landing point.
host::Curve Arc() {
  // 0 at both ends, a flat top of 1 at mid-flight.
  return host::Curve({{0, 0, 0, 4}, {0.5f, 1, 0, 0}, {1, 0, -4, 0}});
}

// A level with its map, the shots' parent, and things to shoot at.
struct Range : ::testing::Test {
  // One frame runs before the test body, so the game, the data and the map have been through their
  // first frame when shots appear.
  Range() { world.Frame(kFrame); }

  // Unlike Foe, this target is not put on the map's enemy list; it serves shots that are given
  // their target directly. The running number keeps object names distinct.
  Damagable& Dummy(Vec3 at, int health = 100) {
    host::SceneObject& object = world.CreateObject("dummy " + std::to_string(++made));
    object.GetTransform().SetPosition(at);
    Damagable& dummy = object.Add<Damagable>();
    dummy.SetCurrentHealth(health);
    return dummy;
  }

  // On the map's list, as a spawned enemy is; not walking.
  Enemy& Foe(Vec3 at, int health = 100) {
    host::SceneObject& object = world.CreateObject("enemy " + std::to_string(++made),
                                                   &map.GetTransform());
    object.GetTransform().SetPosition(at);
    Enemy& enemy = object.Add<Enemy>();
    enemy.SetCurrentHealth(health);
    map.AddEnemy(enemy);
    return enemy;
  }

  // The range is a squared distance: 100 means a reach of 10 units. The batch keeps adding the
  // tower and giving it its settings together.
  Tower& Shooter(Vec3 at, float range) {
    auto data = std::make_shared<TowerData>();
    data->name = "mortar";
    data->range = range;
    settings.push_back(data);
    host::SceneObject& object = world.CreateObject("tower " + std::to_string(++made));
    object.GetTransform().SetPosition(at);
    host::World::Batch batch(world);
    Tower& tower = object.Add<Tower>();
    tower.settings = data;
    return tower;
  }

  // A template whose copies leave their position in `impacts`.
  host::TemplateRef ImpactTemplate() {
    return std::make_shared<host::Template>(
        "impact", [this](host::World& w, host::Transform* parent) -> host::SceneObject& {
          host::SceneObject& fx = w.CreateObject("impact", parent);
          // What is kept is a reference to the effect object itself, so a test can count the hits
          // and still ask each effect for its position and parent.
          impactObjects.emplace_back(fx);
          return fx;
        });
  }

  Projectile& Shot(const ProjectileSettings& tuning, Vec3 at) {
    host::SceneObject& object = world.CreateObject("shot", &map.GetTransform());
    object.GetTransform().SetPosition(at);
    host::World::Batch batch(world);
    // AddTo picks the projectile type from the settings' kind, so one helper builds straight shots
    // and shells alike. The impact effect is attached inside the same batch.
    Projectile& shot = tuning.AddTo(object);
    shot.fxHit = ImpactTemplate();
    return shot;
  }

  // The destruction distance is compared with the squared distance to the aim point, so 4 means a
  // hit within 2 units. The default lifetime of 10 seconds is far longer than the flights that are
  // meant to arrive.
  static ProjectileSettings Straight(float speed, float destructionDistance,
                                     float destructionTime = 10) {
    ProjectileSettings tuning;
    tuning.speed = speed;
    tuning.destructionDistance = destructionDistance;
    tuning.destructionTime = destructionTime;
    return tuning;
  }

  static ProjectileSettings Mortar(float speed, float explosionRadius, float multiplier = 3) {
    ProjectileSettings tuning;
    tuning.kind = ProjectileSettings::Kind::Mortar;
    tuning.speed = speed;
    tuning.destructionDistance = 0;  // lands exactly on its end point
    tuning.explosionRadius = explosionRadius;
    tuning.multiplier = multiplier;
    tuning.curve = Arc();
    tuning.destructionTime = 0.5f;  // what a straight shot would live; a shell ignores it
    return tuning;
  }

  // The world is declared first because the objects after it are created in it, and it is
  // destroyed last for the same reason.
  host::World world;
  Game& game = world.CreateObject("game").Add<Game>();
  DataManager& data = world.CreateObject("data").Add<DataManager>();
  Map& map = world.CreateObject("map").Add<Map>();
  std::vector<std::shared_ptr<TowerData>> settings;
  std::vector<host::Ref<host::SceneObject>> impactObjects;
  int made = 0;
};

TEST_F(Range, StraightShotsAimAboveTheTargetAndHitOnTheDistanceBeforeTheirStep) {
  struct Case {
    const char* name;
    Vec3 start;       // relative to the target's origin
    int framesToHit;  // speed 8, 1 unit a frame
    Vec3 afterFirst;  // relative to the target's origin
  };
  // Straight shots steer for a point 1 above the target's origin.
  const Vec3 aim{0, 1, 0};
  // The distance is tested before the step: at 2 units the square is 4, the threshold, so the hit
  // falls in the first frame, yet the shot still moves 1 unit. At 2.01 the square is 4.0401, so it
  // flies on to 1.01 and hits a frame later. From level with the origin the square is 4 + 1 = 5,
  // again one step too far.
  const Case cases[] = {
      {"exactly at the threshold: hits, after one last step", aim + Vec3(2, 0, 0), 1,
       aim + Vec3(1, 0, 0)},
      {"just beyond it: one more frame", aim + Vec3(2.01f, 0, 0), 2, aim + Vec3(1.01f, 0, 0)},
      {"level with the origin: steers up to the aim point", Vec3(2, 0, 0), 2,
       Vec3(2, 0, 0) + glm::normalize(Vec3(-2, 1, 0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    impactObjects.clear();
    // Each case makes a dummy and a tower, so the counter grows by 2 and the targets stand at x =
    // 0, 20 and 40, well clear of earlier ones.
    const Vec3 origin{10.0f * made, 0, 0};
    Damagable& target = Dummy(origin);
    Projectile& shot = Shot(Straight(8, 4), origin + c.start);
    Tower& tower = Shooter({0, 0, -5}, 36);
    shot.Init(tower, nullptr, &target, 15);
    // The shot is destroyed when it hits, so later checks go through this reference and not
    // through the plain one.
    const host::Ref<Projectile> alive(shot);
    const host::Quat rotation = shot.GetTransform().Rotation();

    world.Frame(kFrame);
    if (c.framesToHit > 1) {
      ASSERT_TRUE(alive);
      EXPECT_EQ(target.currentHealth(), 100);
      const Vec3 moved = shot.GetTransform().Position() - origin;
      EXPECT_NEAR(glm::length(moved - c.afterFirst), 0, 1e-5f);
      EXPECT_EQ(shot.GetTransform().Rotation(), rotation) << "only the position changes";
      world.Frames(c.framesToHit - 1, kFrame);
    }
    EXPECT_EQ(target.currentHealth(), 85);
    EXPECT_FALSE(alive);
    ASSERT_EQ(impactObjects.size(), 1u);
    ASSERT_TRUE(impactObjects[0]);
    if (c.framesToHit == 1) {
      EXPECT_NEAR(glm::length(impactObjects[0]->GetTransform().Position() - origin -
                              c.afterFirst), 0, 1e-5f);
    }
    // The effect hangs under the map and not under the shot, which is gone by now.
    EXPECT_EQ(impactObjects[0]->GetTransform().Parent(), &map.GetTransform());
  }
}

TEST_F(Range, AShotWhoseTargetIsDestroyedInFlightGoesNextFrameWithoutHitting) {
  for (const bool mortar : {false, true}) {
    SCOPED_TRACE(mortar ? "mortar" : "straight");
    impactObjects.clear();
    Enemy& target = Foe({4, 0, 0});
    // Half a unit from the target and inside the shell's blast radius of 2, so a shell that
    // exploded anyway would hurt it.
    Enemy& bystander = Foe({4, 0, 0.5f});
    // Both still a frame or more from arriving when their target goes.
    const Vec3 start = mortar ? Vec3(0, 0, 0) : Vec3(4, 2, 0);
    Tower& tower = Shooter({0, 0, 0}, 16);
    // The shell covers a squared distance of 16 at speed 16, which takes 1 second or 8 frames. The
    // straight shot starts 1 unit above its aim point and moves 0.125 a frame, so neither can
    // arrive in the single frame before the target goes.
    Projectile& shot = Shot(mortar ? Mortar(16, 2) : Straight(1, 0.01f), start);
    shot.Init(tower, nullptr, &target, 15);
    const host::Ref<Projectile> alive(shot);
    world.Frame(kFrame);
    ASSERT_TRUE(alive);

    world.DestroyNow(target.Owner());
    world.Frame(kFrame);
    EXPECT_FALSE(alive);
    EXPECT_EQ(bystander.currentHealth(), 100);
    EXPECT_TRUE(impactObjects.empty());
  }
}

TEST_F(Range, AStraightShotThatNeverArrivesIsGoneAfterItsLifetime) {
  Damagable& target = Dummy({100, 0, 0});
  // A lifetime of 0.5 seconds is 4 frames of 0.125, so the shot lives through the third and is
  // gone after the fourth, having covered half a unit of about 100. Running out of time deals no
  // damage and leaves no effect.
  Projectile& shot = Shot(Straight(1, 0.25f, 0.5f), {0, 0, 0});
  // The target doubles as the shooter, since Init needs some Damagable there and this test has no
  // tower.
  shot.Init(target, nullptr, &target, 15);
  const host::Ref<Projectile> alive(shot);
  world.Frames(3, kFrame);
  EXPECT_TRUE(alive);
  world.Frame(kFrame);
  EXPECT_FALSE(alive);
  EXPECT_EQ(target.currentHealth(), 100);
  EXPECT_TRUE(impactObjects.empty());
}

TEST_F(Range, MortarFlightTimeGrowsWithTheSquareOfTheDistance) {
  struct Case {
    float distance;
    int frames;  // of 0.125 s: d² / 4 seconds
  };
  // The time is the squared distance divided by the speed: 4 / 4 = 1 second or 8 frames, and 16 /
  // 4 = 4 seconds or 32 frames. Twice the distance takes four times as long.
  for (const Case& c : {Case{2, 8}, Case{4, 32}}) {
    SCOPED_TRACE(c.distance);
    Tower& tower = Shooter({0, 0, 0}, 100);
    Enemy& target = Foe({c.distance, 0, 0});
    Projectile& shot = Shot(Mortar(4, 0.5f), {0, 3, 0});
    shot.Init(tower, nullptr, &target, 15);
    // This cast holds because the Mortar settings make AddTo add a MortarProjectile.
    auto& shell = static_cast<MortarProjectile&>(shot);
    EXPECT_FLOAT_EQ(shell.totalTime, c.distance * c.distance / 4);
    const host::Ref<Projectile> alive(shot);

    // Stopping one frame short shows that the damage falls exactly on the last frame, not merely
    // by then.
    world.Frames(c.frames - 1, kFrame);
    ASSERT_TRUE(alive);
    EXPECT_EQ(target.currentHealth(), 100);
    world.Frame(kFrame);
    EXPECT_EQ(target.currentHealth(), 85);
    EXPECT_FALSE(alive);
    map.RemoveEnemy(target);
  }
}

TEST_F(Range, ShortMortarShotsFlyFlatterArcsFromTheTowerItself) {
  struct Case {
    const char* name;
    float range;         // the tower's squared range; the shot covers d² = 4
    float heightFactor;  // of the template's multiplier, 3
  };
  // The factor is the squared distance over the squared range, capped at 1: 4 / 16 = 0.25 gives a
  // peak of 0.75, 4 / 4 gives the full 3, and 4 / 1 is cut back to 1, so again 3.
  const Case cases[] = {
      {"a quarter of the range", 16, 0.25f},
      {"at full range", 4, 1},
      {"beyond the range", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tower& tower = Shooter({0, 0, 0}, c.range);
    Enemy& target = Foe({2, 0, 0});
    // Spawned at a muzzle well off the path: the flight starts at the tower regardless.
    Projectile& shot = Shot(Mortar(4, 0.5f), {0, 5, 5});
    shot.Init(tower, nullptr, &target, 15);
    world.Frames(4, kFrame);  // half of the 1 s flight: the top of the arc
    const Vec3 at = shot.GetTransform().Position();
    EXPECT_NEAR(at.x, 1, 1e-5f);
    EXPECT_NEAR(at.y, 3 * c.heightFactor, 1e-4f);
    EXPECT_NEAR(at.z, 0, 1e-5f);
    world.Frames(4, kFrame);
    EXPECT_EQ(target.currentHealth(), 85);
    map.RemoveEnemy(target);
  }
}

TEST_F(Range, TheMortarBlastIsStrictAndLandsWhereTheTargetStoodAtLaunch) {
  struct Case {
    const char* name;
    Vec3 targetWalksTo;  // after launch
    Vec3 bystander;
    bool targetHit;
    bool bystanderHit;
  };
  const Vec3 landing{4, 0, 0};
  // The blast radius is a plain distance, unlike a straight shot's threshold: a bystander at 1.99
  // is hurt and one at exactly 2 is not. The target has no special standing; having walked 3 units
  // away it is spared, while at 1.5 it is still hit.
  const Case cases[] = {
      {"bystander exactly at the radius", landing, landing + Vec3(2, 0, 0), true, false},
      {"bystander just inside", landing, landing + Vec3(1.99f, 0, 0), true, true},
      {"target walked out of the blast", landing + Vec3(0, 0, 3), landing + Vec3(0, 0, 1),
       false, true},
      {"target walked but is still inside", landing + Vec3(0, 0, 1.5f),
       landing + Vec3(0, 0, -2.5f), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    impactObjects.clear();
    Tower& tower = Shooter({0, 0, 0}, 100);
    Enemy& target = Foe(landing);
    Enemy& bystander = Foe(c.bystander);
    Projectile& shot = Shot(Mortar(4, 2), {0, 0, 0});
    shot.Init(tower, nullptr, &target, 15);  // flight: 4 s
    // The target moves after the flight has begun, so a shell that followed it would land
    // elsewhere. This frame and the 31 below make up the 32 of the 4-second flight.
    world.Frame(kFrame);
    target.GetTransform().SetPosition(c.targetWalksTo);
    world.Frames(31, kFrame);

    EXPECT_EQ(target.currentHealth(), c.targetHit ? 85 : 100);
    EXPECT_EQ(bystander.currentHealth(), c.bystanderHit ? 85 : 100);
    ASSERT_EQ(impactObjects.size(), 1u);
    EXPECT_EQ(impactObjects[0]->GetTransform().Position(), landing);
    // Both leave the map's list, so the next case starts with its own pair alone on it.
    map.RemoveEnemy(target);
    map.RemoveEnemy(bystander);
  }
}

// Records what the shooter hands over.
class WatchedShot : public Projectile {
 public:
  void Init(Damagable& shooter, host::Collider* fromColl, Damagable* aimed,
            int damage) override {
    shooterCollider = fromColl;
    // The base Init has to run as well, since it stores the shooter, target and damage that the
    // test reads back.
    Projectile::Init(shooter, fromColl, aimed, damage);
  }
  host::Collider* shooterCollider = nullptr;
};

TEST_F(Range, TheTowerFiresACopyFromItsMuzzleUnderTheMap) {
  const auto shotTemplate = std::make_shared<host::Template>(
      "bolt", [](host::World& w, host::Transform* parent) -> host::SceneObject& {
        host::SceneObject& object = w.CreateObject("bolt", parent);
        object.Add<WatchedShot>();
        return object;
      });
  Tower& tower = Shooter({0, 0, 0}, 36);
  host::SceneObject& muzzle = tower.Owner().CreateChild("muzzle");
  muzzle.GetTransform().SetLocalPosition({0, 2, 1});
  muzzle.GetTransform().SetLocalRotation(host::EulerDegrees(0, 90, 0));
  auto& flash = muzzle.Add<host::ParticleEffect>();
  // Sits on a child of the muzzle, to show that firing plays the effects below the flash too.
  auto& sparks = muzzle.CreateChild("sparks").Add<host::ParticleEffect>();
  // The counts are taken before firing and compared as differences, so plays that happened during
  // setup do not matter.
  const int flashes = flash.PlayCount();
  const int sparkles = sparks.PlayCount();
  // The collider is on a child of the tower and is added before the FireProjectile, which is
  // expected to find it from the tower's object.
  auto& collider = tower.Owner().CreateChild("body").Add<host::BoxCollider>();
  auto& shooter = tower.Owner().Add<FireProjectile>();
  shooter._projectile = shotTemplate;
  shooter._firepoint = host::Ref<host::Transform>(muzzle.GetTransform());
  shooter._fxFire = host::Ref<host::ParticleEffect>(flash);
  EXPECT_EQ(shooter.collider(), &collider);

  Damagable& target = Dummy({0, 0, 30});
  shooter.Fire(tower, &target, 12);
  auto* shot = map.Owner().GetInChildren<WatchedShot>();
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->GetTransform().Parent(), &map.GetTransform());
  EXPECT_EQ(shot->GetTransform().Position(), Vec3(0, 2, 1));
  EXPECT_NEAR(std::fabs(glm::dot(shot->GetTransform().Rotation(),
                                 muzzle.GetTransform().Rotation())), 1, 1e-6f);
  EXPECT_EQ(shot->from.Get(), &tower);
  EXPECT_EQ(shot->target.Get(), &target);
  EXPECT_EQ(shot->damages, 12);
  EXPECT_EQ(shot->shooterCollider, &collider);
  EXPECT_EQ(flash.PlayCount(), flashes + 1);
  EXPECT_EQ(sparks.PlayCount(), sparkles + 1);

  host::LogCapture capture;
  // This template builds an object without a projectile on it. Firing must log the template and
  // tower names and remove the copy by the next frame.
  shooter._projectile = std::make_shared<host::Template>(
      "rock", [](host::World& w, host::Transform* parent) -> host::SceneObject& {
        return w.CreateObject("rock", parent);
      });
  shooter.Fire(tower, &target, 12);
  EXPECT_TRUE(capture.ContainsError("projectile template 'rock' of tower 'tower"));
  world.Frame(kFrame);
  EXPECT_EQ(map.GetTransform().FindChild("rock"), nullptr) << "the useless copy is removed";
  // With no template at all, firing reports an error and carries on.
  shooter._projectile = nullptr;
  shooter.Fire(tower, &target, 12);
  EXPECT_TRUE(capture.ContainsError("has no projectile"));
}

TEST(ProjectileSettingsRecord, ReadsBothKindsAndNamesTheFieldThatIsWrong) {
  const host::Json straight = host::ParseJson(
      R"({"kind": "straight", "speed": 12, "destructionTime": 4, "destructionDistance": 0.25})",
      "arrow");
  // The middle key gives no slopes and the outer ones do; both forms are accepted.
  const host::Json mortar = host::ParseJson(R"({"kind": "mortar", "speed": 20,
      "destructionDistance": 0.5, "explosionRadius": 2.5, "multiplier": 4,
      "curve": {"keys": [[0, 0, 0, 4], [0.5, 1], [1, 0, -4, 0]]}})", "shell");

  const auto arrow = host::ReadRecord<ProjectileSettings>(straight, "arrow.json");
  EXPECT_EQ(arrow.kind, ProjectileSettings::Kind::Straight);
  EXPECT_FLOAT_EQ(arrow.destructionTime, 4);
  const auto shell = host::ReadRecord<ProjectileSettings>(mortar, "shell.json");
  EXPECT_EQ(shell.kind, ProjectileSettings::Kind::Mortar);
  EXPECT_FLOAT_EQ(shell.explosionRadius, 2.5f);
  EXPECT_FLOAT_EQ(shell.curve.Evaluate(0.5f), 1);

  host::World world;
  host::SceneObject& object = world.CreateObject("shell");
  host::World::Batch batch(world);
  // The dynamic cast gives null for any other type, so it proves that the kind read from the JSON
  // decides which component is added.
  auto* added = dynamic_cast<MortarProjectile*>(&shell.AddTo(object));
  ASSERT_NE(added, nullptr);
  EXPECT_FLOAT_EQ(added->multiplier, 4);
  EXPECT_FLOAT_EQ(added->speed, 20);

  struct Case {
    const host::Json* base;
    testing_support::ChangedField change;
  };
  // Each case spoils one field of a good record and expects a message naming the file and that
  // field. Zero is refused for speed and lifetime, but for the destruction distance and blast
  // radius the limit is "0 or more". The second curve ends at 1, and times the multiplier 4 that
  // leaves the shell 4 units above its landing point.
  const Case cases[] = {
      {&mortar, "speed", 0, "bad.json: speed: a mortar's flight time is divided by it, must be "
                            "above 0"},
      {&straight, "speed", -1, "bad.json: speed: must be above 0"},
      {&straight, "destructionTime", 0, "bad.json: destructionTime: must be above 0"},
      {&straight, "destructionDistance", -1, "bad.json: destructionDistance: must be 0 or more"},
      {&straight, "kind", "laser", "bad.json: kind: expected one of \"straight\", \"mortar\""},
      {&mortar, "curve", nullptr, "bad.json: curve: missing required field"},
      {&mortar, "curve", host::ParseJson(R"({"keys": [[0, 0], [1, 1]]})", "curve"),
       "bad.json: curve: ends 4.000000 units above the landing point"},
      {&mortar, "explosionRadius", -2, "bad.json: explosionRadius: must be 0 or more"},
  };
  for (const Case& c : cases)
    testing_support::ExpectRecordRefused<ProjectileSettings>(*c.base, "bad.json", c.change);
}

}  // namespace
}  // namespace shardkeep
