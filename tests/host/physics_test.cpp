/*
 * Builds small scenes in a fresh world and checks what the physics makes of them: falling and
 * sliding bodies, layer filtering, ray and overlap queries, trigger contacts and refused settings.
 * PhysicsTest owns the world and its helpers place objects and box colliders in it. Motion and
 * contact tests advance the world in fixed steps, then read transforms, velocities or the names a
 * ContactLog has gathered. Query tests ask the physics directly, in several cases without running
 * a frame first. Expected numbers follow from box extents, speeds and the step length, so changing
 * a scene means working them out again.
 */
#include "host/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host/log.h"
#include "host/world.h"

namespace {

using host::BoxCollider;
using host::Collider;
using host::LayerMask;
using host::Layers;
using host::Physics;
using host::QueryTriggers;
using host::RigidBody;
using host::SceneObject;
using host::Vec3;

// Durations passed to RunFor turn into step counts through this value: 0.5 s is 25 steps, 0.1 s is
// 5. Several expected positions below depend on those counts.
constexpr float kStep = 0.02f;  // one physics step per frame

// Writes down who it was told about, and may act on it.
class ContactLog : public host::Behaviour {
 public:
  std::vector<std::string> heard;
  // May stay empty, in which case a contact is just recorded.
  std::function<void(Collider&)> onContact;

 protected:
  void OnTriggerContact(Collider& other) override {
    // The name is copied into the log before the callback runs, because the callback may destroy
    // `other`; nothing here touches `other` after that.
    heard.push_back(other.Owner().Name());
    if (onContact) onContact(other);
  }
};

// Fixture giving each test its own world, so objects, registered layers and layer rules do not
// leak from one test to the next.
class PhysicsTest : public testing::Test {
 protected:
  // Creates a top-level object without a collider. The reference belongs to the world and is good
  // until the object is destroyed.
  SceneObject& Make(const std::string& name, const Vec3& at, int layer = 0) {
    SceneObject& object = world.CreateObject(name);
    object.GetTransform().SetPosition(at);
    object.SetLayer(layer);
    return object;
  }
  // `at` is the centre of the box, not its base: a box at y = -0.5 with height 1 has its top at y
  // = 0. With no RigidBody added, the box stays static.
  BoxCollider& Box(const std::string& name, const Vec3& at, const Vec3& size, int layer = 0) {
    auto& box = Make(name, at, layer).Add<BoxCollider>();
    box.SetSize(size);
    return box;
  }
  Vec3 PositionOf(const Collider& collider) { return collider.GetTransform().Position(); }

  // Must be declared before `physics`: members are initialised in declaration order, and `physics`
  // is obtained from this world.
  host::World world;
  Physics& physics = Physics::Of(world);
};

// The tolerance applies to each axis separately, not to the distance between the points. The
// checks are non-fatal, so one failure still reports the other axes.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- bodies ----

enum class Ground { Box, Mesh };

// Runs the same landing on a box and on a triangle mesh. Both surfaces lie at y = 0, so the
// expectations are shared.
class PhysicsLanding : public PhysicsTest, public testing::WithParamInterface<Ground> {};

TEST_P(PhysicsLanding, FallingBodyLandsOnStaticGroundAndRests) {
  if (GetParam() == Ground::Box) {
    Box("ground", {0, -0.5f, 0}, {20, 1, 20});
  } else {
    auto& mesh = Make("ground", {0, 0, 0}).Add<host::MeshCollider>();
    // Two triangles form a 20 by 20 square wound to face up: for 0, 2, 1 the edge product (20, 0,
    // 20) x (20, 0, 0) is (0, 400, 0).
    ASSERT_TRUE(
        mesh.SetMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 2, 1, 0, 3, 2}));
  }
  BoxCollider& crate = Box("crate", {0, 3, 0}, {1, 1, 1});
  RigidBody& body = crate.Owner().Add<RigidBody>();
  // The drop worked out below assumes exactly this gravity.
  EXPECT_EQ(physics.Gravity(), Vec3(0, -9.81f, 0));

  world.RunFor(0.5f, kStep);
  // 25 steps of semi-implicit Euler under 9.81: 9.81 * 0.02^2 * (1 + ... + 25) = 1.275.
  EXPECT_NEAR(PositionOf(crate).y, 3 - 1.275f, 0.01f);
  // After 25 steps the speed should be 25 * 0.02 * 9.81 = 4.9 downwards. The crate's underside is
  // then still about 1.2 above the ground, so nothing has slowed it yet.
  EXPECT_LT(body.Velocity().y, -4.5f);

  world.RunFor(2.0f, kStep);
  // The crate is 1 high, so its centre rests at 0.5 above the surface. Falling the 2.5 to that
  // height takes about 0.7 s, which leaves well over a second to settle.
  ExpectNear(PositionOf(crate), {0, 0.5f, 0}, 0.03f);
  EXPECT_LT(glm::length(body.Velocity()), 0.05f);
  EXPECT_EQ(crate.Body(), &body);
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsLanding, testing::Values(Ground::Box, Ground::Mesh));

