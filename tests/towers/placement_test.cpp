/*
 * Walks a tower purchase from the build menu to its settlement in a small real world. A buy takes
 * the price and hangs a tower copy on the anchor ahead of the hero; the next frame casts a ray
 * down at that spot, moves the anchor and tints the copy by the verdict; confirming or cancelling
 * then keeps the tower or returns the coins. The fixture holds the world, the coins and the
 * registry, and its helpers put up and clear blocking towers. A frame has to run between buying
 * and reading the verdict, because a fresh copy starts out invalid.
 */
#include "towers/tower_placer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/states_container.h"
#include "core/data_manager.h"
#include "core/game.h"
#include "core/map.h"
#include "hero/character.h"
#include "host/animation.h"
#include "host/json.h"
#include "host/log.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/template.h"
#include "host/world.h"
#include "towers/fire_projectile.h"
#include "towers/player.h"
#include "towers/tower.h"
#include "towers/tower_brain.h"
#include "towers/tower_manager.h"
#include "towers/tower_states.h"
#include "util/brim_utils.h"

namespace shardkeep {
namespace {

using host::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kCost = 50;

std::shared_ptr<host::Material> Named(const char* name) {
  auto material = std::make_shared<host::Material>();
  material->name = name;
  return material;
}

// Both locals are static, so the JSON is parsed once and the controller is shared by the tower
// models of the whole test run.
std::shared_ptr<const host::AnimatorController> IdleController() {
  static const host::Json json = host::ParseJson(R"({
    "parameters": [{"name": "Attack", "type": "trigger"}],
    "states": [{"name": "Idle", "length": 1, "loop": true}]
  })", "tower controller");
  static const auto controller = std::make_shared<const host::AnimatorController>(
      host::AnimatorController::FromJson(host::FieldReader(json, "tower controller")));
  return controller;
}

bool Near(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
  return glm::length(a - b) <= tolerance;
}

// A map with flat ground, the hero with its placer facing +z from the origin, and a registry
// offering a 50-coin cannon.
struct Yard : ::testing::Test {
  Yard() {
    ground.SetLayer(groundLayer);
    ground.GetTransform().SetPosition({0, -0.5f, 0});  // top at y = 0
    ground.Add<host::BoxCollider>().SetSize({40, 1, 40});

    cannon->name = "cannon";
    cannon->cost = kCost;
    cannon->health = 100;
    cannon->range = 25;
    cannon->attackSpeed = 1;
    host::SceneObject& registryObject = world.CreateObject("registry", &map.GetTransform());
    // The registry stays inactive while its templates are assigned, so that it already has both of
    // them when it is switched on.
    registryObject.SetActive(false);
    registry = &registryObject.Add<TowerManager>();
    registry->towerPrefabs = {TowerTemplate("cannon"), TowerTemplate("cannon 2")};
    registryObject.SetActive(true);

    // The batch lasts to the end of the constructor, so the hero and the placer are fully wired to
    // each other, the anchor and the materials before it closes.
    host::World::Batch batch(world);
    hero = &heroObject.Add<Character>();
    placer = &heroObject.Add<TowerPlacer>();
    placer->_placer = host::Ref<host::Transform>(anchor.GetTransform());
    // The mask names the ground layer alone, yet boxes on other layers are expected to stop the
    // probe too, as the obstacle cases below show. It tells what may bear a tower, not what the
    // ray can meet.
    placer->_mask = host::LayerMask::Of(groundLayer);
    placer->_materialValid = Named("valid");
    placer->_materialInvalid = Named("invalid");
    hero->placer = host::Ref<TowerPlacer>(placer);
    player.Character = host::Ref<Character>(hero);
  }

  // The coin check sits here and not in the constructor because a fatal googletest assertion needs
  // a function returning void; if it fails, the test body is skipped.
  void SetUp() override {
    world.Frame(kFrame);  // first frames: 200 coins, the anchor two units ahead
    ASSERT_EQ(data.coin(), 200);
  }

