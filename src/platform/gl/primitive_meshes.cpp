/*
 * Builds the primitive shapes as positions and 16-bit indices, centred on the origin and within
 * 0.5 of it on each axis. The solid shapes list their triangles in whatever order is handy, and
 * BuildMesh then passes them through FacingOut to make the winding agree. The box and the sides of
 * the cylinder and cone repeat their corners for each face, while the sphere's triangles share
 * theirs.
 */
#include "platform/gl/primitive_meshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace platform::gl {

namespace {

constexpr int kRoundSides = 14;
constexpr float kPi = 3.14159265358979f;

using host::Vec3;

void AddQuad(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  // Taken before the insert, so the indices count from this quad's first corner: with 8 positions
  // already present, the triangles are 8 9 10 and 8 10 11.
  const auto base = static_cast<std::uint16_t>(mesh.positions.size());
  mesh.positions.insert(mesh.positions.end(), {a, b, c, d});
  for (int i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(static_cast<std::uint16_t>(base + i));
}

MeshData Box() {
  MeshData mesh;
  const float h = 0.5f;
  // Faces share no corners, so every triangle lies in one face plane.
  AddQuad(mesh, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});
  AddQuad(mesh, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h});
  AddQuad(mesh, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h});
  AddQuad(mesh, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h});
  AddQuad(mesh, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h});
  AddQuad(mesh, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});
  return mesh;
}

Vec3 Rim(int i, float y, float radius = 0.5f) {
  // `i` may equal kRoundSides, as it does for the last side of the cylinder and cone: the angle is
  // then a full turn and lands back at side 0, within rounding.
  const float angle = 2 * kPi * static_cast<float>(i) / kRoundSides;
  return {std::cos(angle) * radius, y, std::sin(angle) * radius};
}

// A round lid (or the disc marker) as a fan around its centre.
void AddFan(MeshData& mesh, float y) {
  const auto centre = static_cast<std::uint16_t>(mesh.positions.size());
  mesh.positions.push_back({0, y, 0});
  for (int i = 0; i < kRoundSides; ++i) mesh.positions.push_back(Rim(i, y));
  for (int i = 0; i < kRoundSides; ++i) {
    mesh.indices.push_back(centre);
    mesh.indices.push_back(static_cast<std::uint16_t>(centre + 1 + i));
    // The modulo closes the fan: for i = 13 the next rim point is 0, not a fifteenth one that does
    // not exist.
    mesh.indices.push_back(static_cast<std::uint16_t>(centre + 1 + (i + 1) % kRoundSides));
  }
}

MeshData Cylinder() {
  MeshData mesh;
  for (int i = 0; i < kRoundSides; ++i)
    AddQuad(mesh, Rim(i, -0.5f), Rim(i + 1, -0.5f), Rim(i + 1, 0.5f), Rim(i, 0.5f));
  // AddFan winds both lids the same way, facing down, so it is FacingOut that turns the triangles
  // of this upper one.
  AddFan(mesh, 0.5f);
  AddFan(mesh, -0.5f);
  return mesh;
}

MeshData Cone() {
  MeshData mesh;
  for (int i = 0; i < kRoundSides; ++i) {
    const auto base = static_cast<std::uint16_t>(mesh.positions.size());
    // The tip is repeated for each side, so the sides share no corners.
    mesh.positions.insert(mesh.positions.end(), {Rim(i, -0.5f), Rim(i + 1, -0.5f), {0, 0.5f, 0}});
    for (int k = 0; k < 3; ++k) mesh.indices.push_back(static_cast<std::uint16_t>(base + k));
  }
  AddFan(mesh, -0.5f);
  return mesh;
}

// An icosahedron split once: 80 faces, round enough and still faceted.
MeshData Sphere() {
  // The golden ratio: with it, the twelve points below are the corners of a regular icosahedron.
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<Vec3> points = {{-1, t, 0}, {1, t, 0},   {-1, -t, 0}, {1, -t, 0},
                              {0, -1, t}, {0, 1, t},   {0, -1, -t}, {0, 1, -t},
                              {t, 0, -1}, {t, 0, 1},   {-t, 0, -1}, {-t, 0, 1}};
  std::vector<int> faces = {0, 11, 5, 0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                            4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                            6, 8,  3, 8,  9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
  std::map<std::pair<int, int>, int> middles;
  auto middle = [&](int a, int b) {
    // Two faces meet at each edge and may name its ends in opposite order; sorting the pair makes
    // both find the same midpoint.
    const auto key = std::minmax(a, b);
    // The current size is the index a new midpoint will get, so it is read before the push. With
    // 30 edges, the 12 corners grow to 42 points.
    auto [it, fresh] = middles.try_emplace(key, static_cast<int>(points.size()));
    if (fresh) points.push_back((points[a] + points[b]) * 0.5f);
    return it->second;
  };
  std::vector<int> split;
  for (std::size_t f = 0; f < faces.size(); f += 3) {
    const int a = faces[f], b = faces[f + 1], c = faces[f + 2];
    const int ab = middle(a, b);
    const int bc = middle(b, c);
    const int ca = middle(c, a);
    // Each face becomes three corner triangles and one in the middle, so 20 faces give 80.
    split.insert(split.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
  }
  MeshData mesh;
  // Midpoints lie inside the sphere until this step moves every point out to radius 0.5.
  for (const Vec3& p : points) mesh.positions.push_back(glm::normalize(p) * 0.5f);
  for (int i : split) mesh.indices.push_back(static_cast<std::uint16_t>(i));
  return mesh;
}

// Every shape is convex around the origin: turn each triangle so its (b - a) x (c - a) points
// away from the centre, the way the see-through pass culls. Flat shapes keep their order.
MeshData FacingOut(MeshData mesh) {
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const Vec3 a = mesh.positions[mesh.indices[i]], b = mesh.positions[mesh.indices[i + 1]],
               c = mesh.positions[mesh.indices[i + 2]];
    // a + b + c is three times the triangle's centre, which points outwards from the origin. Only
    // the sign matters, so there is no need to divide; a negative one means the triangle faces
    // inwards, and swapping two corners turns it.
    if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0)
      std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
  }
  return mesh;
}

}  // namespace

MeshKind MeshKindFromName(std::string_view name) {
  if (name == "box") return MeshKind::Box;
  if (name == "cylinder") return MeshKind::Cylinder;
  if (name == "cone") return MeshKind::Cone;
  if (name == "sphere") return MeshKind::Sphere;
  if (name == "quad") return MeshKind::Quad;
  if (name == "disc") return MeshKind::Disc;
  // An unknown or empty name is drawn as a box rather than reported.
  return MeshKind::Box;
}

MeshData BuildMesh(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box: return FacingOut(Box());
    case MeshKind::Cylinder: return FacingOut(Cylinder());
    case MeshKind::Cone: return FacingOut(Cone());
    case MeshKind::Sphere: return FacingOut(Sphere());
    case MeshKind::Quad: {
      MeshData mesh;
      // Lies in the x/y plane facing +z: (1, 0, 0) x (1, 1, 0) = (0, 0, 1). It skips FacingOut,
      // since a plane through the origin has no outward side.
      AddQuad(mesh, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0});
      return mesh;
    }
    case MeshKind::Disc: {
      MeshData mesh;
      AddFan(mesh, 0);
      return mesh;
    }
    // Count is the number of shapes, not a shape; like a value outside the enum, it ends up as a
    // box.
    case MeshKind::Count: break;
  }
  return Box();
}

}  // namespace platform::gl
