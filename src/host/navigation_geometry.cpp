/*
 * Gathers the triangles a navigation mesh is baked from as flat arrays: three indices and one area
 * id per triangle, with the indices pointing into a shared vertex list. Input is checked before
 * the first append, so a refused call logs its reason, returns false and leaves the arrays as they
 * were. A box becomes twelve triangles; an obstacle box is also kept whole in a list of its own.
 * The length of a path is summed here too.
 */
#include <array>
#include <cmath>
#include <string>

#include "host/log.h"
#include "host/navigation.h"

namespace host {

namespace {

bool AreaAccepted(int area, const char* what) {
  if (area == kNavNotWalkable || (area >= 0 && area < kNavAreaCount)) return true;
  Log::Error(std::string("navigation geometry: ") + what + " has area id " + std::to_string(area) +
             ", expected 0.." + std::to_string(kNavAreaCount - 1) + " or not-walkable (-1)");
  return false;
}

bool SizeAccepted(Vec3 size, const char* what) {
  // Infinity would pass the >= 0 tests, hence the finite checks; zero is allowed and gives a flat
  // box.
  if (std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(size.z) && size.x >= 0 &&
      size.y >= 0 && size.z >= 0)
    return true;
  Log::Error(std::string("navigation geometry: ") + what + " has a negative or non-finite size");
  return false;
}

// Corner i has bit 0 = +x, bit 1 = +y, bit 2 = +z.
constexpr std::array<std::array<int, 4>, 6> kBoxFaces{{
    {0, 2, 6, 4},  // -x
    {1, 5, 7, 3},  // +x
    {0, 4, 5, 1},  // -y
    {2, 3, 7, 6},  // +y
    {0, 1, 3, 2},  // -z
    {4, 6, 7, 5},  // +z
}};

// Expects a checked size and a unit rotation from its callers.
void AppendBox(NavGeometry& geometry, Vec3 center, Vec3 size, Quat rotation, int area) {
  const Vec3 half = size * 0.5f;
  const int base = static_cast<int>(geometry.vertices.size());
  for (int i = 0; i < 8; ++i) {
    const Vec3 local{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                     (i & 4) ? half.z : -half.z};
    geometry.vertices.push_back(center + rotation * local);
  }
  for (const auto& face : kBoxFaces) {
    // These references stay valid because the loop grows only indices and areas, never vertices.
    const Vec3& a = geometry.vertices[base + face[0]];
    const Vec3& b = geometry.vertices[base + face[1]];
    const Vec3& c = geometry.vertices[base + face[2]];
    // Mirrored rotations or a typo in the table must not turn a face inside out.
    const Vec3 faceCenter = (a + c) * 0.5f;
    // For +x the corners 1, 5, 7 give a normal along -x while the face lies at +x, so the dot
    // product is negative and the triangles go in reversed, as 7, 5, 1 and 3, 7, 1.
    const bool outward = glm::dot(glm::cross(b - a, c - a), faceCenter - center) >= 0;
    const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& tri : order) {
      if (outward) {
        for (int k : tri) geometry.indices.push_back(base + face[k]);
      } else {
        for (int k = 2; k >= 0; --k) geometry.indices.push_back(base + face[tri[k]]);
      }
      geometry.areas.push_back(area);
    }
  }
}

}  // namespace

bool NavGeometry::AddBox(Vec3 center, Vec3 size, Quat rotation, int area) {
  if (!AreaAccepted(area, "a box") || !SizeAccepted(size, "a box")) return false;
  AppendBox(*this, center, size, glm::normalize(rotation), area);
  return true;
}

bool NavGeometry::AddTriangles(std::span<const Vec3> newVertices, std::span<const int> newIndices,
                               int area) {
  if (!AreaAccepted(area, "a triangle batch")) return false;
  if (newIndices.size() % 3 != 0) {
    Log::Error("navigation geometry: a triangle batch has " + std::to_string(newIndices.size()) +
               " indices, not a multiple of three");
    return false;
  }
  for (int index : newIndices) {
    if (index < 0 || static_cast<std::size_t>(index) >= newVertices.size()) {
      Log::Error("navigation geometry: a triangle batch refers to vertex " + std::to_string(index) +
                 " of " + std::to_string(newVertices.size()));
      return false;
    }
  }
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), newVertices.begin(), newVertices.end());
  // Batch indices count from the batch's own first vertex: with 8 vertices already stored, index 2
  // becomes 10.
  for (int index : newIndices) indices.push_back(base + index);
  areas.insert(areas.end(), newIndices.size() / 3, area);
  return true;
}

bool NavGeometry::AddTriangle(Vec3 a, Vec3 b, Vec3 c, int area) {
  const Vec3 corners[3] = {a, b, c};
  const int order[3] = {0, 1, 2};
  return AddTriangles(corners, order, area);
}

bool NavGeometry::AddObstacleBox(Vec3 center, Vec3 size, Quat rotation) {
  if (!SizeAccepted(size, "an obstacle box")) return false;
  // Normalized once, so the triangles and the obstacle entry describe the same box.
  rotation = glm::normalize(rotation);
  AppendBox(*this, center, size, rotation, kNavNotWalkable);
  obstacles.push_back({center, size, rotation});
  return true;
}

void NavGeometry::Clear() {
  vertices.clear();
  indices.clear();
  areas.clear();
  obstacles.clear();
}

float NavPath::Length() const {
  float length = 0;
  // Starting at 1 makes an empty or one-corner path 0 long, with no size() - 1 to wrap around.
  for (std::size_t i = 1; i < corners.size(); ++i) length += Distance(corners[i - 1], corners[i]);
  return length;
}

}  // namespace host
