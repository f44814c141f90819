/*
 * Owns a Detour navigation mesh, answers path queries on it and moves the agents that walk it.
 * Bake gets the mesh data built and Install swaps it in; queries then share one Query object with
 * its filter and buffers, so two must not run at once. CalculatePath, SamplePosition and
 * FindPolygon call Refresh first, so obstacle changes are in place before the mesh is read.
 * Installing or dropping a mesh raises generation_, which tells holders of polygons and paths that
 * theirs are out of date.
 */
#include "host/navigation.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourStatus.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/log.h"

namespace host {

namespace {

// Limits per query. A path that hits the polygon or corner limit is reported as Partial, not as a
// failure.
constexpr int kMaxPathPolygons = 2048;
constexpr int kMaxCorners = 256;
constexpr int kMaxSearchNodes = 4096;
constexpr int kMaxVisited = 16;

float HorizontalDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

// Everything Detour: the mesh, the one query object kept for its life, and the buffers every
// path query reuses so that thousands of queries a second allocate nothing.
struct Navigation::Query {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  // Shared by all queries: the area costs persist in it, while UseMask sets the flags anew before
  // each query.
  dtQueryFilter filter;
  std::vector<dtPolyRef> polygons = std::vector<dtPolyRef>(kMaxPathPolygons);
  std::vector<float> corners = std::vector<float>(kMaxCorners * 3);
  dtPolyRef visited[kMaxVisited] = {};
  Vec3 boundsMin{0, 0, 0};
  Vec3 boundsMax{0, 0, 0};
  int polygonCount = 0;

  Query() : query(dtAllocNavMeshQuery()) {}
  ~Query() {
    DropMesh();
    dtFreeNavMeshQuery(query);
  }
  // The query object still refers to the freed mesh until its next init, so `mesh` must be tested
  // before `query` is used.
  void DropMesh() {
    dtFreeNavMesh(mesh);
    mesh = nullptr;
    polygonCount = 0;
  }

  void UseMask(int areaMask) {
    // Bit n admits area n, so mask 1 allows only area 0, and kNavAllAreas (-1) becomes 0xffff, all
    // sixteen areas.
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    filter.setExcludeFlags(0);
  }

  // Returns 0 both when the query fails and when the box holds no polygon; `onMesh` is then left
  // as it was. The vectors are handed over as three floats in a row.
  dtPolyRef Nearest(Vec3 point, Vec3 halfExtents, Vec3& onMesh) const {
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query->findNearestPoly(&point.x, &halfExtents.x, &filter, &ref, nearest)))
      return 0;
    if (ref) onMesh = Vec3(nearest[0], nearest[1], nearest[2]);
    return ref;
  }

  // Close first; for a target far off the mesh the box grows until it holds the whole mesh.
  dtPolyRef NearestAnywhere(Vec3 point, Vec3 halfExtents, Vec3& onMesh) const {
    const Vec3 center = (boundsMin + boundsMax) * 0.5f;
    // Half extents of a box around `point` that covers the whole mesh, with 1 to spare. For a mesh
    // from x = 0 to 100 and a point at 150 that is 100 + 50 + 1 = 151.
    const Vec3 whole = glm::abs(point - center) + (boundsMax - boundsMin) * 0.5f + 1.0f;
    // With the numbers above and a first width of 1, the boxes go 1, 4, 16, 64, and then 151 in
    // place of 256. Each side must start above zero, or the growth never reaches the last box.
    for (Vec3 box = halfExtents;; box *= 4.0f) {
      const bool last = glm::all(glm::greaterThanEqual(box, whole));
      if (dtPolyRef ref = Nearest(point, last ? whole : box, onMesh)) return ref;
      if (last) return 0;
    }
  }
};

Navigation& Navigation::Of(World& world) {
  if (auto* navigation = world.GetSystem<Navigation>()) return *navigation;
  return world.AddSystem<Navigation>();
}

Navigation::Navigation() : query_(std::make_unique<Query>()) {}

