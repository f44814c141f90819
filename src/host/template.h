#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "host/math.h"
#include "host/scene.h"

namespace host {

class World;

// A named recipe that builds a fresh object tree. Copying a template runs the recipe; a
// template is never live in a scene. Creation steps of the new tree run once it is whole.
class Template {
 public:
  using Recipe = std::function<SceneObject&(World& world, Transform* parent)>;

  Template(std::string name, Recipe recipe) : name_(std::move(name)), recipe_(std::move(recipe)) {}

  const std::string& Name() const { return name_; }

  SceneObject& Instantiate(World& world, Transform* parent = nullptr) const;
  // Placed at a world pose, under `parent` if one is given.
  SceneObject& Instantiate(World& world, const Vec3& position, const Quat& rotation,
                           Transform* parent = nullptr) const;

 private:
  std::string name_;
  Recipe recipe_;
};

using TemplateRef = std::shared_ptr<const Template>;

// The template `name` whose copies `build` makes from `parts`, which all copies share.
template <class Parts>
TemplateRef TemplateFrom(std::string name, std::shared_ptr<const Parts> parts,
                         SceneObject& (*build)(const Parts& parts, World& world,
                                               Transform* parent)) {
  return std::make_shared<Template>(
      std::move(name), [parts = std::move(parts), build](World& world, Transform* parent)
                           -> SceneObject& { return build(*parts, world, parent); });
}

}  // namespace host
