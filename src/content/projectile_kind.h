#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "content/particle_effects.h"
#include "content/primitives.h"
#include "host/json.h"
#include "host/math.h"
#include "towers/projectile_settings.h"

namespace host {
class Assets;
}

namespace shardkeep::content {

struct ProjectileLook {
  Shape shape = Shape::Sphere;
  host::Vec3 size{0.2f, 0.2f, 0.2f};
  host::Color color;
  EffectLook hitFx{.height = 0, .duration = 0.4f, .color = {}};

  static ProjectileLook FromJson(const host::FieldReader& in);
};

// One projectile file: a name, the shot's tuning (ProjectileSettings) and its look.
struct ProjectileKind {
  std::string file;
  std::string name;
  std::shared_ptr<const ProjectileSettings> settings;
  std::shared_ptr<const ProjectileLook> look;
};

// Reads projectiles/<kind>.json; a broken file throws an AssetError naming the file and field.
ProjectileKind LoadProjectileKind(host::Assets& assets, std::string_view path);

}  // namespace shardkeep::content
