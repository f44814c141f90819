#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/math.h"
#include "host/scene.h"
#include "host/world.h"

namespace host {

// ---- areas ----
// Every walkable triangle carries an area id; path queries take a mask where bit n lets the
// path use area n. Area 0 is plain ground.
inline constexpr int kNavGround = 0;
inline constexpr int kNavAreaCount = 16;    // ids 0..15: the mesh keeps one flag bit per area
inline constexpr int kNavNotWalkable = -1;  // solid, blocks, never part of the mesh
inline constexpr int kNavAllAreas = -1;     // mask with every bit set

// ---- what to bake ----

// A volume that blocks and is never walkable, even where it is lower than the climb.
struct NavObstacle {
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};
  Quat rotation{1, 0, 0, 0};
};

// Map geometry in world space. A triangle faces the side that (b - a) x (c - a) points to;
// only upward-facing triangles flatter than the slope limit become walkable.
struct NavGeometry {
  std::vector<Vec3> vertices;
  std::vector<int> indices;  // three per triangle
  std::vector<int> areas;    // one per triangle: 0..kNavAreaCount-1 or kNavNotWalkable
  std::vector<NavObstacle> obstacles;

  // All six faces, facing out; the top is what ends up walkable. Refuses (logs, false) a
  // negative size or an area id out of range.
  bool AddBox(Vec3 center, Vec3 size, Quat rotation = QuatIdentity(), int area = kNavGround);
  // Refuses the whole batch (logs, false) on an index out of range, a count that is not a
  // multiple of three, or an area id out of range.
  bool AddTriangles(std::span<const Vec3> vertices, std::span<const int> indices, int area);
  bool AddTriangle(Vec3 a, Vec3 b, Vec3 c, int area = kNavGround);
  // The box blocks whatever it overlaps; its top is never walkable.
  bool AddObstacleBox(Vec3 center, Vec3 size, Quat rotation = QuatIdentity());

  std::size_t TriangleCount() const { return indices.size() / 3; }
  void Clear();
};

struct NavBakeSettings {
  float agentRadius = 0.4f;    // the mesh keeps this far from walls and drops
  float agentHeight = 2.0f;    // clearance needed under ceilings
  float maxClimb = 0.4f;       // steps up or down this high are walked over
  float maxSlope = 45.0f;      // degrees, below 90
  float cellSize = 0.2f;       // horizontal resolution of the bake
  float cellHeight = 0.1f;     // vertical resolution of the bake
  float minRegionArea = 2.0f;  // square units: smaller isolated patches are dropped
};

// ---- paths ----

enum class NavPathStatus { Complete, Partial, Invalid };

// Straight-line corners from the start (on the mesh) to the end. Partial paths end at the
// reachable point closest to the target. Reuse one object for repeated queries: the corner
// storage is kept.
struct NavPath {
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<Vec3> corners;
  // The last corner is a target standing inside a placed obstacle (a tower): the mesh ends at
  // the obstacle's edge, so the last leg is walked straight, as far as the stopping distance.
  bool endsInsideObstacle = false;
  // The mesh the path was planned on (Navigation::MeshGeneration); 0 for a path made by hand.
  std::uint32_t meshGeneration = 0;
  // Where it was asked to go; the last corner, on the mesh, may stand a little short of it.
  // Agents measure their stopping distance on the last leg to this. Unset for hand-made paths.
  std::optional<Vec3> target;

  bool IsComplete() const { return status == NavPathStatus::Complete; }
  bool IsValid() const { return status != NavPathStatus::Invalid && !corners.empty(); }
  float Length() const;
  void Clear() {
    status = NavPathStatus::Invalid;
    corners.clear();
    endsInsideObstacle = false;
    meshGeneration = 0;
    target.reset();
  }
};

class NavAgent;

// The navigation mesh of one world, its queries and its agents. Agents move in Advance, on the
// scaled frame delta.
class Navigation final : public FrameSystem {
 public:
  // The world's navigation, created on first use.
  static Navigation& Of(World& world);

  Navigation();
  ~Navigation() override;
  Navigation(const Navigation&) = delete;
  Navigation& operator=(const Navigation&) = delete;

  // Replaces the current mesh and drops every placed obstacle. On failure keeps the reason in
  // LastBakeError() for the caller to report and leaves no mesh at all.
  bool Bake(const NavGeometry& geometry, const NavBakeSettings& settings = {});
  void Clear();
  bool HasMesh() const;
  int PolygonCount() const;
  const NavBakeSettings& BakeSettings() const { return settings_; }
  // Why the last bake failed ("" after one that worked).
  const std::string& LastBakeError() const { return bakeError_; }
  // Bumped by every bake, clear and change of placed obstacles, so holders of mesh positions
  // and paths know to look again.
  std::uint32_t MeshGeneration() const { return generation_; }

