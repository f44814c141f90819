#include "content/projectile_builder.h"

#include <memory>
#include <string>

#include "content/particle_effects.h"
#include "host/world.h"
#include "towers/projectile.h"

namespace shardkeep::content {

namespace {

// Burst copies take themselves away once the effect is long over.
constexpr float kBurstCopyLife = 2.0f;

}  // namespace

host::TemplateRef ProjectileTemplate(const ProjectileKind& kind) {
  host::TemplateRef hit =
      BurstTemplate(kind.name + " hit", "hit burst", kind.look->hitFx, kBurstCopyLife);
  return std::make_shared<host::Template>(
      kind.name, [kind, hit](host::World& world, host::Transform* parent) -> host::SceneObject& {
        host::SceneObject& root = world.CreateObject(kind.name, parent);
        Projectile& shot = kind.settings->AddTo(root);
        shot.fxHit = hit;
        const ProjectileLook& look = *kind.look;
        // Shots keep the muzzle's rotation, so a long body points along its z.
        const bool standing = look.shape == Shape::Cylinder || look.shape == Shape::Cone;
        AddPart(root, "Body", look.shape, {0, 0, 0}, look.size, look.color,
                standing ? host::EulerDegrees(90, 0, 0) : host::QuatIdentity());
        return root;
      });
}

}  // namespace shardkeep::content
