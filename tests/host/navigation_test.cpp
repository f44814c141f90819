/*
 * Checks the baking of walkable meshes from boxes, the planning of paths over them and the walking
 * of agents along those paths. Tests build a NavGeometry, bake it into the Navigation that belongs
 * to the fixture's World, then query that Navigation directly or step the World frame by frame and
 * watch where agents end up. A bake has to come before queries and obstacles, since with no mesh
 * both are refused. World, Navigation and a reusable NavPath are fixture members, so steps within
 * a test build on one another, while each test starts with a fresh set. Expected values are mostly
 * bounds worked out from the box sizes, because the mesh only approximates the geometry.
 */
#include "host/navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/log.h"
#include "host/world.h"

namespace {

using host::NavAgent;
using host::NavGeometry;
using host::Navigation;
using host::NavPath;
using host::NavPathStatus;
using host::Vec3;

// Fixed step for the simulated world, so a loop of 60 * n frames covers n seconds of walking
// however long the test itself takes to run.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kBridgeArea = 1;
// Area masks carry one bit per area id, so an id has to be shifted into place before it is passed
// as a mask.
constexpr int kGroundOnly = 1 << host::kNavGround;

// Height is left out because the walkable surface may sit a little off the baked ground, which
// would spoil tight distance checks.
float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Two 16 x 16 grounds (tops at y = 0) with a 4-unit gap between x = -2 and x = 2, and
// optionally a 3-wide bridge across it at z = 0.
NavGeometry Grounds(bool bridge, int bridgeArea = kBridgeArea) {
  NavGeometry geometry;
  // A box is given by its centre and full size: this one spans x -18 to -2 and z -8 to 8, and its
  // top is at -0.5 + 1 / 2 = 0.
  geometry.AddBox({-10, -0.5f, 0}, {16, 1, 16});
  geometry.AddBox({10, -0.5f, 0}, {16, 1, 16});
  // Six units long for a gap of four, so the bridge overlaps each ground by one unit. Its top is
  // at -0.25 + 0.5 / 2 = 0, flush with both grounds, so there is no step to climb.
  if (bridge) geometry.AddBox({0, -0.25f, 0}, {6, 0.5f, 3}, host::QuatIdentity(), bridgeArea);
  return geometry;
}

// Every point of the path that hangs over the gap must be on a bridge: |z| within `halfWidth`
// of `bridgeZ`.
void ExpectGapCrossedOnBridge(const NavPath& path, float bridgeZ, float halfWidth = 1.5f) {
  // Counts the samples that fall over the gap. Without it, a path that stays on one side would
  // pass with nothing checked.
  int overGap = 0;
  for (std::size_t i = 1; i < path.corners.size(); ++i) {
    // Corners alone would miss a leg that cuts across the gap between two valid corners, so each
    // leg is sampled at 41 points, both ends included.
    for (int k = 0; k <= 40; ++k) {
      const Vec3 p = glm::mix(path.corners[i - 1], path.corners[i], k / 40.0f);
      if (std::abs(p.x) >= 2) continue;
      ++overGap;
      EXPECT_LE(std::abs(p.z - bridgeZ), halfWidth) << "point (" << p.x << ", " << p.z << ")";
    }
  }
  EXPECT_GT(overGap, 0) << "the path never crossed the gap";
}

// Gives each test its own world with no mesh baked yet. The member order matters: nav is looked up
// from world, so world has to be constructed first.
class NavigationTest : public testing::Test {
 protected:
  // ASSERT_TRUE returns from the function it stands in, which is why this helper is void. A failed
  // bake is recorded as a fatal failure, but the calling test carries on with its next line.
  void Bake(const NavGeometry& geometry) { ASSERT_TRUE(nav.Bake(geometry)); }