TEST_F(PhysicsTest, BodyDrivenAcrossATiledMeshStaysOnTheSurface) {
  // A grid of triangles: the edges between them must not make a sliding body hop.
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> indices;
  constexpr std::uint32_t kTiles = 10;
  // Ten tiles need eleven vertices along a side, hence `<=` here and `<` in the tile loops.
  for (std::uint32_t z = 0; z <= kTiles; ++z)
    for (std::uint32_t x = 0; x <= kTiles; ++x) vertices.push_back({x - 5.0f, 0, z - 5.0f});
  for (std::uint32_t z = 0; z < kTiles; ++z) {
    for (std::uint32_t x = 0; x < kTiles; ++x) {
      // Vertices are stored row by row, 11 to a row. For x = 2, z = 1 this gives a = 13, b = 14,
      // and in the next row c = 24, d = 25.
      const std::uint32_t a = z * (kTiles + 1) + x, b = a + 1, c = a + kTiles + 1, d = c + 1;
      // Both triangles of a tile share the edge b-c and are wound to face up, like the square in
      // the landing test.
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
  }
  ASSERT_TRUE(Make("ground", {0, 0, 0}).Add<host::MeshCollider>().SetMesh(vertices, indices));
  BoxCollider& crate = Box("crate", {-4, 0.5f, -3.3f}, {1, 1, 1});
  RigidBody& body = crate.Owner().Add<RigidBody>();
  // With rotation frozen the crate cannot tilt, so a change in the height of its centre means a
  // real hop or sink.
  body.SetFrozenRotation({true, true, true});

  // The starting values lie on the far sides of the expected 0.5, so the first frame replaces
  // both.
  float lowest = 1, highest = 0;
  for (int frame = 0; frame < 75; ++frame) {
    // Sideways speed is renewed each frame so that friction cannot stop the crate, while the
    // vertical speed is handed back as the solver left it. Overwriting y as well would hide the
    // hops this test looks for.
    body.SetVelocity({5, body.Velocity().y, 2});
    world.Frame(kStep);
    lowest = std::min(lowest, PositionOf(crate).y);
    highest = std::max(highest, PositionOf(crate).y);
  }
  // 75 frames are 1.5 s; at speed 5 the crate travels 7.5, from x = -4 to about 3.5. A crate
  // caught on an inner edge would fall short of 3, and the full run still ends on the mesh, which
  // reaches x = 5.
  EXPECT_GT(PositionOf(crate).x, 3.0f);
  EXPECT_GT(lowest, 0.49f);
  EXPECT_LT(highest, 0.51f);
}

TEST_F(PhysicsTest, VelocitySetByCodeMovesTheBodyAndTeleportsAreTakenOver) {
  BoxCollider& crate = Box("crate", {0, 0, 0}, {1, 1, 1});
  RigidBody& body = crate.Owner().Add<RigidBody>();
  body.SetUseGravity(false);
  body.SetVelocity({1, 0, 0});
  // The new velocity can be read back at once, before a step has run.
  EXPECT_EQ(body.Velocity(), Vec3(1, 0, 0));

  world.RunFor(1.0f, kStep);
  ExpectNear(PositionOf(crate), {1, 0, 0}, 1e-3f);
  ExpectNear(body.Velocity(), {1, 0, 0}, 1e-5f);

  // Writing the transform of a moving body places it there without clearing its velocity: from x =
  // 0 it covers another 0.5 in the next half second, now at z = 10.
  crate.GetTransform().SetPosition({0, 0, 10});
  world.RunFor(0.5f, kStep);
  ExpectNear(PositionOf(crate), {0.5f, 0, 10}, 1e-3f);
}

TEST_F(PhysicsTest, RigidBodyDisabledStopsAndResumesWithItsVelocity) {
  BoxCollider& crate = Box("crate", {0, 0, 0}, {1, 1, 1});
  RigidBody& body = crate.Owner().Add<RigidBody>();
  body.SetUseGravity(false);
  body.SetVelocity({0, 0, 2});
  world.RunFor(0.5f, kStep);
  // The speed of 2 gives one unit per half second. The crate reaches z = 1, must stay there while
  // inactive, and goes on to z = 2 once reactivated, without its velocity being set again.
  crate.Owner().SetActive(false);
  world.RunFor(0.5f, kStep);
  ExpectNear(PositionOf(crate), {0, 0, 1}, 1e-3f);
  crate.Owner().SetActive(true);
  world.RunFor(0.5f, kStep);
  ExpectNear(PositionOf(crate), {0, 0, 2}, 1e-3f);
}

// The parameter says whether rotation is frozen about all three axes.
class PhysicsFrozenRotation : public PhysicsTest, public testing::WithParamInterface<bool> {};

TEST_P(PhysicsFrozenRotation, OffCentreKnockTurnsOnlyAFreeBody) {
  const bool frozen = GetParam();
  // The obstacle catches the lower part of the crate, which tips it over unless frozen.
  Box("kerb", {3, -0.6f, 0}, {1, 1, 4});
  // The kerb's top is at y = -0.1 and the crate spans -0.5 to 0.5, so they meet below the crate's
  // centre. Gravity is switched off below, which leaves the knock as the cause of turning.
  BoxCollider& crate = Box("crate", {0, 0, 0}, {1, 1, 1});
  RigidBody& body = crate.Owner().Add<RigidBody>();
  body.SetUseGravity(false);
  body.SetFrozenRotation({frozen, frozen, frozen});
  body.SetVelocity({4, 0, 0});
  world.RunFor(1.0f, kStep);

  // The crate starts unrotated, so the angle of its rotation is the whole turn in radians,
  // whichever axis it went about.
  const float turned = glm::angle(crate.GetTransform().Rotation());
  if (frozen) {
    EXPECT_LT(turned, 1e-5f);
    EXPECT_EQ(body.AngularVelocity(), Vec3(0, 0, 0));
    // The kerb's near face is at x = 2.5 and the crate's half width is 0.5, so contact comes with
    // the centre at x = 2. Unhindered, the crate would have reached 4.
    EXPECT_LT(PositionOf(crate).x, 2.1f) << "the kerb must have stopped the crate";
  } else {
    EXPECT_GT(turned, 0.05f);
  }
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsFrozenRotation, testing::Bool());

TEST_F(PhysicsTest, LayersSwitchedApartPassThroughEachOther) {
  // Register returns the index that object layers and collision rules are expressed in.
  const int ghost = Layers::Register(world, "Ghost");
  Box("ground", {0, -0.5f, 0}, {20, 1, 20});
  BoxCollider& crate = Box("crate", {0, 3, 0}, {1, 1, 1}, ghost);
  crate.Owner().Add<RigidBody>();
  physics.SetLayersCollide(0, ghost, false);
  // Asked with the two layers swapped, since the rule holds for the pair in either order.
  EXPECT_FALSE(physics.LayersCollide(ghost, 0));
  world.RunFor(1.5f, kStep);
  // The ground slab spans y = -1 to 0. A crate that had landed would rest at 0.5; being below -1
  // shows its centre went right through.
  EXPECT_LT(PositionOf(crate).y, -1.0f);
}

// ---- queries ----

struct RayCase {
  // Becomes part of the test's name, where GoogleTest accepts just letters, digits and
  // underscores.
  const char* name;
  Vec3 origin;
  // Need not have unit length. A zero vector is accepted too, and finds nothing.
  Vec3 direction;
  float maxDistance;
  std::vector<std::string> layers;  // empty: every layer
  QueryTriggers triggers;
  // When this is null the point, normal and distance that follow are not checked.
  const char* expected;  // null: nothing
  Vec3 point;
  Vec3 normal;
  float distance;
};

class PhysicsRaycastScene : public PhysicsTest {
 protected:
  void SetUp() override {
    // "Ignored" is just a layer name and has no effect by itself: with a full mask the roof is hit
    // like anything else.
    const int ignored = Layers::Register(world, "Ignored");
    const int ground = Layers::Register(world, "Ground");
    Box("zone", {0, 7, 0}, {1, 1, 1}).SetTrigger(true);
    Box("roof", {0, 5, 0}, {1, 1, 1}, ignored);
    Box("floor", {0, 2, 0}, {4, 1, 4}, ground);
    Make("ball", {0, 0, 0}).Add<host::SphereCollider>().SetRadius(0.5f);
  }
};

class PhysicsRaycast : public PhysicsRaycastScene, public testing::WithParamInterface<RayCase> {};

TEST_P(PhysicsRaycast, HitsTheNearestColliderTheMaskAndTriggerRuleAllow) {
  const RayCase& c = GetParam();
  LayerMask mask = LayerMask::All();
  if (!c.layers.empty()) {
    // Named layers are added to an empty mask; starting from the full one would leave nothing to
    // filter.
    mask = LayerMask::None();
    for (const std::string& name : c.layers)
      mask = mask | LayerMask::Of(Layers::IndexOf(world, name));
  }
  auto hit = physics.Raycast(c.origin, c.direction, c.maxDistance, mask, c.triggers);
  if (!c.expected) {
    // The message reads through `hit`, which is valid because GoogleTest evaluates it just when
    // the expectation fails, that is, when there is a hit.
    EXPECT_FALSE(hit) << "hit " << hit->collider->Owner().Name();
    return;
  }
  // Fatal on purpose: the lines below dereference `hit`.
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->Owner().Name(), c.expected);
  ExpectNear(hit->point, c.point, 2e-3f);
  ExpectNear(hit->normal, c.normal, 2e-3f);
  EXPECT_NEAR(hit->distance, c.distance, 2e-3f);
}

