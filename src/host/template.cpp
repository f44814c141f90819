/*
 * Both overloads run the stored recipe inside a World::Batch scope.
 */
#include "host/template.h"

#include "host/world.h"

namespace host {

SceneObject& Template::Instantiate(World& world, Transform* parent) const {
  World::Batch batch(world);
  return recipe_(world, parent);
}

SceneObject& Template::Instantiate(World& world, const Vec3& position, const Quat& rotation,
                                   Transform* parent) const {
  // Stays open until the pose is set below, so creation steps it holds back see the final
  // position.
  World::Batch batch(world);
  SceneObject& root = recipe_(world, parent);
  root.GetTransform().SetPositionAndRotation(position, rotation);
  return root;
}

}  // namespace host
