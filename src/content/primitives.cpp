/*
 * Builds model parts from named primitive meshes and shared flat materials; AddPart joins the two
 * on a new child object.
 */
#include "content/primitives.h"

#include <map>
#include <tuple>

#include "host/render.h"

namespace shardkeep::content {

const char* MeshName(Shape shape) {
  switch (shape) {
    case Shape::Box: return "box";
    case Shape::Cylinder: return "cylinder";
    case Shape::Cone: return "cone";
    case Shape::Sphere: return "sphere";
  }
  // Reached only by a value outside the enum, which is drawn as a box.
  return "box";
}

// Colours match only if all four components are equal. The palette keeps each material until the
// program ends, and callers share it, so changing a returned material recolours every part using
// it.
std::shared_ptr<host::Material> FlatMaterial(const host::Color& color) {
  using Key = std::tuple<float, float, float, float>;
  static std::map<Key, std::shared_ptr<host::Material>> palette;
  // Indexing inserts a null pointer for a new colour, which the block below fills through this
  // reference.
  auto& material = palette[Key{color.r, color.g, color.b, color.a}];
  if (!material) {
    material = std::make_shared<host::Material>();
    material->name = "flat";
    material->color = color;
  }
  return material;
}

host::SceneObject& AddPart(host::SceneObject& parent, std::string name, Shape shape,
                           const host::Vec3& localPosition, const host::Vec3& scale,
                           const host::Color& color, const host::Quat& rotation) {
  host::SceneObject& part = parent.CreateChild(std::move(name));
  part.GetTransform().SetLocalPosition(localPosition);
  part.GetTransform().SetLocalRotation(rotation);
  part.GetTransform().SetLocalScale(scale);
  part.Add<host::Renderer>(MeshName(shape), FlatMaterial(color));
  return part;
}

}  // namespace shardkeep::content