// If distances were counted in lengths of this vector, the roof would be reported at 2.25 instead
// of 4.5.
const Vec3 kDown{0, -2, 0};  // not unit: distances must still come out in metres

// Expected distances come from the tops listed at the scene. In StopsAtMaxDistance the mask leaves
// the zone and the ball: the zone is skipped as a trigger and the ball's top, 9.5 away, lies
// beyond the limit of 9. The side ray starts at x = -10 and meets the floor's face at x = -2,
// hence 8.
INSTANTIATE_TEST_SUITE_P(Physics, PhysicsRaycast,
                         testing::Values(RayCase{"SkipsTriggersByDefault",
                                                 {0, 10, 0},
                                                 kDown,
                                                 Physics::kUnlimited,
                                                 {},
                                                 QueryTriggers::Ignore,
                                                 "roof",
                                                 {0, 5.5f, 0},
                                                 {0, 1, 0},
                                                 4.5f},
                                         RayCase{"SeesTriggersWhenAsked",
                                                 {0, 10, 0},
                                                 kDown,
                                                 Physics::kUnlimited,
                                                 {},
                                                 QueryTriggers::Collide,
                                                 "zone",
                                                 {0, 7.5f, 0},
                                                 {0, 1, 0},
                                                 2.5f},
                                         RayCase{"SkipsMaskedLayers",
                                                 {0, 10, 0},
                                                 kDown,
                                                 Physics::kUnlimited,
                                                 {"Default", "Ground"},
                                                 QueryTriggers::Ignore,
                                                 "floor",
                                                 {0, 2.5f, 0},
                                                 {0, 1, 0},
                                                 7.5f},
                                         RayCase{"ReachesASphere",
                                                 {0, 10, 0},
                                                 kDown,
                                                 100,
                                                 {"Default"},
                                                 QueryTriggers::Ignore,
                                                 "ball",
                                                 {0, 0.5f, 0},
                                                 {0, 1, 0},
                                                 9.5f},
                                         RayCase{"StopsAtMaxDistance",
                                                 {0, 10, 0},
                                                 kDown,
                                                 9.0f,
                                                 {"Default"},
                                                 QueryTriggers::Ignore,
                                                 nullptr,
                                                 {},
                                                 {},
                                                 0},
                                         RayCase{"SideHitHasASideNormal",
                                                 {-10, 2, 1},
                                                 {1, 0, 0},
                                                 Physics::kUnlimited,
                                                 {},
                                                 QueryTriggers::Ignore,
                                                 "floor",
                                                 {-2, 2, 1},
                                                 {-1, 0, 0},
                                                 8.0f},
                                         RayCase{"ZeroDirectionFindsNothing",
                                                 {0, 10, 0},
                                                 {0, 0, 0},
                                                 Physics::kUnlimited,
                                                 {},
                                                 QueryTriggers::Collide,
                                                 nullptr,
                                                 {},
                                                 {},
                                                 0}),
                         [](const testing::TestParamInfo<RayCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(PhysicsRaycastScene, RaycastAllListsEveryColliderNearestFirst) {
  // Called with the default mask and trigger rule, which cover the roof's layer but leave out the
  // zone.
  auto hits = physics.RaycastAll({0, 10, 0}, kDown);
  std::vector<std::string> names;
  for (const auto& hit : hits) names.push_back(hit.collider->Owner().Name());
  EXPECT_EQ(names, (std::vector<std::string>{"roof", "floor", "ball"}));
  // Guards the indexing on the next line.
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_NEAR(hits[1].distance, 7.5f, 2e-3f);
}

TEST_F(PhysicsTest, StaticColliderIsQueriedWhereItsTransformIsNow) {
  SceneObject& carrier = Make("carrier", {0, 0, 0});
  SceneObject& tower = world.CreateObject("tower", &carrier.GetTransform());
  BoxCollider& box = tower.Add<BoxCollider>();
  const Vec3 above{5, 10, 0};
  // Querying at the old place first means the later queries must notice a move, not just a first
  // placement.
  ASSERT_TRUE(physics.Raycast({0, 10, 0}, {0, -1, 0}));
  EXPECT_FALSE(physics.Raycast(above, {0, -1, 0}));

  // Moved through its parent and stretched, without a frame in between.
  carrier.GetTransform().SetPosition({5, 0, 0});
  tower.GetTransform().SetLocalScale({1, 3, 1});
  // The unit box stretched three times in height reaches 1.5 above its centre, and the tower has
  // followed its parent to x = 5. Both changes must show although no frame has run since.
  auto hit = physics.Raycast(above, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &box);
  EXPECT_NEAR(hit->point.y, 1.5f, 2e-3f);
  ExpectNear(box.WorldBounds().max, {5.5f, 1.5f, 0.5f}, 1e-5f);
  // The place the tower left must be empty too, so the move leaves no copy behind.
  EXPECT_FALSE(physics.Raycast({0, 10, 0}, {0, -1, 0}));
}

TEST_F(PhysicsTest, CapsuleOverlapSeesMaskedLayersInCreationOrder) {
  const int ground = Layers::Register(world, "Ground");
  std::vector<SceneObject*> objects;
  // Colliders are added while the object is inactive, which puts off their joining the solver
  // until SetActive(true). That lets the loop below choose a joining order different from the
  // creation order.
  auto add = [&](const std::string& name, const Vec3& at, int layer, auto make) {
    SceneObject& object = Make(name, at, layer);
    object.SetActive(false);
    make(object);
    objects.push_back(&object);
  };
  add("crate", {0.5f, 0, 0}, 0, [](SceneObject& o) { o.Add<BoxCollider>(); });
  add("floor", {0, -0.3f, 0}, ground, [](SceneObject& o) { o.Add<BoxCollider>(); });
  add("zone", {0, 1, 0}, 0, [](SceneObject& o) { o.Add<host::SphereCollider>().SetTrigger(true); });
  add("far", {10, 0, 0}, 0, [](SceneObject& o) { o.Add<host::CapsuleCollider>(); });
  // Two ways of being absent are covered: this object becomes active but its collider is disabled,
  // while "asleep" has an enabled collider on an object that stays inactive. Both stand inside the
  // capsule queried below.
  add("off", {0, 0.5f, 0}, 0, [](SceneObject& o) { o.Add<BoxCollider>().SetEnabled(false); });
  add("asleep", {0, 0.5f, 0}, 0, [](SceneObject& o) { o.Add<BoxCollider>(); });
  add("pillar", {-0.6f, 1, 0}, 0, [](SceneObject& o) { o.Add<host::CapsuleCollider>(); });
  // Joining the solver in reverse, so its own order is not the creation order.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if ((*it)->Name() != "asleep") (*it)->SetActive(true);

  auto names = [](const std::vector<Collider*>& colliders) {
    std::vector<std::string> out;
    for (Collider* c : colliders) out.push_back(c->Owner().Name());
    return out;
  };
  const LayerMask defaultOnly = LayerMask::FromNames(world, {"Default"});
  // Without a trigger argument the overlap includes the trigger "zone", unlike the ray queries
  // above, which skip triggers by default.
  EXPECT_EQ(names(physics.OverlapCapsule({0, 0.5f, 0}, {0, 1.5f, 0}, 0.4f, defaultOnly)),
            (std::vector<std::string>{"crate", "zone", "pillar"}));
  EXPECT_EQ(names(physics.OverlapCapsule({0, 0.5f, 0}, {0, 1.5f, 0}, 0.4f, defaultOnly,
                                         QueryTriggers::Ignore)),
            (std::vector<std::string>{"crate", "pillar"}));
  // The floor's top is at y = 0.2, which is 0.3 below the capsule's lower end point and so within
  // its radius of 0.4. The mask alone kept it out of the earlier results.
  EXPECT_EQ(names(physics.OverlapCapsule({0, 0.5f, 0}, {0, 1.5f, 0}, 0.4f,
                                         LayerMask::FromNames(world, {"Default", "Ground"}))),
            (std::vector<std::string>{"crate", "floor", "zone", "pillar"}));
  // A capsule lying along X reaches the far one; a point-like capsule is a sphere.
  EXPECT_EQ(names(physics.OverlapCapsule({3, 0, 0}, {9.6f, 0, 0}, 0.2f, defaultOnly)),
            (std::vector<std::string>{"far"}));
  EXPECT_EQ(names(physics.OverlapSphere({0.1f, 1, 0}, 0.1f, defaultOnly)),
            (std::vector<std::string>{"zone"}));
}

TEST_F(PhysicsTest, OverlapOrderIsCreationOrderWhereverTheCollidersStand) {
  // Places and joining order scrambled, so that neither the solver's tree nor its insertion
  // order happens to match the order of creation.
  constexpr int kCount = 12;
  std::vector<SceneObject*> objects;
  std::vector<std::string> created;
  for (int i = 0; i < kCount; ++i) {
    // 7 and 12 share no factor, so the slots are a permutation: 0, 7, 2, 9, 4, 11 and so on.
    // Changing kCount to a multiple of 7 would put pebbles on top of each other.
    const int slot = (i * 7) % kCount;
    SceneObject& object =
        Make("pebble" + std::to_string(i), {slot * 0.5f - 3, 0, (slot % 3) * 0.3f});
    object.SetActive(false);
    object.Add<host::SphereCollider>().SetRadius(0.2f);
    objects.push_back(&object);
    created.push_back(object.Name());
  }
  // The same trick with 5 activates the pebbles in the order 0, 5, 10, 3, 8 and so on. A kCount
  // divisible by 5 would leave some of them inactive.
  for (int i = 0; i < kCount; ++i) objects[(i * 5) % kCount]->SetActive(true);

  std::vector<std::string> found;
  // Pebbles stand at x from -3 to 2.5 and z at 0, 0.3 or 0.6, at most 0.3 from the capsule's axis.
  // The whole set is therefore found and the comparison tests order alone.
  for (Collider* c : physics.OverlapCapsule({-3.5f, 0, 0.3f}, {3.5f, 0, 0.3f}, 0.5f))
    found.push_back(c->Owner().Name());
  EXPECT_EQ(found, created);
}

// ---- trigger contacts ----

TEST_F(PhysicsTest, TriggerContactIsToldOncePerBeginOnBothSides) {
  SceneObject& hero = Make("hero", {0, 0, 0});
  SceneObject& sword = world.CreateObject("sword", &hero.GetTransform());
  // Lifts the sword to the height of the enemy's centre, so moving the hero to x = 5 brings the
  // two together.
  sword.GetTransform().SetLocalPosition({0, 1, 0});
  auto& blade = sword.Add<host::SphereCollider>();
  blade.SetTrigger(true);
  auto& swordLog = sword.Add<ContactLog>();
  BoxCollider& enemy = Box("enemy", {5, 1, 0}, {1, 2, 1});
  auto& enemyLog = enemy.Owner().Add<ContactLog>();
  // A second log on the same object checks that the contact reaches both behaviours there, not
  // just the first.
  auto& enemySecondLog = enemy.Owner().Add<ContactLog>();
  auto heardBy = [](const ContactLog& log) { return log.heard; };
  using Names = std::vector<std::string>;

  world.RunFor(0.1f, kStep);
  EXPECT_TRUE(swordLog.heard.empty());

  // The hero carries the sword onto the enemy: neither has a body.
  hero.GetTransform().SetPosition({5, 0, 0});
  // Ten steps of overlap must yield a single entry, because a contact is reported when it begins
  // and not while it lasts.
  world.RunFor(0.2f, kStep);
  EXPECT_EQ(heardBy(swordLog), (Names{"enemy"}));
  EXPECT_EQ(heardBy(enemyLog), (Names{"sword"}));
  EXPECT_EQ(heardBy(enemySecondLog), (Names{"sword"}));

  // Stepping away for five steps ends the contact, so the return counts as a new beginning and
  // adds a second entry on either side.
  hero.GetTransform().SetPosition({0, 0, 0});
  world.RunFor(0.1f, kStep);
  hero.GetTransform().SetPosition({5, 0, 0});
  world.RunFor(0.1f, kStep);
  EXPECT_EQ(heardBy(swordLog), (Names{"enemy", "enemy"}));
  EXPECT_EQ(heardBy(enemyLog), (Names{"sword", "sword"}));

  // With the blade disabled, the same trip away and back must leave both counts at two.
  blade.SetEnabled(false);
  hero.GetTransform().SetPosition({0, 0, 0});
  world.RunFor(0.1f, kStep);
  hero.GetTransform().SetPosition({5, 0, 0});
  world.RunFor(0.1f, kStep);
  EXPECT_EQ(swordLog.heard.size(), 2u);
  EXPECT_EQ(enemyLog.heard.size(), 2u);
  auto hit = physics.Raycast({5, 10, 0}, {0, -1, 0}, Physics::kUnlimited, LayerMask::All(),
                             QueryTriggers::Collide);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &enemy) << "a disabled trigger is not there for rays either";
}

TEST_F(PhysicsTest, BodyFallingThroughATriggerIsToldOnce) {
  // The zone spans y = 1.5 to 2.5, so the crate overlaps it while its centre falls from 3 to 1,
  // over several steps. At rest on the ground the crate is clear of it again.
  BoxCollider& zone = Box("zone", {0, 2, 0}, {4, 1, 4});
  zone.SetTrigger(true);
  auto& zoneLog = zone.Owner().Add<ContactLog>();
  Box("ground", {0, -0.5f, 0}, {20, 1, 20});
  BoxCollider& crate = Box("crate", {0, 5, 0}, {1, 1, 1});
  crate.Owner().Add<RigidBody>();
  auto& crateLog = crate.Owner().Add<ContactLog>();

  world.RunFor(2.0f, kStep);
  EXPECT_EQ(zoneLog.heard, (std::vector<std::string>{"crate"}));
  // Landing on the ground adds no entry: neither the crate nor the ground is a trigger.
  EXPECT_EQ(crateLog.heard, (std::vector<std::string>{"zone"}));
  EXPECT_NEAR(PositionOf(crate).y, 0.5f, 0.03f) << "a trigger must not hold the crate up";
}

TEST_F(PhysicsTest, ATriggerCarriedByABodyMeetsWhatItsNewPlaceTouchesInTheSameStep) {
  // The start at x = 0.05 keeps the sensor off the exact touching distance. From 0 it would stand
  // at 0.8 after four steps, a gap of 0.2 that rounding could tip either way.
  BoxCollider& crate = Box("crate", {0.05f, 0, 0}, {0.2f, 0.2f, 0.2f});
  auto& body = crate.Owner().Add<RigidBody>();
  body.SetUseGravity(false);
  SceneObject& sensor = world.CreateObject("sensor", &crate.GetTransform());
  sensor.GetTransform().SetLocalPosition({0, -3, 0});  // the crate itself passes far above
  auto& sphere = sensor.Add<host::SphereCollider>();
  sphere.SetRadius(0.1f);
  sphere.SetTrigger(true);
  auto& log = sensor.Add<ContactLog>();
  Box("post", {1, -3, 0}, {0.2f, 0.2f, 0.2f});
  body.SetVelocity({10, 0, 0});  // 0.2 a step

  bool met = false;
  // Stops at the first meeting, because the log keeps its entry after the sensor has moved on and
  // `met` would then no longer follow the gap.
  for (int frame = 0; frame < 8 && !met; ++frame) {
    world.RunFor(kStep, kStep);
    const float gap = std::abs(sensor.GetTransform().Position().x - 1.0f);
    met = !log.heard.empty();
    // Sphere radius 0.1 plus half the post's width makes 0.2. The sensor stands at 0.65 after
    // three steps and 0.85 after four, so the contact is due in frame 3; comparing for equality
    // catches a report that comes a step early or late.
    EXPECT_EQ(met, gap < 0.2f) << "frame " << frame << ", sensor " << gap << " from the post";
  }
  EXPECT_TRUE(met);
}

struct DestroyCase {
  const char* name;
  bool swordDestroysEnemiesAtOnce;  // otherwise everyone destroys itself at the end of frame
  // Number of contacts each side is expected to have been told about.
  std::size_t swordHeard, firstEnemyHeard, secondEnemyHeard;
};

class PhysicsDestroyInContact : public PhysicsTest,
                                public testing::WithParamInterface<DestroyCase> {};

TEST_P(PhysicsDestroyInContact, DestroyingFromAContactCallbackIsSafe) {
  const DestroyCase& c = GetParam();
  // The enemies cover z from -0.5 to 0.5 and from 0 to 1. The blade, moved to z = 0.25, touches
  // both at once, so one contact is still waiting when the first callback destroys things.
  BoxCollider& first = Box("first", {5, 0, 0}, {1, 1, 1});
  BoxCollider& second = Box("second", {5, 0, 0.5f}, {1, 1, 1});
  auto& firstLog = first.Owner().Add<ContactLog>();
  auto& secondLog = second.Owner().Add<ContactLog>();
  BoxCollider& blade = Box("sword", {0, 0, 0}, {1, 1, 1});
  blade.SetTrigger(true);
  auto& swordLog = blade.Owner().Add<ContactLog>();

  // A Ref turns false once its object is destroyed, which makes it usable in the callback and in
  // the checks at the end, where a plain reference would dangle.
  std::vector<host::Ref<SceneObject>> enemies{first.Owner(), second.Owner()};
  std::size_t heard[3] = {};
  if (c.swordDestroysEnemiesAtOnce) {
    swordLog.onContact = [&](Collider&) {
      for (auto& enemy : enemies)
        if (enemy) world.DestroyNow(*enemy);
    };
  } else {
    // Destroy takes effect at the end of the frame, so both contacts are still delivered in full:
    // the sword hears two and each enemy one. `log` is captured by value because the loop variable
    // changes.
    for (ContactLog* log : {&firstLog, &secondLog, &swordLog})
      log->onContact = [&world = world, log](Collider&) { world.Destroy(log->Owner()); };
  }
  // Counts outlive the logs, which may be destroyed.
  auto count = [&heard](ContactLog& log, int slot) {
    // Wraps the callback already installed, so count must run after the assignments above; a later
    // assignment would drop the counter.
    auto inner = std::move(log.onContact);
    log.onContact = [&heard, slot, inner](Collider& other) {
      // Counted before the inner callback, which may destroy objects.
      ++heard[slot];
      if (inner) inner(other);
    };
  };
  count(swordLog, 0);
  count(firstLog, 1);
  count(secondLog, 2);

  blade.GetTransform().SetPosition({5, 0, 0.25f});
  world.RunFor(0.2f, kStep);
  EXPECT_EQ(heard[0], c.swordHeard);
  EXPECT_EQ(heard[1], c.firstEnemyHeard);
  EXPECT_EQ(heard[2], c.secondEnemyHeard);
  EXPECT_FALSE(enemies[0]);
  EXPECT_FALSE(enemies[1]);
  // In the first case the sword is still standing here, but as a trigger it is skipped by default.
  EXPECT_FALSE(physics.Raycast({5, 10, 0}, {0, -1, 0}));
  // Destroying the enemies at once leaves the sword's collider; in the other case the sword
  // destroys itself as well.
  EXPECT_EQ(physics.ColliderCount(), c.swordDestroysEnemiesAtOnce ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsDestroyInContact,
                         testing::Values(
                             // The first contact's enemy side is told before the sword destroys
                             // both; the second contact is dropped.
                             DestroyCase{"OthersDestroyedAtOnce", true, 1, 1, 0},
                             DestroyCase{"SelvesDestroyedAtEndOfFrame", false, 2, 1, 1}),
                         [](const testing::TestParamInfo<DestroyCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- bad input ----

TEST_F(PhysicsTest, BadSettingsAreRefusedWithAMessage) {
  SceneObject& object = Make("statue", {0, 0, 0});
  auto& mesh = object.Add<host::MeshCollider>();
  auto& sphere = object.Add<host::SphereCollider>();
  auto& body = object.Add<RigidBody>();
  // Pairs a refused call with a piece of the error it must log.
  struct Case {
    const char* fragment;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"index 2 is 7 but there are only 3 vertices",
       [&] {
         EXPECT_FALSE(mesh.SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7}));
       }},
      {"4 indices do not make whole triangles",
       [&] {
         // Three indices make a triangle, so four leave one over, even though each of them names
         // an existing vertex.
         EXPECT_FALSE(mesh.SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2, 0}));
       }},
      {"radius of the collider on 'statue' must be zero or more, got -1",
       [&] { sphere.SetRadius(-1); }},
      {"mass of the rigid body on 'statue' must be above zero, got 0", [&] { body.SetMass(0); }},
      {"unknown physics layer 'Grund'",
       [&] {
         LayerMask::FromNames(world, {"Default", "Grund"});
       }},
      {"radius above zero",
       [&] {
         // A query needs a radius above zero, whereas the message for a collider's radius allows
         // zero.
         physics.OverlapSphere({0, 0, 0}, 0);
       }},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case keeps an error logged by one from satisfying the next.
    host::LogCapture capture;
    c.act();
    EXPECT_TRUE(capture.ContainsError(c.fragment)) << c.fragment;
  }
  // Refused values must leave the previous state alone: no triangles, radius 0.5 and mass 1, which
  // nothing in this test has set successfully.
  EXPECT_EQ(mesh.TriangleCount(), 0u);
  EXPECT_EQ(sphere.Radius(), 0.5f);
  EXPECT_EQ(body.Mass(), 1.0f);
  host::LogCapture quiet;
  // An unknown name is left out of the mask, while "Default", layer 0, is kept.
  EXPECT_EQ(LayerMask::FromNames(world, {"Default", "Grund"}), LayerMask::Of(0));
}

}  // namespace