  host::World world;
  Navigation& nav = Navigation::Of(world);
  NavPath path;
};

// ---- paths ----

TEST_F(NavigationTest, BridgeJoinsTwoGroundsIntoOneCompletePath) {
  Bake(Grounds(true));
  // Looking the Navigation up again has to give the same object, or the fixture's reference and
  // the agents in the world could work on different meshes.
  EXPECT_EQ(&Navigation::Of(world), &nav);
  EXPECT_GT(nav.PolygonCount(), 0);
  const Vec3 from{-12, 0, 6}, to{12, 0, 6};
  ASSERT_TRUE(nav.CalculatePath(from, to, host::kNavAllAreas, path));
  EXPECT_EQ(path.status, NavPathStatus::Complete);
  ASSERT_GE(path.corners.size(), 3u);  // the straight line would cross the gap
  EXPECT_LT(Flat(path.corners.front(), from), 0.05f);
  EXPECT_LT(Flat(path.corners.back(), to), 0.05f);
  for (const Vec3& corner : path.corners) EXPECT_NEAR(corner.y, 0, 0.25f);
  ExpectGapCrossedOnBridge(path, 0);
  // Both ends are at z = 6 while the bridge reaches only to z = 1.5, so the detour has to be
  // longer than the straight 24 units.
  EXPECT_GT(path.Length(), Flat(from, to));
}

TEST_F(NavigationTest, RebakingWithoutTheBridgeLeavesOnlyAPartialPath) {
  Bake(Grounds(true));
  // The generation number is how a holder of older results can tell that the mesh has changed. It
  // is compared for inequality, so nothing here relies on how it counts.
  const std::uint32_t before = nav.MeshGeneration();
  Bake(Grounds(false));
  EXPECT_NE(nav.MeshGeneration(), before);
  // A partial path still counts as found: the call returns true and the corners lead as far as the
  // mesh allows.
  ASSERT_TRUE(nav.CalculatePath({-12, 0, 6}, {12, 0, 6}, host::kNavAllAreas, path));
  EXPECT_EQ(path.status, NavPathStatus::Partial);
  ASSERT_FALSE(path.corners.empty());
  EXPECT_LT(path.corners.back().x, -1.5f);  // ends at the near edge of the gap
}

TEST_F(NavigationTest, AreaMaskDecidesWhetherTheBridgeMayBeUsed) {
  Bake(Grounds(true));
  struct Case {
    const char* name;
    int mask;
    NavPathStatus expected;
  };
  const Case cases[] = {
      {"ground only", kGroundOnly, NavPathStatus::Partial},
      {"ground and bridge", kGroundOnly | (1 << kBridgeArea), NavPathStatus::Complete},
      {"every area", host::kNavAllAreas, NavPathStatus::Complete},
      {"bridge only", 1 << kBridgeArea, NavPathStatus::Invalid},  // the start is on ground
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The return value is not asserted because it differs between rows: an Invalid path returns
    // false. The status tells the outcomes apart.
    nav.CalculatePath({-12, 0, 0}, {12, 0, 0}, c.mask, path);
    EXPECT_EQ(path.status, c.expected);
  }
}

TEST_F(NavigationTest, TargetsThatCannotBeStoodOnAreNeverComplete) {
  // The start ground ends at z = 8 and the island begins at z = 18, so no walkable surface joins
  // them. The obstacle covers x -11 to -9 and z -5 to -3, which puts the target at (-10, 0, -4) in
  // the middle of its footprint. The two edge rows bracket the tolerance: 0.3 inside the ground's
  // end is still complete, 1.5 beyond it is not.
  NavGeometry geometry = Grounds(true);
  geometry.AddBox({0, -0.5f, 20}, {4, 1, 4});  // an island north of the gap
  geometry.AddObstacleBox({-10, 1, -4}, {2, 2, 2});
  Bake(geometry);
  struct Case {
    const char* name;
    Vec3 from, to;
    NavPathStatus expected;
  };
  const Case cases[] = {
      {"target on an island", {-12, 0, 0}, {0, 0, 20}, NavPathStatus::Partial},
      {"target far off the mesh", {-12, 0, 0}, {100, 0, 100}, NavPathStatus::Partial},
      {"target just past the edge", {-12, 0, 0}, {-12, 0, 9.5f}, NavPathStatus::Partial},
      {"target high above the ground", {-12, 0, 0}, {-12, 3, 4}, NavPathStatus::Partial},
      {"target inside an obstacle", {-12, 0, 0}, {-10, 0, -4}, NavPathStatus::Partial},
      {"start off the mesh", {0, 0, 12}, {12, 0, 0}, NavPathStatus::Invalid},
      {"start far below", {-12, -20, 0}, {12, 0, 0}, NavPathStatus::Invalid},
      {"target near the edge", {-12, 0, 0}, {-12, 0, 7.7f}, NavPathStatus::Complete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool found = nav.CalculatePath(c.from, c.to, host::kNavAllAreas, path);
    EXPECT_EQ(path.status, c.expected);
    // Return value, status and corners have to agree: an Invalid path returns false and leaves no
    // corners, even though the same path object held corners from the row before.
    EXPECT_EQ(found, c.expected != NavPathStatus::Invalid);
    EXPECT_EQ(path.corners.empty(), c.expected == NavPathStatus::Invalid);
  }
}

TEST_F(NavigationTest, ObstaclesAreWalkedAroundWhateverTheirHeight) {
  // A low obstacle is under the climb height and would be stepped onto if it were plain
  // geometry; as an obstacle it must block all the same.
  for (float height : {0.2f, 2.0f}) {
    SCOPED_TRACE("obstacle height " + std::to_string(height));
    NavGeometry geometry;
    geometry.AddBox({0, -0.5f, 0}, {20, 1, 20});
    // Centring the box at half its height rests its underside on the ground at y = 0 for both
    // heights.
    geometry.AddObstacleBox({0, height / 2, 0}, {2, height, 6}, host::EulerDegrees(0, 30, 0));
    Bake(geometry);
    ASSERT_TRUE(nav.CalculatePath({-6, 0, 0}, {6, 0, 0}, host::kNavAllAreas, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_GE(path.corners.size(), 3u);
    // The straight walk is 12 units, so anything above 12.5 shows a real detour and not just a
    // bent line.
    EXPECT_GT(path.Length(), 12.5f);
    // Sampling right at the obstacle's top finds nothing, so the top has not become a walkable
    // surface of its own.
    EXPECT_FALSE(nav.SamplePosition({0, height, 0}, 0.5f).has_value());
    // No point of the path lies within the obstacle's footprint.
    const host::Quat inverse = glm::inverse(host::EulerDegrees(0, 30, 0));
    for (std::size_t i = 1; i < path.corners.size(); ++i) {
      for (int k = 0; k <= 40; ++k) {
        // Turning a point back by the box's rotation lines the box up with the axes, so its
        // footprint is simply |x| < 1 and |z| < 3. No shift is needed because the box is centred
        // on the origin in x and z.
        const Vec3 local = inverse * glm::mix(path.corners[i - 1], path.corners[i], k / 40.0f);
        EXPECT_FALSE(std::abs(local.x) < 1 && std::abs(local.z) < 3)
            << "through the obstacle at local (" << local.x << ", " << local.z << ")";
      }
    }
  }
}

TEST_F(NavigationTest, RampLeadsUpToAPlatformThatIsOtherwiseOutOfReach) {
  const float angle = std::atan2(2.0f, 7.0f);  // rises 2 over 7 units, from x = 3 to x = 10
  // Unit normal of the ramp's upper face. It leans towards negative x because the ramp climbs
  // towards positive x.
  const Vec3 normal{-std::sin(angle), std::cos(angle), 0};
  for (bool withRamp : {true, false}) {
    SCOPED_TRACE(withRamp ? "with the ramp" : "without the ramp");
    NavGeometry geometry;
    geometry.AddBox({0, -0.5f, 0}, {20, 1, 10});
    geometry.AddBox({13, 1, 0}, {6, 2, 6});  // top at y = 2
    // The point (6.5, 1) is halfway up the slope from (3, 0) to (10, 2). Moving the centre half
    // the thickness, 0.2, against the normal makes the upper face run through that line. The slope
    // is about 7.28 long, so a length of 7.6 overlaps ground and platform slightly at the ends.
    if (withRamp)
      geometry.AddBox(Vec3{6.5f, 1, 0} - normal * 0.2f, {7.6f, 0.4f, 3},
                      host::EulerDegrees(0, 0, glm::degrees(angle)));
    Bake(geometry);
    ASSERT_TRUE(nav.CalculatePath({-5, 0, 0}, {13, 2, 0}, host::kNavAllAreas, path));
    EXPECT_EQ(path.status, withRamp ? NavPathStatus::Complete : NavPathStatus::Partial);
    if (withRamp) {
      EXPECT_NEAR(path.corners.back().y, 2, 0.2f);
    }
  }
}

TEST_F(NavigationTest, AreaCostsSteerPathsOntoTheCheaperBridge) {
  NavGeometry geometry = Grounds(true, 1);
  // The second bridge covers z 4.5 to 7.5. Walks start and end at z = 3, midway between the
  // bridges at 0 and 6, so distance favours neither and the area cost decides.
  geometry.AddBox({0, -0.25f, 6}, {6, 0.5f, 3}, host::QuatIdentity(), 2);
  Bake(geometry);
  struct Case {
    float bridgeAtZero, bridgeAtSix, takenZ;
  };
  for (const Case& c : {Case{20, 1, 6}, Case{1, 20, 0}}) {
    SCOPED_TRACE("expected over the bridge at z = " + std::to_string(c.takenZ));
    // Costs stay set on the Navigation between rows, so both are written each time. The second row
    // swaps them, which also shows that a new cost takes effect without another bake.
    ASSERT_TRUE(nav.SetAreaCost(1, c.bridgeAtZero));
    ASSERT_TRUE(nav.SetAreaCost(2, c.bridgeAtSix));
    EXPECT_EQ(nav.AreaCost(1), c.bridgeAtZero);
    nav.CalculatePath({-12, 0, 3}, {12, 0, 3}, host::kNavAllAreas, path);
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    ExpectGapCrossedOnBridge(path, c.takenZ);
  }

  host::LogCapture capture;
  // Area ids run from 0, so the count itself is the first one out of range. A cost of 0.5 is
  // refused although 1 was accepted above. Each refusal logs one error and returns false.
  EXPECT_FALSE(nav.SetAreaCost(host::kNavAreaCount, 2));
  EXPECT_FALSE(nav.SetAreaCost(1, 0.5f));
  EXPECT_EQ(capture.Errors().size(), 2u);
}

TEST_F(NavigationTest, ReusedPathKeepsItsCornerStorage) {
  Bake(Grounds(true));
  nav.CalculatePath({-12, 0, 6}, {12, 0, 6}, host::kNavAllAreas, path);
  ASSERT_GE(path.corners.size(), 3u);
  // The longer path is planned first so that its buffer is large enough for the two-corner path
  // that follows. An unchanged data pointer then shows that the vector was refilled and not
  // reallocated.
  const Vec3* storage = path.corners.data();
  nav.CalculatePath({-12, 0, 0}, {-4, 0, 0}, host::kNavAllAreas, path);
  EXPECT_EQ(path.status, NavPathStatus::Complete);
  EXPECT_EQ(path.corners.size(), 2u);
  EXPECT_EQ(path.corners.data(), storage);
}

TEST_F(NavigationTest, SamplePositionFindsTheNearestPointWithinReach) {
  Bake(Grounds(true));
  // The point floats 1 unit above the ground, so a reach of 1.5 finds the surface below while 0.5
  // falls short. Reach therefore counts height as well as flat distance.
  const auto above = nav.SamplePosition({-5, 1, 3}, 1.5f);
  ASSERT_TRUE(above.has_value());
  EXPECT_NEAR(above->x, -5, 0.01f);
  EXPECT_NEAR(above->y, 0, 0.2f);
  EXPECT_NEAR(above->z, 3, 0.01f);
  EXPECT_FALSE(nav.SamplePosition({-5, 1, 3}, 0.5f).has_value());
  const auto offEdge = nav.SamplePosition({-5, 0, 8.5f}, 2);  // ground ends at z = 8
  ASSERT_TRUE(offEdge.has_value());
  EXPECT_LT(offEdge->z, 8);
  // The mask applies to sampling as it does to paths: the ground directly underfoot does not count
  // when only the bridge area is asked for.
  EXPECT_FALSE(nav.SamplePosition({-5, 0, 0}, 2, 1 << kBridgeArea).has_value());
  EXPECT_TRUE(nav.SamplePosition({0, 0, 0}, 0.5f, 1 << kBridgeArea).has_value());
}

// ---- placed obstacles ----

// A tower-sized box in the way of a straight walk across open ground.
const host::NavObstacle kTower{{0, 1, 0}, {1.8f, 2, 1.8f}, host::QuatIdentity()};

// How far `point` stands from the box's footprint, seen from above.
float FromFootprint(const host::NavObstacle& box, Vec3 point) {
  // In the box's own frame the distance on each axis is whatever lies beyond half the size, or 0
  // within it. For a 1.8 wide box, a local point at (2, 1.5) is 1.1 and 0.6 outside, about 1.25 in
  // all. A point inside or on the border gives 0.
  const Vec3 local = glm::inverse(box.rotation) * (point - box.center);
  return std::hypot(std::max(0.0f, std::abs(local.x) - box.size.x / 2),
                    std::max(0.0f, std::abs(local.z) - box.size.z / 2));
}

// No point of the path comes within `clearance` of the box's footprint.
void ExpectPathAround(const NavPath& path, const host::NavObstacle& box, float clearance) {
  // A path with fewer than two corners has no legs and passes untested, so the caller has to check
  // the corner count itself.
  for (std::size_t i = 1; i < path.corners.size(); ++i) {
    for (int k = 0; k <= 40; ++k) {
      const Vec3 p = glm::mix(path.corners[i - 1], path.corners[i], k / 40.0f);
      EXPECT_GE(FromFootprint(box, p), clearance) << "at (" << p.x << ", " << p.z << ")";
    }
  }
}

TEST_F(NavigationTest, PlacedObstacleIsWalkedRoundUntilItIsRemoved) {
  NavGeometry geometry;
  geometry.AddBox({0, -0.5f, 0}, {20, 1, 20});
  Bake(geometry);
  const Vec3 from{-6, 0, 0.3f}, to{6, 0, 0.3f};
  ASSERT_TRUE(nav.CalculatePath(from, to, host::kNavAllAreas, path));
  // Two corners mean a straight walk. This is the baseline: the extra corners seen later can then
  // be put down to the obstacle.
  ASSERT_EQ(path.corners.size(), 2u);
  const std::uint32_t before = nav.MeshGeneration();

  const std::uint32_t id = nav.AddObstacle(kTower);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(nav.ObstacleCount(), 1u);
  ASSERT_TRUE(nav.CalculatePath(from, to, host::kNavAllAreas, path));
  // Compared after the next path query, not straight after AddObstacle, so the test requires the
  // mesh to have changed by the time it is used and says nothing about when it is rebuilt.
  EXPECT_NE(nav.MeshGeneration(), before);
  EXPECT_EQ(path.status, NavPathStatus::Complete);
  EXPECT_GE(path.corners.size(), 3u);
  // The agent radius is kept from it, less what outlining the mesh rounds off.
  ExpectPathAround(path, kTower, 0.1f);
  EXPECT_FALSE(nav.SamplePosition({0, 0, 0}, 0.5f).has_value());

  EXPECT_TRUE(nav.RemoveObstacle(id));
  // An id can be used once: removing it again reports false and leaves the count alone.
  EXPECT_FALSE(nav.RemoveObstacle(id));
  EXPECT_EQ(nav.ObstacleCount(), 0u);
  ASSERT_TRUE(nav.CalculatePath(from, to, host::kNavAllAreas, path));
  EXPECT_EQ(path.corners.size(), 2u);

  // A new bake is a new map: what was placed on the old one is gone.
  nav.AddObstacle(kTower);
  Bake(geometry);
  EXPECT_EQ(nav.ObstacleCount(), 0u);
  ASSERT_TRUE(nav.CalculatePath(from, to, host::kNavAllAreas, path));
  EXPECT_EQ(path.corners.size(), 2u);

  host::LogCapture capture;
  // Id 0 means the obstacle was not placed, once for a negative size and once because Clear has
  // left no mesh to place it on. Each refusal logs one error.
  EXPECT_EQ(nav.AddObstacle({{0, 1, 0}, {-1, 2, 1}, host::QuatIdentity()}), 0u);
  nav.Clear();
  EXPECT_EQ(nav.AddObstacle(kTower), 0u);
  EXPECT_EQ(capture.Errors().size(), 2u);
}

// What stands on a placed obstacle (a tower under attack) is reached at the obstacle's edge on
// the side it is approached from, and the agent walks on until its stopping distance.
TEST_F(NavigationTest, TargetOnAPlacedObstacleIsReachedFromTheNearSide) {
  NavGeometry geometry;
  geometry.AddBox({0, -0.5f, 0}, {20, 1, 20});
  Bake(geometry);
  nav.AddObstacle(kTower);
  struct Case {
    const char* name;
    Vec3 from;
  };
  const Case cases[] = {
      {"from the west", {-6, 0, 0.5f}},
      {"from the north-east", {5, 0, 6}},
      {"from the south", {0.4f, 0, -7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(nav.CalculatePath(c.from, {0, 0, 0}, host::kNavAllAreas, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    // With this flag set, the last corner is the target itself, inside the box and off the mesh.
    // The corner before it is the last point that can be walked to.
    EXPECT_TRUE(path.endsInsideObstacle);
    EXPECT_LT(Flat(path.corners.back(), {0, 0, 0}), 1e-3f);
    // The last point on the mesh is on the near side: the path never goes round the box.
    const Vec3 edge = path.corners[path.corners.size() - 2];
    EXPECT_LT(Flat(edge, {0, 0, 0}), 2.0f);
    EXPECT_LT(path.Length(), Flat(c.from, {0, 0, 0}) + 0.5f);

    // The end position is bounded from both sides. The tower reaches 0.9 from its centre, so
    // staying more than 0.2 clear of it means at least 1.1 away along an axis, and the shorter
    // stopping distance leaves just 1.1 to 1.26 to stop in.
    for (float stopping : {1.26f, 1.96f}) {
      auto& object = world.CreateObject("attacker");
      object.GetTransform().SetPosition(c.from);
      auto& agent = object.Add<NavAgent>();
      agent.stoppingDistance = stopping;
      ASSERT_TRUE(agent.SetDestination({0, 0, 0}));
      world.Frames(60 * 5, kFrame);
      const Vec3 at = agent.GetTransform().Position();
      EXPECT_LE(host::Distance(at, {0, 0, 0}), stopping) << "stopping " << stopping;
      EXPECT_GT(FromFootprint(kTower, at), 0.2f) << "stopping " << stopping;
      EXPECT_EQ(agent.Velocity(), host::kVecZero);
      // The attacker is removed before the next run, otherwise it would stand at the tower and the
      // next agent would have to avoid it.
      world.DestroyNow(object);
    }
  }
}

// An obstacle placed across the way of agents already walking: they go round it, whether they
// planned their path themselves or were handed one planned before it was there.
TEST_F(NavigationTest, AgentsAlreadyWalkingGoRoundAnObstaclePlacedInTheirWay) {
  NavGeometry geometry;
  geometry.AddBox({0, -0.5f, 0}, {20, 1, 20});
  Bake(geometry);
  NavPath early;
  // Planned on open ground, this path crosses x = 0 at about z = -1.6. The planner's own way
  // crosses near z = 1.6. The wall placed later covers z -3 to 3 and blocks both.
  ASSERT_TRUE(nav.CalculatePath({-6, 0, -0.2f}, {6, 0, -3}, host::kNavAllAreas, early));
  auto& planner = world.CreateObject("planner").Add<NavAgent>();
  planner.GetTransform().SetPosition({-6, 0, 0.2f});
  ASSERT_TRUE(planner.SetDestination({6, 0, 3}));
  // Half a second gets the planner under way, so that the wall appears while it is already
  // following a path.
  world.Frames(30, kFrame);
  const host::NavObstacle wall{{0, 1, 0}, {1, 2, 6}, host::QuatIdentity()};
  nav.AddObstacle(wall);
  world.Frames(2, kFrame);
  auto& late = world.CreateObject("late").Add<NavAgent>();
  late.GetTransform().SetPosition({-6, 0, -0.2f});
  ASSERT_TRUE(late.SetPath(early));
  // Checked on each frame, since an agent that cut through the wall could still arrive correctly.
  // The fatal assertion stops at the first contact instead of repeating it for the remaining
  // frames.
  for (int frame = 0; frame < 60 * 8; ++frame) {
    world.Frame(kFrame);
    for (NavAgent* agent : {&planner, &late})
      ASSERT_GE(FromFootprint(wall, agent->GetTransform().Position()), 0.1f)
          << agent->Owner().Name() << " walked into the wall, frame " << frame;
  }
  EXPECT_LT(Flat(planner.GetTransform().Position(), {6, 0, 3}), 0.05f);
  EXPECT_LT(Flat(late.GetTransform().Position(), {6, 0, -3}), 0.05f);
}

// ---- bakes that fail ----

TEST_F(NavigationTest, FailedBakeNamesTheProblemAndLeavesNoMesh) {
  struct Case {
    const char* name;
    NavGeometry geometry;
    host::NavBakeSettings settings;
    const char* expected;
  };
  // Starts from default settings and changes one value, so a failing row can be traced to that
  // value alone.
  auto with = [](auto change) {
    host::NavBakeSettings settings;
    change(settings);
    return settings;
  };
  NavGeometry onlyObstacles;
  onlyObstacles.AddObstacleBox({0, 0, 0}, {4, 1, 4});
  NavGeometry wrongArea = Grounds(true);
  // Written straight into the array because AddBox refuses an area id out of range. Bake has to
  // catch it for geometry that was filled in by hand.
  wrongArea.areas[3] = 40;
  NavGeometry notFinite = Grounds(true);
  notFinite.vertices[2].y = std::nanf("");
  NavGeometry tooSmall;
  tooSmall.AddBox({0, -0.5f, 0}, {0.5f, 1, 0.5f});
  // The expected text is a fragment of the error message, enough to tell which check refused the
  // bake. In the huge grid row, grounds 36 by 16 units at a cell size of 0.01 would need 3600 by
  // 1600 cells.
  const Case cases[] = {
      {"no triangles", {}, {}, "no triangles"},
      {"zero cell size", Grounds(true), with([](auto& s) { s.cellSize = 0; }), "cellSize"},
      {"upright slope", Grounds(true), with([](auto& s) { s.maxSlope = 90; }), "maxSlope"},
      {"negative radius", Grounds(true), with([](auto& s) { s.agentRadius = -1; }), "agentRadius"},
      {"huge grid", Grounds(true), with([](auto& s) { s.cellSize = 0.01f; }), "raise cellSize"},
      {"area id out of range", wrongArea, {}, "area id 40"},
      {"not finite", notFinite, {}, "not finite"},
      {"nothing walkable", onlyObstacles, {}, "no walkable surface"},
      {"smaller than the agent", tooSmall, {}, "no walkable surface"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A good bake comes first so that there is a mesh to lose. The checks below then show that a
    // failed bake discards the earlier mesh and does not leave it in use.
    Bake(Grounds(true));
    EXPECT_FALSE(nav.Bake(c.geometry, c.settings));
    EXPECT_NE(nav.LastBakeError().find(c.expected), std::string::npos) << nav.LastBakeError();
    EXPECT_FALSE(nav.HasMesh());
    EXPECT_EQ(nav.PolygonCount(), 0);
    EXPECT_FALSE(nav.CalculatePath({-12, 0, 0}, {12, 0, 0}, host::kNavAllAreas, path));
    EXPECT_EQ(path.status, NavPathStatus::Invalid);
    EXPECT_FALSE(nav.SamplePosition({-12, 0, 0}, 1).has_value());
  }
}

TEST(NavGeometry, RefusesBadPiecesAndKeepsWhatItHad) {
  NavGeometry geometry;
  ASSERT_TRUE(geometry.AddBox({0, 0, 0}, {1, 1, 1}));
  // Six faces of two triangles each make 12. The corners are shared between faces, which gives the
  // 8 vertices checked at the end.
  EXPECT_EQ(geometry.TriangleCount(), 12u);
  host::LogCapture capture;
  const Vec3 corners[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // With three corners the valid indices are 0 to 2, so 3 is one past the end. The second list
  // fails for its length, which is not a multiple of three.
  const int badIndex[] = {0, 1, 3};
  const int notTriangles[] = {0, 1};
  EXPECT_FALSE(geometry.AddBox({0, 0, 0}, {1, 1, 1}, host::QuatIdentity(), host::kNavAreaCount));
  EXPECT_FALSE(geometry.AddBox({0, 0, 0}, {-1, 1, 1}));
  EXPECT_FALSE(geometry.AddTriangles(corners, badIndex, 0));
  EXPECT_FALSE(geometry.AddTriangles(corners, notTriangles, 0));
  EXPECT_FALSE(geometry.AddTriangle(corners[0], corners[1], corners[2], -2));
  EXPECT_EQ(capture.Errors().size(), 5u);
  // A refused piece must leave nothing behind. Vertices, triangles and areas are checked
  // separately because a piece added halfway would put them out of step with one another.
  EXPECT_EQ(geometry.TriangleCount(), 12u);
  EXPECT_EQ(geometry.vertices.size(), 8u);
  EXPECT_EQ(geometry.areas.size(), 12u);
}

TEST(NavGeometry, BoxFacesPointOutwardWhateverTheRotation) {
  for (host::Quat rotation :
       {host::QuatIdentity(), host::EulerDegrees(30, 45, 10), host::EulerDegrees(180, 0, 0)}) {
    NavGeometry geometry;
    const Vec3 center{3, 1, -2};
    geometry.AddBox(center, {2, 1, 4}, rotation);
    int facingUp = 0;
    for (std::size_t t = 0; t < geometry.TriangleCount(); ++t) {
      const Vec3 a = geometry.vertices[geometry.indices[t * 3]];
      const Vec3 b = geometry.vertices[geometry.indices[t * 3 + 1]];
      const Vec3 c = geometry.vertices[geometry.indices[t * 3 + 2]];
      const Vec3 normal = glm::cross(b - a, c - a);
      // The centre of a box lies behind each of its faces, so a normal points outward exactly when
      // it agrees with the direction from the centre to the triangle's middle. This pins the
      // winding order of the vertices, which decides the sign of the cross product.
      EXPECT_GT(glm::dot(normal, (a + b + c) / 3.0f - center), 0) << "triangle " << t;
      // The normal is not unit length, so its y is compared with half its length: the face counts
      // as facing up when it leans less than 60 degrees from vertical. Turned by 180 degrees, the
      // box has its former underside on top, and that must count instead.
      if (normal.y > 0.5f * glm::length(normal)) ++facingUp;
    }
    EXPECT_GE(facingUp, 2);  // at least the top's two triangles
  }
}

// ---- agents ----

class NavAgentTest : public NavigationTest {
 protected:
  // Runs before each agent test, so those tests start with both grounds and the bridge already
  // baked.
  void SetUp() override { Bake(Grounds(true)); }

  NavAgent& Spawn(Vec3 at) {
    auto& object = world.CreateObject("walker");
    object.GetTransform().SetPosition(at);
    auto& agent = object.Add<NavAgent>();
    // Set here and not left at the defaults, because the time and distance limits in the tests are
    // worked out from a speed of 4 and an acceleration of 10.
    agent.speed = 4;
    agent.acceleration = 10;
    return agent;
  }
  static Vec3 PositionOf(const NavAgent& agent) { return agent.GetTransform().Position(); }
};

TEST_F(NavAgentTest, WalksOverTheBridgeAndStopsAtItsStoppingDistance) {
  for (float stopping : {0.0f, 1.5f}) {
    SCOPED_TRACE("stopping distance " + std::to_string(stopping));
    NavAgent& agent = Spawn({-12, 0, 6});
    agent.stoppingDistance = stopping;
    const Vec3 target{12, 0, 6};
    ASSERT_TRUE(agent.SetDestination(target));
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
    EXPECT_EQ(agent.Destination(), target);
    const float planned = agent.RemainingDistance();
    EXPECT_GT(planned, 24);

    bool moved = false;
    float topSpeed = 0;
    Vec3 before = PositionOf(agent);
    int frame = 0;
    for (; frame < 60 * 15; ++frame) {
      world.Frame(kFrame);
      const Vec3 now = PositionOf(agent);
      const float frameSpeed = Flat(before, now) / kFrame;
      if (frame == 0) {
        // From rest, one frame can add at most 10 / 60, about 0.17 units per second. A higher
        // value would mean the agent jumped to full speed.
        EXPECT_LE(frameSpeed, agent.acceleration * kFrame + 1e-3f);
      }
      topSpeed = std::max(topSpeed, frameSpeed);
      // On the surface, and over the gap only on the bridge.
      EXPECT_NEAR(now.y, 0, 0.25f) << "frame " << frame;
      if (std::abs(now.x) < 2) {
        EXPECT_LT(std::abs(now.z), 1.5f) << "frame " << frame;
      }
      if (frameSpeed > 0) moved = true;
      // Once it has set off it keeps going until it is there.
      if (moved && frameSpeed == 0) break;
      before = now;
    }
    EXPECT_TRUE(moved);
    EXPECT_LE(topSpeed, agent.speed + 1e-3f);
    // Lower bound on the travel time, which rules out skipping part of the way. A planned 24 units
    // at speed 4 with a stopping distance of 0 would take at least 6 seconds.
    EXPECT_GE(frame * kFrame, (planned - stopping) / agent.speed);
    const float left = Flat(PositionOf(agent), target);
    EXPECT_LE(left, stopping + 0.05f);
    EXPECT_GE(left, stopping - 0.05f);
    // Within reach in 3D too, though the surface sits a little above the baked ground.
    if (stopping > 0) {
      EXPECT_LE(host::Distance(PositionOf(agent), target), stopping);
    }
    // The remaining distance is measured to the target and not to the stopping point, so it
    // settles at the stopping distance. Arriving does not drop the path either, as HasPath shows
    // below.
    EXPECT_NEAR(agent.RemainingDistance(), stopping, 0.05f);
    EXPECT_EQ(agent.Velocity(), host::kVecZero);
    EXPECT_TRUE(agent.HasPath());
    // Facing the way it walked.
    const auto& corners = agent.Path().corners;
    const Vec3 lastLeg = glm::normalize(corners.back() - corners[corners.size() - 2]);
    EXPECT_GT(glm::dot(agent.GetTransform().Forward(), lastLeg), 0.99f);
    // Half a second more shows that the agent rests where it stopped and does not creep or swing
    // around the target.
    world.Frames(30, kFrame);
    EXPECT_LT(Flat(PositionOf(agent), before), 0.05f);
    world.DestroyNow(agent.Owner());
  }
}

TEST_F(NavAgentTest, FreezesWhileStoppedOrWhileTimeStandsStill) {
  struct Case {
    const char* name;
    void (*freeze)(host::World&, NavAgent&);
    void (*thaw)(host::World&, NavAgent&);
  };
  // Each row pairs a way to freeze with the way to undo it. The undo matters beyond its own row,
  // since the time scale belongs to the world that the next row uses.
  const Case cases[] = {
      {"stopped", [](host::World&, NavAgent& a) { a.isStopped = true; },
       [](host::World&, NavAgent& a) { a.isStopped = false; }},
      {"time scale 0", [](host::World& w, NavAgent&) { w.GetTime().SetScale(0); },
       [](host::World& w, NavAgent&) { w.GetTime().SetScale(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavAgent& agent = Spawn({-12, 0, 0});
    ASSERT_TRUE(agent.SetDestination({12, 0, 0}));
    world.Frames(30, kFrame);
    const Vec3 held = PositionOf(agent);
    // Confirms the agent was really walking before the freeze. One that never set off would pass
    // the standstill check for the wrong reason.
    EXPECT_GT(Flat(held, {-12, 0, 0}), 0.5f);
    c.freeze(world, agent);
    world.Frames(60, kFrame);
    // Compared exactly, with no tolerance: a frozen agent must not drift at all. Path and status
    // survive, so it goes on after the thaw without a new destination.
    EXPECT_EQ(PositionOf(agent), held);
    EXPECT_TRUE(agent.HasPath());
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
    c.thaw(world, agent);
    world.Frames(30, kFrame);
    EXPECT_GT(PositionOf(agent).x, held.x + 0.5f);
    world.DestroyNow(agent.Owner());
  }
}

TEST_F(NavAgentTest, DisabledAgentDropsItsPathAndDoesNothing) {
  NavAgent& agent = Spawn({-12, 0, 0});
  ASSERT_TRUE(agent.SetDestination({12, 0, 0}));
  world.Frames(20, kFrame);
  agent.SetEnabled(false);
  EXPECT_FALSE(agent.HasPath());
  EXPECT_EQ(agent.PathStatus(), NavPathStatus::Invalid);
  EXPECT_EQ(nav.AgentCount(), 0u);
  const Vec3 held = PositionOf(agent);
  EXPECT_FALSE(agent.SetDestination({12, 0, 0}));
  NavPath given;
  // The path is planned by the Navigation itself from where the agent stands, so the refusal that
  // follows comes from the agent being disabled and not from a bad path.
  nav.CalculatePath(held, {12, 0, 0}, host::kNavAllAreas, given);
  EXPECT_FALSE(agent.SetPath(given));
  world.Frames(60, kFrame);
  EXPECT_EQ(PositionOf(agent), held);
  EXPECT_EQ(agent.Velocity(), host::kVecZero);

  agent.SetEnabled(true);
  EXPECT_EQ(nav.AgentCount(), 1u);
  // Disabling dropped the path, so the agent needs a new destination after it is enabled again.
  EXPECT_TRUE(agent.SetDestination({12, 0, 0}));
  world.Frames(30, kFrame);
  EXPECT_GT(PositionOf(agent).x, held.x + 0.5f);
}

TEST_F(NavAgentTest, FollowsAGivenPathCornerByCorner) {
  NavAgent& agent = Spawn({-14, 0, -5});
  // A detour it would never plan itself: out to the east, then north, then back west.
  NavPath given;
  given.status = NavPathStatus::Complete;
  given.corners = {{-14, 0, -5}, {-4, 0, -5}, {-4, 0, 5}, {-14, 0, 5}};
  ASSERT_TRUE(agent.SetPath(given));
  EXPECT_EQ(agent.Destination(), given.corners.back());
  // Three legs of 10 units each.
  EXPECT_NEAR(agent.RemainingDistance(), 30, 0.05f);

  // A default NavPath has no usable status and is refused. The path already being followed has to
  // stay in place.
  NavPath invalid;
  EXPECT_FALSE(agent.SetPath(invalid));
  EXPECT_TRUE(agent.HasPath());

  // For each corner, the nearest approach and the frame it happened in. Small distances show that
  // the corners were visited, and rising frame numbers show that they were visited in the given
  // order.
  std::vector<float> closest(given.corners.size(), 1e9f);
  std::vector<int> when(given.corners.size(), -1);
  for (int frame = 0; frame < 60 * 12; ++frame) {
    world.Frame(kFrame);
    for (std::size_t i = 0; i < given.corners.size(); ++i) {
      const float d = Flat(PositionOf(agent), given.corners[i]);
      if (d < closest[i]) {
        closest[i] = d;
        when[i] = frame;
      }
    }
  }
  for (std::size_t i = 1; i < given.corners.size(); ++i) {
    // Some room is left for rounding off corners in passing, while the last corner has to be met
    // within 0.01 below.
    EXPECT_LT(closest[i], 0.3f) << "corner " << i;
    EXPECT_GT(when[i], when[i - 1]) << "corner " << i;
  }
  EXPECT_LT(Flat(PositionOf(agent), given.corners.back()), 0.01f);
}

TEST_F(NavAgentTest, AGivenPathThatStartsElsewhereIsJoinedFromWhereItStands) {
  // The road from the west ground's far corner over the bridge, handed to an agent that has
  // wandered to the east ground: it must not head back west across the gap.
  ASSERT_TRUE(nav.CalculatePath({-14, 0, -5}, {14, 0, 5}, -1, path));
  NavAgent& agent = Spawn({10, 0, -6});
  ASSERT_TRUE(agent.SetPath(path));
  EXPECT_EQ(agent.Destination(), path.corners.back());
  // Straight from (10, -6) to the end at (14, 5) is about 11.7 units. Counting from the path's
  // first corner on the west ground would give far more than 15.
  EXPECT_LT(agent.RemainingDistance(), 15);
  float westmost = 1e9f;
  for (int frame = 0; frame < 60 * 5; ++frame) {
    world.Frame(kFrame);
    westmost = std::min(westmost, PositionOf(agent).x);
  }
  // The east ground starts at x = 2, so staying above that shows the agent never turned back
  // towards the start of the path, not even for a moment.
  EXPECT_GT(westmost, 2.0f);
  EXPECT_LT(Flat(PositionOf(agent), {14, 0, 5}), 0.05f);
}

TEST_F(NavAgentTest, PlacedByCodeItWalksOnFromWhereItWasPut) {
  NavAgent& agent = Spawn({-12, 0, 0});
  ASSERT_TRUE(agent.SetDestination({-12, 0, 6}));
  world.Frames(60, kFrame);
  // A pool takes it and puts it down at a spawner on the far ground.
  agent.GetTransform().SetPosition({8, 0, -4});
  ASSERT_TRUE(agent.SetDestination({14, 0, -4}));
  // Ten frames at speed 4 cover at most 0.67 units. Being within 1 unit of the new spot means the
  // agent was not pulled back to where it had been walking before.
  world.Frames(10, kFrame);
  const Vec3 soon = PositionOf(agent);
  EXPECT_LT(Flat(soon, {8, 0, -4}), 1.0f);
  EXPECT_GT(soon.x, 8);
  world.Frames(180, kFrame);
  EXPECT_LT(Flat(PositionOf(agent), {14, 0, -4}), 0.05f);

  // A rebake under its feet does not lose it either.
  ASSERT_TRUE(agent.SetDestination({8, 0, 4}));
  world.Frames(10, kFrame);
  // The destination is not set again after this bake, so the agent has to carry its goal over to
  // the new mesh by itself. The walk is about 10 units, which fits in the 4 seconds that follow.
  Bake(Grounds(true));
  world.Frames(240, kFrame);
  EXPECT_LT(Flat(PositionOf(agent), {8, 0, 4}), 0.05f);
}

TEST_F(NavAgentTest, WalkersMeetingHeadOnPassWithoutOverlapping) {
  // The run without avoidance is the control: the agents pass through each other there, which
  // proves that their routes really do meet and that the distance kept in the first run comes from
  // avoiding.
  for (bool avoid : {true, false}) {
    SCOPED_TRACE(avoid ? "avoiding" : "not avoiding");
    NavAgent& east = Spawn({-14, 0, -4});
    NavAgent& west = Spawn({-4, 0, -4});
    east.avoidOthers = west.avoidOthers = avoid;
    ASSERT_TRUE(east.SetDestination({-4, 0, -4}));
    ASSERT_TRUE(west.SetDestination({-14, 0, -4}));
    float closest = 1e9f;
    for (int frame = 0; frame < 60 * 6; ++frame) {
      world.Frame(kFrame);
      closest = std::min(closest, Flat(PositionOf(east), PositionOf(west)));
    }
    if (avoid) {
      EXPECT_GE(closest, 0.8f) << closest;  // the radii add up to 0.8
    } else {
      EXPECT_LT(closest, 0.1f);
    }
    EXPECT_LT(Flat(PositionOf(east), {-4, 0, -4}), 0.1f);
    EXPECT_LT(Flat(PositionOf(west), {-14, 0, -4}), 0.1f);
    world.DestroyNow(east.Owner());
    world.DestroyNow(west.Owner());
  }
}

TEST_F(NavAgentTest, WalkersPutOnOneSpotSpreadOut) {
  // Two agents on the same point have no direction from one to the other, so pushing them apart
  // needs some other way to choose sides. Sharing a destination rules out that they part merely by
  // walking to different places.
  NavAgent& first = Spawn({-12, 0, 0});
  NavAgent& second = Spawn({-12, 0, 0});
  ASSERT_TRUE(first.SetDestination({-4, 0, 0}));
  ASSERT_TRUE(second.SetDestination({-4, 0, 0}));
  world.Frames(30, kFrame);
  EXPECT_GT(Flat(PositionOf(first), PositionOf(second)), 0.5f);
}

// A crowd bunched behind a wall, all heading for the same spot beyond its end: the shoving and
// stepping aside round the wall's end must never carry anyone past its own speed, and nobody
// is left stuck behind the wall.
TEST_F(NavigationTest, CrowdPushedRoundAWallNeverOutrunsItsSpeed) {
  NavGeometry geometry;
  geometry.AddBox({0, -0.5f, 0}, {30, 1, 30});
  geometry.AddObstacleBox({0, 1, -3}, {1, 2, 18});  // x -0.5..0.5, z -12..6
  Bake(geometry);
  std::vector<NavAgent*> crowd;
  for (int i = 0; i < 24; ++i) {
    auto& object = world.CreateObject("runner");
    // Six columns by four rows, with i / 6 as integer division: agent 7 stands at x -3.5, z -1.5.
    // Spacing is 0.5 while two radii add up to 0.7, so neighbours overlap from the start and push
    // each other at once.
    object.GetTransform().SetPosition({-3.0f - 0.5f * (i % 6), 0, -2.0f + 0.5f * (i / 6)});
    auto& agent = object.Add<NavAgent>();
    agent.speed = 4.2f;
    agent.acceleration = 14;
    agent.radius = 0.35f;
    agent.stoppingDistance = 1.3f;
    crowd.push_back(&agent);
  }
  for (NavAgent* agent : crowd) ASSERT_TRUE(agent->SetDestination({4, 0, -2}));
  std::vector<Vec3> before;
  for (NavAgent* agent : crowd) before.push_back(agent->GetTransform().Position());
  float topSpeed = 0, topVelocity = 0;
  for (int frame = 0; frame < 60 * 12; ++frame) {
    world.Frame(kFrame);
    for (std::size_t i = 0; i < crowd.size(); ++i) {
      const Vec3 now = crowd[i]->GetTransform().Position();
      // Speed is taken from the actual change in position as well as from the reported velocity,
      // because a push that moves an agent directly might not show up in its velocity.
      topSpeed = std::max(topSpeed, Flat(before[i], now) / kFrame);
      topVelocity = std::max(topVelocity, glm::length(crowd[i]->Velocity()));
      before[i] = now;
    }
  }
  // The small margin covers rounding in the division by the frame time.
  EXPECT_LE(topSpeed, 4.2f + 1e-3f);
  EXPECT_LE(topVelocity, 4.2f + 1e-3f);
  // Round the wall's end at z = 6 and in a heap around the spot; none left on the west side.
  for (std::size_t i = 0; i < crowd.size(); ++i)
    EXPECT_GT(before[i].x, 0.5f) << "agent " << i << " at (" << before[i].x << ", " << before[i].z
                                 << ")";
}

// Pressed against a wall by a path that runs straight through it, an agent gives up the path
// and plans its own way to where the path ends.
TEST_F(NavigationTest, StalledAgentPlansAgain) {
  NavGeometry geometry;
  geometry.AddBox({0, -0.5f, 0}, {30, 1, 30});
  geometry.AddObstacleBox({0, 1, 0}, {1, 2, 12});  // x -0.5..0.5, z -6..6
  Bake(geometry);
  auto& object = world.CreateObject("walker");
  object.GetTransform().SetPosition({-4, 0, 0});
  auto& agent = object.Add<NavAgent>();
  NavPath straight;
  // Filled in by hand because a planned path would not run through the wall. SetPath takes it as
  // given, which is what brings the agent up against the wall.
  straight.status = NavPathStatus::Complete;
  straight.corners = {{-4, 0, 0}, {4, 0, 0}};
  ASSERT_TRUE(agent.SetPath(straight));
  world.Frames(60, kFrame);
  // Stuck at the wall, still on the given path.
  EXPECT_LT(agent.GetTransform().Position().x, -0.5f);
  // Time for the agent to notice that it is stuck, plan again and walk round an end of the wall at
  // z = 6 or -6, a way of more than 14 units.
  world.Frames(60 * 8, kFrame);
  EXPECT_LT(Flat(agent.GetTransform().Position(), {4, 0, 0}), 0.05f);
  // Planning again changes the route but not the goal.
  EXPECT_EQ(agent.Destination(), Vec3(4, 0, 0));
}

// Someone standing against a wall is off the mesh, which keeps the agent radius from walls: an
// agent going for them stops at its stopping distance from them, not from where the mesh ends.
TEST_F(NavigationTest, TargetAgainstAWallIsInReachAtTheStoppingDistance) {
  NavGeometry geometry;
  geometry.AddBox({0, -0.5f, 0}, {20, 1, 20});
  geometry.AddObstacleBox({0, 1, 0}, {1, 2, 10});  // its east face at x = 0.5
  Bake(geometry);
  // Only 0.25 away from the wall's east face, closer than the mesh comes to it.
  const Vec3 target{0.75f, 0, 0};
  ASSERT_TRUE(nav.CalculatePath({6, 0, 0}, target, host::kNavAllAreas, path));
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  // Guards the premise: if the mesh did reach the target, the rest of the test would pass without
  // testing anything.
  ASSERT_GT(Flat(path.corners.back(), target), 0.1f) << "the mesh reaches the wall";
  for (float stopping : {0.0f, 1.5f}) {
    SCOPED_TRACE("stopping distance " + std::to_string(stopping));
    auto& object = world.CreateObject("attacker");
    object.GetTransform().SetPosition({6, 0, 0});
    auto& agent = object.Add<NavAgent>();
    agent.stoppingDistance = stopping;
    ASSERT_TRUE(agent.SetDestination(target));
    world.Frames(60 * 4, kFrame);
    const float distance = host::Distance(agent.GetTransform().Position(), target);
    // With a stopping distance of 0 the agent can get no nearer than the end of the mesh, so that
    // gap plus 0.01 is the limit. With 1.5 the stopping distance is the larger of the two and
    // becomes the limit, measured from the target itself.
    EXPECT_LE(distance, std::max(stopping, host::Distance(path.corners.back(), target) + 0.01f));
    EXPECT_GE(distance, stopping - 0.1f);
    EXPECT_EQ(agent.Velocity(), host::kVecZero);
    world.DestroyNow(object);
  }
}

TEST_F(NavAgentTest, AgentOffTheMeshStaysPut) {
  NavAgent& agent = Spawn({0, 0, 30});
  // SetDestination has to plan from where the agent stands, and there is no mesh under it, so it
  // fails and leaves no path.
  EXPECT_FALSE(agent.SetDestination({12, 0, 0}));
  EXPECT_FALSE(agent.HasPath());
  NavPath given;
  given.status = NavPathStatus::Complete;
  given.corners = {{0, 0, 30}, {12, 0, 0}};
  // SetPath succeeds because it accepts a path without planning one. Accepting it still does not
  // let the agent move, as the unchanged position shows after half a second.
  EXPECT_TRUE(agent.SetPath(given));
  world.Frames(30, kFrame);
  EXPECT_FALSE(agent.IsOnMesh());
  EXPECT_EQ(PositionOf(agent), Vec3(0, 0, 30));
}

}  // namespace
