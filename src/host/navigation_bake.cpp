// Turns map geometry into Detour mesh data with Recast: voxelise, filter, erode by the agent
// radius, split into regions, trace contours, then polygons with height detail.

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/log.h"
#include "host/navigation.h"

namespace host {

namespace {

// Our area n is Recast area n + 1: Recast reserves 0 for "not walkable".
unsigned char RecastArea(int area) {
  return area == kNavNotWalkable ? RC_NULL_AREA : static_cast<unsigned char>(area + 1);
}

// Keeps Recast's own complaint so the logged failure says why.
class BakeContext final : public rcContext {
 public:
  // The base constructor argument switches on both logging and timing. Only the timers are turned
  // off again, because Recast calls doLog only while logging is enabled.
  BakeContext() : rcContext(true) { enableTimer(false); }
  const std::string& LastError() const { return lastError_; }

 protected:
  // Each error replaces the one before, so the last one wins; warnings and progress messages are
  // dropped. The text is copied because msg belongs to Recast only for the length of the call.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR) lastError_.assign(msg, static_cast<std::size_t>(len));
  }

 private:
  std::string lastError_;
};

// Recast objects must go back through the free function for their own type. One overload per type
// lets a single deleter serve every RecastPtr, so an early return from the bake releases whatever
// stages exist by then.
struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

// Says why in `error` (what, and Recast's own words when it had any) and returns false.
bool SayWhy(std::string& error, const std::string& what, const BakeContext* context = nullptr) {
  error = what;
  if (context && !context->LastError().empty()) error += " (" + context->LastError() + ")";
  return false;
}

// The comparisons are written as !(x > 0) rather than x <= 0 so that NaN is refused too: any
// comparison with NaN is false, and the negation turns that into a failure. Infinity passes such a
// test, hence the separate isfinite.
bool CheckSettings(const NavBakeSettings& s, std::string& error) {
  auto bad = [&error](const char* name, float value, const char* expected) {
    return SayWhy(error, std::string("setting ") + name + " is " + std::to_string(value) +
                           ", expected " + expected);
  };
  if (!(s.cellSize > 0) || !std::isfinite(s.cellSize)) return bad("cellSize", s.cellSize, "> 0");
  if (!(s.cellHeight > 0) || !std::isfinite(s.cellHeight))
    return bad("cellHeight", s.cellHeight, "> 0");
  if (!(s.agentRadius >= 0) || !std::isfinite(s.agentRadius))
    return bad("agentRadius", s.agentRadius, ">= 0");
  if (s.agentRadius / s.cellSize >= 254)
    return bad("agentRadius", s.agentRadius, "below 254 cells");
  // The height is later rounded up to whole cells, and Recast wants at least 3 of them. With a
  // cellHeight of 0.25 the lowest accepted agentHeight is 0.75.
  if (!(s.agentHeight >= 3 * s.cellHeight) || !std::isfinite(s.agentHeight))
    return bad("agentHeight", s.agentHeight, "at least three cell heights");
  if (!(s.maxClimb >= 0) || !std::isfinite(s.maxClimb)) return bad("maxClimb", s.maxClimb, ">= 0");
  if (!(s.maxSlope >= 0 && s.maxSlope < 90)) return bad("maxSlope", s.maxSlope, "in [0, 90)");
  if (!(s.minRegionArea >= 0) || !std::isfinite(s.minRegionArea))
    return bad("minRegionArea", s.minRegionArea, ">= 0");
  return true;
}

// A size of zero is allowed here; such a box may have no outline from above and is then skipped
// when obstacles are cut out.
bool CheckObstacle(const NavObstacle& o, const std::string& name, std::string& error) {
  if (!IsFinite(o.center) || !IsFinite(o.size) || o.size.x < 0 || o.size.y < 0 || o.size.z < 0 ||
      !std::isfinite(o.rotation.w) || !std::isfinite(o.rotation.x) ||
      !std::isfinite(o.rotation.y) || !std::isfinite(o.rotation.z))
    return SayWhy(error, name + " has a bad center, size or rotation");
  return true;
}

// The order matters: the area count is compared with the triangle count before areas are read one
// by one. Indices that are present and all in range also prove that there is at least one vertex,
// which BuildMeshData relies on when it takes the address of the first.
bool CheckGeometry(const NavGeometry& g, std::string& error) {
  auto Fail = [&error](const std::string& what) { return SayWhy(error, what); };
  if (g.indices.empty()) return Fail("the geometry has no triangles");
  if (g.indices.size() % 3 != 0)
    return Fail("the geometry has " + std::to_string(g.indices.size()) +
                " indices, not a multiple of three");
  if (g.areas.size() != g.TriangleCount())
    return Fail("the geometry has " + std::to_string(g.areas.size()) + " area ids for " +
                std::to_string(g.TriangleCount()) + " triangles");
  for (std::size_t i = 0; i < g.vertices.size(); ++i)
    if (!IsFinite(g.vertices[i])) return Fail("vertex " + std::to_string(i) + " is not finite");
  for (int index : g.indices)
    if (index < 0 || static_cast<std::size_t>(index) >= g.vertices.size())
      return Fail("an index refers to vertex " + std::to_string(index) + " of " +
                  std::to_string(g.vertices.size()));
  for (std::size_t i = 0; i < g.areas.size(); ++i) {
    const int area = g.areas[i];
    // The not-walkable id is let through by name, ahead of the range test. The upper bound matters
    // later, when the area id becomes a shift count for the polygon flags.
    if (area != kNavNotWalkable && (area < 0 || area >= kNavAreaCount))
      return Fail("triangle " + std::to_string(i) + " has area id " + std::to_string(area));
  }
  for (std::size_t i = 0; i < g.obstacles.size(); ++i)
    if (!CheckObstacle(g.obstacles[i], "obstacle " + std::to_string(i), error)) return false;
  return true;
}

// Outline of an obstacle seen from above: the convex hull of its corners, counter-clockwise.
int ObstacleOutline(const NavObstacle& o, std::array<float, 8 * 3>& verts, float& minY,
                    float& maxY) {
  std::array<Vec3, 8> corners;
  const Vec3 half = o.size * 0.5f;
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i pick the sign on each axis: i = 5 (binary 101) gives +x, -y, +z.
    const Vec3 local{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                     (i & 4) ? half.z : -half.z};
    // Normalised because a quaternion that is not of unit length would scale the box as well as
    // turn it.
    corners[i] = o.center + glm::normalize(o.rotation) * local;
  }
  // The height range comes from all eight corners, not from the hull, since a tilted box may have
  // its top or bottom corner inside the outline.
  minY = maxY = corners[0].y;
  for (const Vec3& c : corners) {
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  // The hull is built by sweeping along x, with z breaking ties, so corners sharing the same x and
  // z end up next to each other.
  std::sort(corners.begin(), corners.end(),
            [](const Vec3& a, const Vec3& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
  // Positive when o2, a, b turn left in the x-z plane. Popping on zero as well drops duplicates
  // and points on a straight edge, so an upright box, whose top and bottom corners coincide from
  // above, comes out with 4 points instead of 8.
  auto cross = [](const Vec3& o2, const Vec3& a, const Vec3& b) {
    return (a.x - o2.x) * (b.z - o2.z) - (a.z - o2.z) * (b.x - o2.x);
  };
  std::array<Vec3, 16> hull;
  int k = 0;
  for (int i = 0; i < 8; ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], corners[i]) <= 0) --k;
    hull[k++] = corners[i];
  }
  // The way back along the other side. It starts at corner 6 because corner 7 already ends the
  // first chain, and the limit k + 1 stops it from popping anything of that chain.
  for (int i = 6, lower = k + 1; i >= 0; --i) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], corners[i]) <= 0) --k;
    hull[k++] = corners[i];
  }
  // The last point repeats the first, so it is left out. A box with no area from above ends with k
  // = 3 and returns 2, which the caller treats as nothing to cut.
  const int count = std::min(k - 1, 8);
  for (int i = 0; i < count; ++i) {
    verts[i * 3 + 0] = hull[i].x;
    verts[i * 3 + 1] = hull[i].y;
    verts[i * 3 + 2] = hull[i].z;
  }
  return count;
}

}  // namespace

