#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/math.h"

namespace platform::gl {

// The low-poly shapes models are built from, each fitting the unit cube centred on the origin
// (a box of scale s is s across). Faces are flat: the shader takes normals from the surface.
// Solid shapes' triangles have (b - a) x (c - a) pointing out, which in the engine's left-handed
// world winds clockwise on screen when seen from outside.
enum class MeshKind : int { Box, Cylinder, Cone, Sphere, Quad, Disc, Count };

struct MeshData {
  std::vector<host::Vec3> positions;
  std::vector<std::uint16_t> indices;  // triangles
};

// "box", "cylinder", "cone", "sphere"; "quad" stands up in x/y and "disc" lies in x/z
// for ground markers. Anything else draws as a box.
MeshKind MeshKindFromName(std::string_view name);
MeshData BuildMesh(MeshKind kind);

}  // namespace platform::gl