Navigation::~Navigation() {
  // Agents that outlive the navigation must not call back into it.
  for (NavAgent* agent : agents_) agent->navigation_ = nullptr;
}

bool Navigation::Bake(const NavGeometry& geometry, const NavBakeSettings& settings) {
  // The old mesh goes first, so any failure below leaves none at all.
  Clear();
  settings_ = settings;
  bakeError_.clear();
  // The caller says what the failure means (a map refused, enemies standing still).
  auto fail = [this](std::string why) {
    bakeError_ = std::move(why);
    return false;
  };
  if (!query_->query) return fail("out of memory for the path query");
  unsigned char* data = nullptr;
  int size = 0;
  std::string why;
  if (!BuildMeshData(geometry, {}, settings, &data, &size, why)) return fail(why);
  if (!Install(data, size)) {
    bakeError_ = "Detour refused the mesh data";
    return false;
  }
  // Kept only after success, as the source for re-bakes when placed obstacles change.
  geometry_ = geometry;
  Log::Info("navigation: baked " + std::to_string(query_->polygonCount) + " polygons");
  return true;
}

bool Navigation::Install(unsigned char* data, int size) {
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh) {
    dtFree(data);
    Log::Error("navigation bake failed: out of memory for the mesh");
    return false;
  }
  // With DT_TILE_FREE_DATA the mesh frees the data along with itself, so after this succeeds the
  // failure path below frees only the mesh.
  if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);  // the mesh takes the data only when it accepts it
    dtFreeNavMesh(mesh);
    Log::Error("navigation bake failed: Detour refused the mesh data");
    return false;
  }
  if (dtStatusFailed(query_->query->init(mesh, kMaxSearchNodes))) {
    dtFreeNavMesh(mesh);
    Log::Error("navigation bake failed: the path query could not take the mesh");
    // It may have let go of the old mesh: a query left on it must not be used again.
    if (query_->mesh) query_->query->init(query_->mesh, kMaxSearchNodes);
    return false;
  }
  // The old mesh goes only now that the query has accepted the new one, so a refusal can still
  // fall back on it.
  query_->DropMesh();
  query_->mesh = mesh;
  // The cast selects the const getTile, the public one. Tile 0 is the only tile, so its header
  // describes the whole mesh.
  const dtMeshHeader* header = static_cast<const dtNavMesh*>(mesh)->getTile(0)->header;
  query_->polygonCount = header->polyCount;
  query_->boundsMin = Vec3(header->bmin[0], header->bmin[1], header->bmin[2]);
  query_->boundsMax = Vec3(header->bmax[0], header->bmax[1], header->bmax[2]);
  ++generation_;
  return true;
}

void Navigation::Clear() {
  if (query_->mesh) ++generation_;
  query_->DropMesh();
  geometry_.Clear();
  placed_.clear();
  placedChanged_ = false;
}

bool Navigation::HasMesh() const { return query_->mesh != nullptr; }

int Navigation::PolygonCount() const { return query_->polygonCount; }

float Navigation::ReachTolerance() const {
  return reachTolerance_ >= 0 ? reachTolerance_ : settings_.agentRadius + settings_.cellSize;
}

bool Navigation::SetAreaCost(int area, float cost) {
  // Written as !(cost >= 1) so that NaN is refused too. Costs below 1 would make the search's
  // straight-line estimate too high, and it could miss the cheapest path.
  if (area < 0 || area >= kNavAreaCount || !(cost >= 1) || !std::isfinite(cost)) {
    Log::Error("navigation: refused cost " + std::to_string(cost) + " for area " +
               std::to_string(area) + " (areas 0.." + std::to_string(kNavAreaCount - 1) +
               ", cost at least 1)");
    return false;
  }
  query_->filter.setAreaCost(area, cost);
  return true;
}

float Navigation::AreaCost(int area) const {
  if (area < 0 || area >= kNavAreaCount) return 0;
  return query_->filter.getAreaCost(area);
}