// Runs the Recast stages in order, each feeding the next, and stops at the first failure with the
// reason in error and *data still null. On success the caller owns *data, which Detour allocated
// and which must be released with dtFree or handed over to a dtNavMesh.
bool Navigation::BuildMeshData(const NavGeometry& geometry, std::span<const Placed> placed,
                               const NavBakeSettings& s, unsigned char** data, int* size,
                               std::string& error) {
  *data = nullptr;
  *size = 0;
  if (!CheckSettings(s, error) || !CheckGeometry(geometry, error)) return false;
  auto Fail = [&error](const std::string& what, const BakeContext* context = nullptr) {
    return SayWhy(error, what, context);
  };

  BakeContext context;
  const int vertexCount = static_cast<int>(geometry.vertices.size());
  const int triangleCount = static_cast<int>(geometry.TriangleCount());
  const float* verts = &geometry.vertices[0].x;
  static_assert(sizeof(Vec3) == 3 * sizeof(float), "vertices must be packed floats");

  rcConfig config{};
  config.cs = s.cellSize;
  config.ch = s.cellHeight;
  config.walkableSlopeAngle = s.maxSlope;
  // Height and radius round up and climb rounds down, so the mesh never promises more than the
  // agent can do. With cells of 0.3, a height of 2 becomes 7 cells, a climb of 0.5 becomes 1 and a
  // radius of 0.5 becomes 2.
  config.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  config.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
  config.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  // World units to cells: 48 for a cellSize of 0.25. Cells larger than 12 give 0, which Recast
  // takes as no limit on edge length.
  config.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
  config.maxSimplificationError = 1.3f;
  // Areas are divided by the area of a cell, not its side: at a cellSize of 0.25 the 20 below
  // becomes 320 cells.
  config.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
  config.mergeRegionArea = static_cast<int>(20.0f / (s.cellSize * s.cellSize));
  config.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  // Unlike the lengths above, these two stay in world units.
  config.detailSampleDist = s.cellSize * 6;
  config.detailSampleMaxError = s.cellHeight;
  rcCalcBounds(verts, vertexCount, config.bmin, config.bmax);
  rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
  // The grid size is rounded to the nearest cell, so geometry less than half a cell wide, such as
  // a single upright wall, gives zero.
  if (config.width <= 0 || config.height <= 0) return Fail("the geometry has no horizontal extent");
  // Widened before multiplying, so a huge grid cannot overflow int and slip under the limit. 2048
  // x 2048 just fits.
  if (static_cast<long long>(config.width) * config.height > 4096LL * 1024)
    return Fail("a grid of " + std::to_string(config.width) + " x " +
                std::to_string(config.height) + " cells is too large; raise cellSize");
  if ((config.bmax[1] - config.bmin[1]) / config.ch >= RC_SPAN_MAX_HEIGHT)
    return Fail("the geometry is too tall for cellHeight " + std::to_string(config.ch));

  std::vector<unsigned char> areas(triangleCount);
  for (int i = 0; i < triangleCount; ++i) areas[i] = RecastArea(geometry.areas[i]);
  // Only clears triangles that are too steep and leaves the other area ids as they are.
  rcClearUnwalkableTriangles(&context, config.walkableSlopeAngle, verts, vertexCount,
                             geometry.indices.data(), triangleCount, areas.data());

  RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid) return Fail("out of memory for the height field");
  if (!rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin, config.bmax,
                           config.cs, config.ch))
    return Fail("creating the height field", &context);
  // Triangles that are not walkable are rasterised too: they still block the space they fill.
  if (!rcRasterizeTriangles(&context, verts, vertexCount, geometry.indices.data(), areas.data(),
                            triangleCount, *solid, config.walkableClimb))
    return Fail("rasterising the triangles", &context);
  // Low steps are made walkable first, so the ledge and headroom filters then judge those spans as
  // well.
  rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
  rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);

  RecastPtr<rcCompactHeightfield> open(rcAllocCompactHeightfield());
  if (!open) return Fail("out of memory for the compact height field");
  if (!rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid,
                                 *open))
    return Fail("compacting the height field", &context);
  // The compact field holds all that later stages read, so the larger one is freed early.
  solid.reset();

  // Before erosion, so agents keep their radius from obstacles too.
  auto cutOut = [&](const NavObstacle& obstacle) {
    std::array<float, 8 * 3> outline{};
    float minY = 0, maxY = 0;
    const int count = ObstacleOutline(obstacle, outline, minY, maxY);
    if (count < 3) return;
    // Marks only surfaces whose height lies in this range, so ground well below a raised box stays
    // walkable. The margin allows for heights rounded to cells: a box from 0 to 2 with cells of
    // 0.25 cuts from -0.25 to 2.5.
    rcMarkConvexPolyArea(&context, outline.data(), count, minY - config.ch, maxY + 2 * config.ch,
                         RC_NULL_AREA, *open);
  };
  for (const NavObstacle& obstacle : geometry.obstacles) cutOut(obstacle);
  for (const Placed& obstacle : placed) cutOut(obstacle.box);
  if (config.walkableRadius > 0 && !rcErodeWalkableArea(&context, config.walkableRadius, *open))
    return Fail("eroding by the agent radius", &context);
  // rcBuildRegions grows its regions from this distance field, so it has to come first, and after
  // erosion has settled what is walkable.
  if (!rcBuildDistanceField(&context, *open)) return Fail("building the distance field", &context);
  if (!rcBuildRegions(&context, *open, 0, config.minRegionArea, config.mergeRegionArea))
    return Fail("building regions", &context);

  RecastPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours) return Fail("out of memory for contours");
  if (!rcBuildContours(&context, *open, config.maxSimplificationError, config.maxEdgeLen,
                       *contours))
    return Fail("tracing contours", &context);
  // Recast reports success with no contours at all, so an empty result needs its own check.
  if (contours->nconts == 0) return Fail("no walkable surface is left after filtering");

  RecastPtr<rcPolyMesh> polys(rcAllocPolyMesh());
  if (!polys) return Fail("out of memory for polygons");
  if (!rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polys))
    return Fail("building polygons", &context);
  if (polys->npolys == 0) return Fail("no walkable surface is left after filtering");
  // Polygons refer to vertices by 16-bit index, with 0xffff reserved for an unused corner.
  if (polys->nverts >= 0xffff)
    return Fail(std::to_string(polys->nverts) + " mesh vertices are too many; raise cellSize");

  RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!detail) return Fail("out of memory for the height detail");
  if (!rcBuildPolyMeshDetail(&context, *polys, *open, config.detailSampleDist,
                             config.detailSampleMaxError, *detail))
    return Fail("building the height detail", &context);

  // Back to our ids; one flag bit per area is what a query's mask filters on.
  for (int i = 0; i < polys->npolys; ++i) {
    // Undoes RecastArea: a stored 4 becomes area 3 with flag 8. The null case keeps the shift
    // count from going negative.
    const int area = polys->areas[i] == RC_NULL_AREA ? 0 : polys->areas[i] - 1;
    polys->areas[i] = static_cast<unsigned char>(area);
    polys->flags[i] = static_cast<unsigned short>(1u << area);
  }

  // The parameters only point into polys and detail, so both must outlive the call that packs
  // them.
  dtNavMeshCreateParams params{};
  params.verts = polys->verts;
  params.vertCount = polys->nverts;
  params.polys = polys->polys;
  params.polyAreas = polys->areas;
  params.polyFlags = polys->flags;
  params.polyCount = polys->npolys;
  params.nvp = polys->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  // Detour takes the agent's measures in world units, so these come from the settings and not from
  // the rounded cell counts in config.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.maxClimb;
  rcVcopy(params.bmin, polys->bmin);
  rcVcopy(params.bmax, polys->bmax);
  params.cs = config.cs;
  params.ch = config.ch;
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, data, size))
    return Fail("packing the mesh for Detour (" + std::to_string(polys->npolys) + " polygons)");
  return true;
}

}  // namespace host
