#pragma once

#include <memory>
#include <string>

#include "host/math.h"
#include "host/scene.h"

namespace host {
struct Material;
}

namespace shardkeep::content {

// The shapes every model is made of; the drawer knows each by name.
enum class Shape { Box, Cylinder, Cone, Sphere };

const char* MeshName(Shape shape);

// One shared flat-colour material per colour, so repeated parts draw together.
std::shared_ptr<host::Material> FlatMaterial(const host::Color& color);

// A child part of a low-poly model: a primitive placed, scaled and coloured.
host::SceneObject& AddPart(host::SceneObject& parent, std::string name, Shape shape,
                           const host::Vec3& localPosition, const host::Vec3& scale,
                           const host::Color& color, const host::Quat& rotation = host::Quat(1, 0, 0, 0));

}  // namespace shardkeep::content