namespace {
// How far from the mesh a start or agent may stand and still count as on it.
Vec3 SearchExtents(const NavBakeSettings& s) {
  // With the default settings this gives 1 to each side and 2 up and down.
  const float horizontal = std::max(1.0f, 2 * s.agentRadius + s.cellSize);
  const float vertical = std::max(s.agentHeight, 2 * s.maxClimb);
  return {horizontal, vertical, horizontal};
}
}  // namespace

// Finds the polygons to cross, pulls a straight line of corners through them, then judges whether
// the end really serves the target. `out` is cleared first, so a false return leaves it Invalid.
bool Navigation::CalculatePath(Vec3 from, Vec3 to, int areaMask, NavPath& out) {
  out.Clear();
  Refresh();
  Query& q = *query_;
  if (!q.mesh || !IsFinite(from) || !IsFinite(to)) return false;
  q.UseMask(areaMask);
  const Vec3 extents = SearchExtents(settings_);

  Vec3 start{0, 0, 0};
  const dtPolyRef startRef = q.Nearest(from, extents, start);
  if (!startRef) return false;
  // A target standing on a placed obstacle is reached at the obstacle's edge, on the near side.
  const NavObstacle* holder = ObstacleHolding(to);
  const Vec3 approach = holder ? ApproachPoint(*holder, start, to) : to;
  Vec3 end{0, 0, 0};
  const dtPolyRef endRef = q.NearestAnywhere(approach, extents, end);
  if (!endRef) return false;

  int polygonCount = 0;
  const dtStatus found = q.query->findPath(startRef, endRef, &start.x, &end.x, &q.filter,
                                           q.polygons.data(), &polygonCount, kMaxPathPolygons);
  if (dtStatusFailed(found) || polygonCount == 0) return false;
  const dtPolyRef last = q.polygons[polygonCount - 1];
  // The search can succeed without arriving, so the last polygon is compared with the wanted one
  // as well.
  bool partial = dtStatusDetail(found, DT_PARTIAL_RESULT) ||
                 dtStatusDetail(found, DT_BUFFER_TOO_SMALL) || last != endRef;
  Vec3 goal = end;
  // `end` lies on a polygon that was not reached, so the path aims for the point of the last
  // reached one closest to the target.
  if (partial) q.query->closestPointOnPoly(last, &to.x, &goal.x, nullptr);

  int cornerCount = 0;
  const dtStatus straight =
      q.query->findStraightPath(&start.x, &goal.x, q.polygons.data(), polygonCount,
                                q.corners.data(), nullptr, nullptr, &cornerCount, kMaxCorners);
  if (dtStatusFailed(straight) || cornerCount == 0) return false;
  if (dtStatusDetail(straight, DT_BUFFER_TOO_SMALL)) partial = true;
  out.corners.resize(static_cast<std::size_t>(cornerCount));
  for (int i = 0; i < cornerCount; ++i)
    out.corners[i] = Vec3(q.corners[i * 3], q.corners[i * 3 + 1], q.corners[i * 3 + 2]);

  // The path reaching the end polygon is not enough: the target must stand on it, or on an
  // obstacle whose edge the path gets to.
  const bool nearEnough = holder ? ObstacleHolding(end, ReachTolerance()) == holder
                                 : HorizontalDistance(to, end) <= ReachTolerance();
  // The height test keeps a target on a floor above or below from counting as reached; by default
  // the limit is 0.4 + 0.1 = 0.5.
  const bool targetOnMesh =
      nearEnough && std::abs(to.y - end.y) <= settings_.maxClimb + settings_.cellHeight;
  out.status = !partial && targetOnMesh ? NavPathStatus::Complete : NavPathStatus::Partial;
  if (holder && out.status == NavPathStatus::Complete) {
    // The mesh has a hole here, so the last leg into the obstacle is added by hand at the height
    // of its edge.
    out.corners.push_back({to.x, end.y, to.z});
    out.endsInsideObstacle = true;
  }
  out.meshGeneration = generation_;
  out.target = to;
  return true;
}