  // The builder captures the fixture and reads its settings, states and material at the moment a
  // copy is made, so a template must not be used after the fixture is gone.
  host::TemplateRef TowerTemplate(const std::string& name) {
    return std::make_shared<host::Template>(
        name, [this, name](host::World& w, host::Transform* parent) -> host::SceneObject& {
          host::SceneObject& object = w.CreateObject(name, parent);
          object.SetLayer(towerLayer);
          Tower& tower = object.Add<Tower>();
          tower.settings = cannon;
          object.Add<TowerBrain>()._container = states;
          object.Add<FireProjectile>();
          object.Add<host::BoxCollider>();
          host::SceneObject& model = object.CreateChild("model");
          tower.root = host::Ref<host::Transform>(model.GetTransform());
          model.Add<host::Animator>(IdleController());
          model.Add<host::Renderer>("box", stone);
          return object;
        });
  }

  // What the build menu does: take the price, then ask for the tower.
  void Buy(const std::string& key = "cannon") {
    // The price leaves before the placer is asked, so after a buy from 200 coins the balance is
    // 150, and whatever ends the placing without a tower has to return the 50.
    data.SetCoin(data.coin() - kCost);
    player.PlaceTower(key);
  }

  // A working tower, placed the way the settlement places one.
  Tower& Standing(Vec3 at) {
    host::SceneObject& object = TowerTemplate("cannon")->Instantiate(world, at,
                                                                     host::QuatIdentity());
    Tower& tower = *object.Get<Tower>();
    // Placed directly, without the player, so no coins move and the placer's own state is left
    // alone.
    tower.Place();
    standing.emplace_back(tower);
    return tower;
  }

  void ClearStanding() {
    // A reference tests false once its tower is gone, so towers destroyed elsewhere are skipped.
    // Immediate destruction frees the spot without waiting for a frame.
    for (const auto& tower : standing)
      if (tower) world.DestroyNow(tower->Owner());
    standing.clear();
  }

  // Where the probe ray meets the ground in front of the hero, found as the placer finds it.
  std::optional<host::RayHit> GroundAhead() {
    const host::Transform& self = heroObject.GetTransform();
    const Vec3 p = self.Position() + self.Forward() * TowerPlacer::DISTANCE;
    // Starting 2 above the point with a length of 4, the ray covers from 2 above it to 2 below.
    // Unlike the placer's probe it sees ground alone, so obstacles do not affect the result.
    return host::Physics::Of(world).Raycast(p + Vec3(0, 2, 0), {0, -1, 0}, 4,
                                            host::LayerMask::Of(groundLayer));
  }

  // Reads the material the renderer really draws with, so a renderer's own altered material shows
  // up here as well; the tint test depends on that.
  static std::string TintOf(const Tower& tower) {
    return tower.Owner().GetInChildren<host::Renderer>(true)->DrawnMaterial().name;
  }

  // The full resting state: no copy, no verdict, no completion callback left to call, and the
  // anchor back at its starting pose under the hero.
  void ExpectIdle() {
    EXPECT_FALSE(placer->isPlacing());
    EXPECT_EQ(placer->current(), nullptr);
    EXPECT_FALSE(placer->isPlacementValid());
    EXPECT_FALSE(placer->onComplete());
    EXPECT_EQ(anchor.GetTransform().LocalPosition(), Vec3(0, 0, 2));
    EXPECT_EQ(anchor.GetTransform().LocalRotation(), host::QuatIdentity());
  }