  // ---- placed obstacles ----
  // A box placed on the mesh after the bake (a tower): its footprint is cut out of the mesh, with
  // the agent radius around it, until it is removed, so paths and agents go round it. A path to
  // a target inside one ends at its edge on the side it is approached from and then runs
  // straight to the target (NavPath::endsInsideObstacle); it counts as complete.
  // Changes take effect at the next query or frame, all of them with one re-bake. Returns the
  // obstacle's id (never 0), or 0 (logged) for a bad box or when there is no mesh.
  std::uint32_t AddObstacle(const NavObstacle& box);
  // False for an id that is not placed (already removed, or placed before the last bake).
  bool RemoveObstacle(std::uint32_t id);
  std::size_t ObstacleCount() const { return placed_.size(); }

  // Fills `out` (its storage is reused) and returns whether there is anything to follow, i.e.
  // the status is Complete or Partial. Complete means the target itself stands on the mesh
  // within ReachTolerance() horizontally and the climb vertically, and the path gets there.
  // Invalid: no mesh, or nothing near the start within the area mask.
  bool CalculatePath(Vec3 from, Vec3 to, int areaMask, NavPath& out);
  // The closest point on the mesh within maxDistance of `point`.
  std::optional<Vec3> SamplePosition(Vec3 point, float maxDistance, int areaMask = kNavAllAreas);

  // How far off the mesh a target may stand and still be reached. Unless set (or set
  // negative), the baked agent radius plus one cell.
  float ReachTolerance() const;
  void SetReachTolerance(float horizontal) { reachTolerance_ = horizontal; }
  // Paths prefer cheap areas; the cost multiplies the distance walked (default 1, at least 1).
  bool SetAreaCost(int area, float cost);
  float AreaCost(int area) const;

  std::size_t AgentCount() const { return agents_.size(); }

  void Advance(World& world) override;

 private:
  friend class NavAgent;
  struct Query;

  struct Placed {
    std::uint32_t id;
    NavObstacle box;
  };

  // Recast's end of the bake: serialised mesh data for one tile, allocated for the mesh to own.
  // `placed` are cut out like the geometry's own obstacles. On failure `error` says why.
  static bool BuildMeshData(const NavGeometry& geometry, std::span<const Placed> placed,
                            const NavBakeSettings& settings, unsigned char** data, int* size,
                            std::string& error);
  // Takes the mesh data (and its ownership) as the current mesh; false and a logged reason if
  // Detour refuses it, the old mesh then kept.
  bool Install(unsigned char* data, int size);
  // Re-bakes with the placed obstacles when they changed since the last bake.
  void Refresh();
  // The placed obstacle whose footprint, widened by what it is cut out with (the agent radius
  // and the bake's rounding) and `widenedBy`, holds `point`.
  const NavObstacle* ObstacleHolding(Vec3 point, float widenedBy = 0) const;
  // Just outside `box`'s footprint, in the middle of the side that faces `from`, in line with
  // `target`.
  Vec3 ApproachPoint(const NavObstacle& box, Vec3 from, Vec3 target) const;

  // For agents: the polygon under `point` (0 if none) and the point on it.
  std::uint64_t FindPolygon(Vec3 point, int areaMask, Vec3& onMesh);
  // Slides from `from` towards `to` along the surface; updates `polygon`, returns the end point
  // at mesh height.
  Vec3 MoveAlongSurface(std::uint64_t& polygon, Vec3 from, Vec3 to, int areaMask);
  void Register(NavAgent& agent);
  void Unregister(NavAgent& agent);
  // Fills pushes_, how far each agent is shoved this frame out of the others it overlaps, and
  // sidesteps_, which way and how urgently it should steer aside from those it closes in on.
  void ComputePushes(float dt);