std::optional<Vec3> Navigation::SamplePosition(Vec3 point, float maxDistance, int areaMask) {
  Refresh();
  Query& q = *query_;
  if (!q.mesh || !IsFinite(point) || !(maxDistance >= 0) || !std::isfinite(maxDistance))
    return std::nullopt;
  q.UseMask(areaMask);
  Vec3 onMesh{0, 0, 0};
  if (!q.Nearest(point, Vec3(maxDistance), onMesh)) return std::nullopt;
  // The search covers a box whose corners lie about 1.73 times maxDistance away, so the true
  // distance is checked again. The small slack keeps rounding from refusing a point right at the
  // limit.
  if (Distance(point, onMesh) > maxDistance * 1.0001f + 1e-5f) return std::nullopt;
  return onMesh;
}

std::uint64_t Navigation::FindPolygon(Vec3 point, int areaMask, Vec3& onMesh) {
  Refresh();
  Query& q = *query_;
  if (!q.mesh || !IsFinite(point)) return 0;
  q.UseMask(areaMask);
  return q.Nearest(point, SearchExtents(settings_), onMesh);
}

// `polygon` must come from the current mesh, as no Refresh happens here. On failure the agent
// stays at `from` and keeps its polygon.
Vec3 Navigation::MoveAlongSurface(std::uint64_t& polygon, Vec3 from, Vec3 to, int areaMask) {
  Query& q = *query_;
  if (!q.mesh || polygon == 0) return from;
  q.UseMask(areaMask);
  const auto startRef = static_cast<dtPolyRef>(polygon);
  Vec3 result = from;
  int visitedCount = 0;
  if (dtStatusFailed(q.query->moveAlongSurface(startRef, &from.x, &to.x, &q.filter, &result.x,
                                               q.visited, &visitedCount, kMaxVisited)))
    return from;
  // The last polygon visited is where the slide ended, and the next move starts from it.
  dtPolyRef ref = visitedCount > 0 ? q.visited[visitedCount - 1] : startRef;
  polygon = ref;
  float height = result.y;
  // moveAlongSurface does not put its result at surface height, so the height is looked up; if
  // that fails, the closest point on the polygon is used.
  if (dtStatusSucceed(q.query->getPolyHeight(ref, &result.x, &height))) {
    result.y = height;
  } else {
    Vec3 closest = result;
    if (dtStatusSucceed(q.query->closestPointOnPoly(ref, &result.x, &closest.x, nullptr)))
      result = closest;
  }
  return result;
}

void Navigation::Register(NavAgent& agent) {
  if (agent.navigation_ == this) return;
  agent.navigation_ = this;
  agent.slot_ = agents_.size();
  agents_.push_back(&agent);
}

void Navigation::Unregister(NavAgent& agent) {
  if (agent.navigation_ != this) return;
  const std::size_t slot = agent.slot_;
  // The last agent fills the gap, so removal takes constant time but changes the order. Its slot_
  // must follow, or its own removal would hit the wrong entry.
  agents_[slot] = agents_.back();
  agents_[slot]->slot_ = slot;
  agents_.pop_back();
  agent.navigation_ = nullptr;
}

void Navigation::Advance(World& world) {
  Refresh();
  const float dt = world.GetTime().Delta();
  if (!query_->mesh) {
    for (NavAgent* agent : agents_) agent->velocity_ = kVecZero;
    return;
  }
  // Also catches NaN. In a paused frame agents keep the velocity of their last move.
  if (!(dt > 0)) return;
  // Computed for everyone before anyone moves, so the pushes do not depend on the order of the
  // agents. Entry i belongs to agents_[i].
  ComputePushes(dt);
  for (std::size_t i = 0; i < agents_.size(); ++i)
    agents_[i]->Step(*this, dt, pushes_[i], sidesteps_[i]);
}

}  // namespace host