  // Members are built in the order they are declared, so the world must come first, then the
  // layers and the map, and the ground and hero after the map that is their parent. All of them
  // exist before the constructor body runs.
  host::World world{"Home"};
  int groundLayer = host::Layers::Register(world, "Ground");
  int towerLayer = host::Layers::Register(world, "Towers");
  Game& game = world.CreateObject("game").Add<Game>();
  DataManager& data = world.CreateObject("data").Add<DataManager>();
  Player& player = world.CreateObject("player").Add<Player>();
  BrimUtils& utils = world.CreateObject("utils").Add<BrimUtils>();
  Map& map = world.CreateObject("map").Add<Map>();
  host::SceneObject& ground = world.CreateObject("ground", &map.GetTransform());
  host::SceneObject& heroObject = world.CreateObject("hero", &map.GetTransform());
  host::SceneObject& anchor = heroObject.CreateChild("anchor");
  std::shared_ptr<TowerData> cannon = std::make_shared<TowerData>();
  std::shared_ptr<const StatesContainer> states = std::make_shared<const StatesContainer>(
      StatesContainer{{"TIdle", "TTargeting", "TAttack", "TDeath"}});
  std::shared_ptr<host::Material> stone = Named("stone");
  // These three stay null until the constructor body has added the components.
  TowerManager* registry = nullptr;
  Character* hero = nullptr;
  TowerPlacer* placer = nullptr;
  std::vector<host::Ref<Tower>> standing;
};

// The limit is inclusive: a tower at distance 1 blocks the spot, one at 1.001 does not. A dead
// tower does not count even at distance 0, although its object is still in the world.
TEST_F(Yard, TheSpotIsFreeOnlyBeyondOneUnitOfTheNearestLivingTower) {
  struct Case {
    const char* name;
    std::optional<Vec3> tower;  // from the ground point ahead
    bool killed;
    bool valid;
  };
  const Case cases[] = {
      {"no tower at all", std::nullopt, false, true},
      {"a tower exactly 1 away", Vec3(1, 0, 0), false, false},
      {"a tower just beyond 1", Vec3(1.001f, 0, 0), false, true},
      {"the shrunken remains of a dead tower on the very spot", Vec3(0, 0, 0), true, true},
  };
  const auto spot = GroundAhead();
  ASSERT_TRUE(spot);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStanding();
    if (c.tower) {
      Tower& tower = Standing(spot->point + *c.tower);
      if (c.killed) {
        // 1000 damage is far beyond the cannon's 100 health, and the second that follows gives the
        // remains time to shrink to nothing.
        tower.TakeDamages(1000);
        world.RunFor(1);
        ASSERT_TRUE(standing.back()) << "the dead tower's object stays";
        EXPECT_NEAR(tower.GetTransform().LocalScale().x, 0, 1e-4f);
      }
    }
    Buy();
    world.Frame(kFrame);
    ASSERT_NE(placer->current(), nullptr);
    EXPECT_EQ(placer->isPlacementValid(), c.valid);
    EXPECT_EQ(TintOf(*placer->current()), c.valid ? "valid" : "invalid");
    // Cancelling returns the price, so each case starts again from 200 coins.
    player.CancelPlacing();
  }
}