  std::unique_ptr<Query> query_;
  NavBakeSettings settings_;
  float reachTolerance_ = -1;
  std::uint32_t generation_ = 0;
  std::string bakeError_;
  NavGeometry geometry_;  // what the current mesh was baked from, for re-bakes
  std::vector<Placed> placed_;
  std::uint32_t nextObstacleId_ = 1;
  bool placedChanged_ = false;
  NavPath replan_;  // scratch for agents planning again
  std::vector<NavAgent*> agents_;
  // Reused every frame by ComputePushes: what each agent looks like to the others, packed.
  struct Walker {
    Vec3 position;
    Vec3 velocity;
    float radius;
    float height;
    bool avoids;
  };
  std::vector<Walker> walkers_;
  std::vector<Vec3> pushes_;
  std::vector<Vec3> sidesteps_;  // up to unit length
  std::vector<std::uint32_t> cellStarts_;   // per grid cell, into cellMembers_
  std::vector<std::uint32_t> cellMembers_;  // agent slots, grouped by cell
  std::vector<std::uint32_t> memberCells_;  // each agent's cell, or none
};

// Walks its object over the mesh along a path: accelerates up to speed, turns to face its
// motion, stays on the surface and stops once the rest of the path is within the stopping
// distance. Pushes from other agents move it but never carry it past its speed. When the mesh
// changes under it, or it has not come nearer its destination for half a second, it plans
// again from where it stands. A disabled agent does nothing and drops its path.
class NavAgent : public Behaviour {
 public:
  ~NavAgent() override;

  float speed = 3.5f;
  float acceleration = 8.0f;
  float angularSpeed = 360.0f;  // degrees per second
  float radius = 0.4f;
  float height = 2.0f;
  float stoppingDistance = 0.0f;
  int areaMask = kNavAllAreas;
  bool isStopped = false;  // keeps the path but does not move
  // Steps aside from other such agents within radius, passing oncoming ones on the same side.
  bool avoidOthers = true;

  // Plans from the object's position; false (and no path) when nothing can be followed.
  bool SetDestination(Vec3 target);
  // Follows the given corners; false and no change for an invalid path. A path planned on an
  // older mesh (obstacles placed or removed since) is planned again to its end.
  bool SetPath(const NavPath& path);
  void ResetPath();
  bool HasPath() const { return path_.IsValid(); }
  NavPathStatus PathStatus() const { return HasPath() ? path_.status : NavPathStatus::Invalid; }
  const NavPath& Path() const { return path_; }
  // From the object's position, with this agent's area mask.
  bool CalculatePath(Vec3 target, NavPath& out) const;

  // Along the rest of the path; 0 without one.
  float RemainingDistance() const;
  // How it moved in the last frame, pushes included; never faster than `speed`.
  Vec3 Velocity() const { return velocity_; }
  Vec3 Destination() const { return destination_; }
  // False while the object stands nowhere near the mesh.
  bool IsOnMesh() const {
    return polygon_ != 0 && navigation_ && generation_ == navigation_->MeshGeneration();
  }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class Navigation;
  void Step(Navigation& navigation, float dt, Vec3 push, Vec3 sidestep);
  bool IsWalking() const { return HasPath() && !isStopped && !arrived_; }
  bool Relocate(Navigation& navigation, Vec3 position, Vec3& onMesh);
  void BeginPath(Vec3 position);
  // Plans from `position` to the destination; keeps the old path when nothing is found.
  void Replan(Navigation& navigation, Vec3 position);
  // Counts the time it has not come nearer; plans again after too long.
  // `remaining` is along the path from `position`, `left` what it still has to walk.
  void WatchProgress(Navigation& navigation, Vec3 position, float remaining, float left, float dt);
  bool OnFinalLegIntoObstacle() const {
    return path_.endsInsideObstacle && nextCorner_ + 1 == path_.corners.size();
  }
  void SkipReachedCorners(Vec3 position, float reach);
  float RemainingFrom(Vec3 position) const;
  // What is left to walk before it stands within `stopAt` of where it is going, given what
  // `remaining` of the path lies ahead of `position`.
  float LeftToWalk(Vec3 position, float remaining, float stopAt) const;
  void TurnTowards(Vec3 direction, float dt);

  NavPath path_;
  std::size_t nextCorner_ = 0;
  Vec3 destination_{0, 0, 0};
  Vec3 velocity_{0, 0, 0};  // as moved, pushes included
  Vec3 steering_{0, 0, 0};  // its own walk along the path, which carries into the next frame
  Vec3 lastPosition_{0, 0, 0};
  float closest_ = 0;       // the least remaining distance since it last made progress
  float stalledFor_ = 0;    // seconds without progress
  bool offMesh_ = false;    // walked off the mesh's edge into an obstacle it is going for
  std::uint64_t polygon_ = 0;
  std::uint32_t generation_ = 0;
  bool arrived_ = false;
  Navigation* navigation_ = nullptr;
  std::size_t slot_ = 0;
};

}  // namespace host