// Water, rocks and walls stop the probe whatever ground lies below them, also when the ray
// starts inside a wall taller than its reach; ground beside them still bears a tower.
TEST_F(Yard, OnlyGroundBearsATowerAndObstaclesStopTheProbe) {
  struct Case {
    const char* name;
    const char* layer;  // of the box put near the probe point
    Vec3 center, size;  // of that box
    bool valid;
    std::optional<float> standsAt;  // the height the copy hangs at, where it is sure
  };
  const Vec3 probe{0, 0, 2};
  // Heights follow from centre plus half the size: the rock's top is 0.5 + 0.5 = 1, the water's
  // 0.1 + 0.2 = 0.3. The ray starts at height 2, inside walls that reach up to 3 and 9, where no
  // surface height is pinned down. The last wall is centred 0.4 away and 0.5 thick, so its near
  // face is 0.15 from the ray, which passes it and reaches the ground.
  const Case cases[] = {
      {"open ground", nullptr, {}, {}, true, 0},
      {"a rock on the spot", "Obstacle", probe + Vec3(0, 0.5f, 0), {1, 1, 1}, false, 1},
      {"shallow water over the ground", "Water", probe + Vec3(0, 0.1f, 0), {6, 0.4f, 6}, false,
       0.3f},
      {"a wall the ray starts just inside", "Obstacle", probe + Vec3(0, 1.5f, 0), {4, 3, 0.5f},
       false, std::nullopt},
      {"a wall the ray starts deep inside", "Obstacle", probe + Vec3(0, 4.5f, 0), {4, 9, 0.5f},
       false, std::nullopt},
      {"ground a hand beside a wall", "Obstacle", probe + Vec3(0, 1.5f, 0.4f), {4, 3, 0.5f},
       true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::SceneObject& box = world.CreateObject("box", &map.GetTransform());
    // For open ground the box gets no collider, so it cannot be hit.
    if (c.layer) {
      box.SetLayer(host::Layers::Register(world, c.layer));
      box.GetTransform().SetPosition(c.center);
      box.Add<host::BoxCollider>().SetSize(c.size);
    }
    Buy();
    world.Frame(kFrame);
    ASSERT_NE(placer->current(), nullptr);
    EXPECT_EQ(placer->isPlacementValid(), c.valid);
    EXPECT_EQ(TintOf(*placer->current()), c.valid ? "valid" : "invalid");
    if (c.standsAt) {
      EXPECT_TRUE(Near(anchor.GetTransform().Position(), probe + Vec3(0, *c.standsAt, 0)));
    }
    player.Place();
    world.Frame(kFrame);
    EXPECT_EQ(registry->towers().size(), c.valid ? 1u : 0u);
    EXPECT_EQ(data.coin(), c.valid ? 200 - kCost : 200);
    // The loop merely copies references and leaves the destroying to ClearStanding, because a
    // destroyed tower drops off the registry's list, which must not change while it is being
    // walked. Left standing, the tower would block the next case's spot.
    for (const host::Ref<Tower>& tower : registry->towers()) standing.push_back(tower);
    ClearStanding();
    data.SetCoin(200);
    world.DestroyNow(box);
  }
}

TEST_F(Yard, WithNoGroundWithinTwoUnitsTheCopyFloatsAtTheProbePoint) {
  struct Case {
    const char* name;
    float groundTop;  // relative to the probe point's height
    bool hits;
  };
  // The ray reaches 2 below the probe point, so ground at -1.5 is met and ground at -2.5 is missed
  // by half a unit. In the last case the box spans 1.3 to 2.3, the ray starts at 2 inside it, and
  // that counts as no hit.
  const Case cases[] = {
      {"ground 1.5 below", -1.5f, true},
      {"ground 2.5 below", -2.5f, false},
      {"ground 2.3 above: the ray starts inside it", 2.3f, false},
  };
  const Vec3 probe{0, 0, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case first earns a valid verdict on level ground, so the frame after the move has to
    // change the verdict, the tint and the anchor, not just keep their starting values.
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    Buy();
    world.Frame(kFrame);
    ASSERT_TRUE(placer->isPlacementValid());

    // The box is 1 high, so its centre lies half a unit below the wanted top: a top at -1.5 puts
    // the centre at -2.
    ground.GetTransform().SetPosition({0, c.groundTop - 0.5f, 0});
    world.Frame(kFrame);
    Tower& copy = *placer->current();
    EXPECT_EQ(placer->isPlacementValid(), c.hits);
    EXPECT_EQ(TintOf(copy), c.hits ? "valid" : "invalid");
    const Vec3 expected = c.hits ? probe + Vec3(0, c.groundTop, 0) : probe;
    EXPECT_TRUE(Near(anchor.GetTransform().Position(), expected));
    EXPECT_TRUE(Near(copy.GetTransform().Position(), expected));
    if (!c.hits) {
      EXPECT_EQ(anchor.GetTransform().LocalRotation(), host::QuatIdentity());
    }
    player.CancelPlacing();
  }
}

TEST_F(Yard, OnASlopeTheCopyStandsOnTheSurfaceAndKeepsTheHeroHeading) {
  heroObject.GetTransform().SetRotation(host::EulerDegrees(0, 30, 0));
  const host::Quat tilt = host::EulerDegrees(-15, 0, 10);
  ground.GetTransform().SetRotation(tilt);
  const Vec3 normal = tilt * host::kVecUp;
  const Vec3 heading = heroObject.GetTransform().Forward();
  // Removing the heading's part along the normal leaves its direction within the slope, which is
  // where the copy should face.
  const Vec3 along = glm::normalize(heading - glm::dot(heading, normal) * normal);

  Buy();
  // The second pass adds 30 frames with nothing moving. A tilt applied on top of the previous
  // frame's rotation would pile up and show here.
  for (int frames : {1, 30}) {
    SCOPED_TRACE(frames);
    world.Frames(frames, kFrame);
    const auto hit = GroundAhead();
    ASSERT_TRUE(hit);
    EXPECT_TRUE(Near(anchor.GetTransform().Position(), hit->point));
    EXPECT_TRUE(Near(hit->normal, normal));
    const host::Transform& copy = placer->current()->GetTransform();
    EXPECT_TRUE(Near(copy.Up(), normal));
    EXPECT_TRUE(Near(copy.Forward(), along));
  }
}

TEST_F(Yard, TheTintFollowsTheVerdictAndIsOnlyReappliedWhenItChanges) {
  Buy();
  Tower& copy = *placer->current();
  EXPECT_EQ(TintOf(copy), "invalid") << "before the first test of the spot";
  world.Frame(kFrame);
  EXPECT_EQ(TintOf(copy), "valid");

  // The scribbled name works as a marker: applying a tint again would replace it, so its survival
  // shows that an unchanged verdict leaves the renderer alone.
  copy.Owner().GetInChildren<host::Renderer>(true)->OwnMaterial().name = "scribbled";
  world.Frame(kFrame);
  EXPECT_EQ(TintOf(copy), "scribbled") << "same verdict: no re-tint";

  const auto spot = GroundAhead();
  ASSERT_TRUE(spot);
  Standing(spot->point + Vec3(0.5f, 0, 0));
  world.Frame(kFrame);
  EXPECT_EQ(TintOf(copy), "invalid");
  ClearStanding();
  world.Frame(kFrame);
  EXPECT_EQ(TintOf(copy), "valid");

  player.Place();
  EXPECT_EQ(TintOf(copy), "stone");
  // The tower just placed stands around z = 2 and blocks that spot. After the half turn the probe
  // point is at z = -2, about 4 units from it.
  heroObject.GetTransform().SetRotation(host::EulerDegrees(0, 180, 0));  // a free spot behind
  Buy();
  EXPECT_EQ(TintOf(*placer->current()), "invalid") << "a fresh copy starts invalid";
  world.Frame(kFrame);
  EXPECT_EQ(TintOf(*placer->current()), "valid");
}

TEST_F(Yard, ConfirmingOnAFreeSpotPlacesAndEverythingElseGivesThePriceBack) {
  enum class Spot { Free, Blocked, NoGround };
  struct Case {
    const char* name;
    Spot spot;
    bool confirm;  // else cancel
    bool placed;
  };
  const Case cases[] = {
      {"confirm on a free spot", Spot::Free, true, true},
      {"confirm next to a tower", Spot::Blocked, true, false},
      {"confirm with no ground", Spot::NoGround, true, false},
      {"cancel on a free spot", Spot::Free, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStanding();
    data.SetCoin(200);
    ground.SetActive(c.spot != Spot::NoGround);
    if (c.spot == Spot::Blocked) Standing(Vec3(0.5f, 0, 2));
    // Counted after any blocker is up, so the later comparison measures the carried copy alone.
    const std::size_t before = registry->towers().size();

    Buy();
    EXPECT_EQ(data.coin(), 200 - kCost);
    world.Frame(kFrame);
    // Held as a reference because it turns false when the copy is destroyed, which is how the
    // outcome is checked below.
    const host::Ref<Tower> copy(placer->current());
    ASSERT_TRUE(copy);
    // Noted before settling: confirming moves the copy from the anchor to the map and resets the
    // anchor, and the tower's world pose must survive both.
    const Vec3 position = copy->GetTransform().Position();
    const host::Quat rotation = copy->GetTransform().Rotation();
    if (c.confirm)
      player.Place();
    else
      player.CancelPlacing();
    // The placer is idle at once, before any frame; the copy's removal is checked after the next
    // one.
    ExpectIdle();
    world.Frame(kFrame);

    EXPECT_EQ(data.coin(), c.placed ? 200 - kCost : 200);
    EXPECT_EQ(static_cast<bool>(copy), c.placed);
    EXPECT_EQ(registry->towers().size(), before + (c.placed ? 1 : 0));
    EXPECT_EQ(anchor.GetTransform().ChildCount(), 0);
    if (c.placed) {
      standing.push_back(copy);
      EXPECT_EQ(copy->GetTransform().Parent(), &map.GetTransform());
      EXPECT_TRUE(Near(copy->GetTransform().Position(), position));
      // A quaternion and its negative describe the same rotation, so the absolute dot product is
      // compared with 1.
      EXPECT_NEAR(std::abs(glm::dot(copy->GetTransform().Rotation(), rotation)), 1, 1e-5f);
      EXPECT_EQ(TintOf(*copy), "stone");
      EXPECT_TRUE(copy->ai()->brainLoop().Running());
    }
  }
  ground.SetActive(true);
}

TEST_F(Yard, BuyingAgainWhileCarryingGivesTheFirstCopyBackBeforeTheNext) {
  Buy();
  world.Frame(kFrame);
  const host::Ref<Tower> first(placer->current());
  ASSERT_TRUE(first);

  // The balance goes from 150 to 100 for the second price, then back to 150 as the first copy is
  // given up.
  Buy();
  EXPECT_EQ(data.coin(), 200 - kCost) << "the first price came back";
  const host::Ref<Tower> second(placer->current());
  ASSERT_TRUE(second);
  EXPECT_NE(second.Get(), first.Get());
  EXPECT_EQ(TintOf(*second), "invalid");
  world.Frame(kFrame);
  EXPECT_FALSE(first) << "the first copy is gone";
  EXPECT_EQ(anchor.GetTransform().ChildCount(), 1);
  EXPECT_EQ(TintOf(*second), "valid");

  {
    // A failed lookup has to come before the carried copy is given back: the call returns false,
    // logs the key, and leaves both copy and coins as they were.
    host::LogCapture capture;
    EXPECT_FALSE(placer->StartPlacing("catapult", &Player::SettlePlacement));
    EXPECT_TRUE(capture.ContainsError("no tower template named 'catapult'"));
  }
  EXPECT_EQ(placer->current(), second.Get()) << "an unknown key changes nothing";
  EXPECT_EQ(data.coin(), 200 - kCost);

  // StartPlacing is called directly here, so the price is taken by hand: 150 becomes 100, and
  // replacing the carried copy returns 50.
  data.SetCoin(data.coin() - kCost);
  // The number selects the template named "cannon 2", while the call without one gets plain
  // "cannon".
  EXPECT_TRUE(placer->StartPlacing("cannon", 2, &Player::SettlePlacement));
  ASSERT_NE(placer->current(), nullptr);
  EXPECT_EQ(placer->current()->Owner().Name(), "cannon 2");
  EXPECT_EQ(data.coin(), 200 - kCost);

  player.CancelPlacing();
  world.Frame(kFrame);
  EXPECT_EQ(data.coin(), 200);
  EXPECT_EQ(anchor.GetTransform().ChildCount(), 0);
  EXPECT_TRUE(registry->towers().empty());
}

TEST_F(Yard, WithNothingCarriedCancelDoesNothingAndConfirmOnlyResetsTheAnchor) {
  // An odd position makes a reset visible: cancelling must leave it alone, confirming must put the
  // anchor back, and neither may pay out coins that were not spent.
  anchor.GetTransform().SetLocalPosition({3, 1, 0});
  player.CancelPlacing();
  EXPECT_EQ(anchor.GetTransform().LocalPosition(), Vec3(3, 1, 0));
  player.Place();
  ExpectIdle();
  EXPECT_EQ(data.coin(), 200);
}

}  // namespace
}  // namespace shardkeep
