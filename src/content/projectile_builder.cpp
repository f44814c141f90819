#include "content/projectile_builder.h"

#include <algorithm>
#include <memory>
#include <string>

#include "host/render.h"
#include "host/world.h"
#include "towers/projectile.h"

namespace shardkeep::content {

namespace {

// Burst copies take themselves away once the effect is long over.
constexpr float kBurstCopyLife = 2.0f;

host::TemplateRef HitBurstTemplate(const std::string& kindName, const ProjectileLook& look) {
  return std::make_shared<host::Template>(
      kindName + " hit", [look](host::World& world, host::Transform* parent) -> host::SceneObject& {
        host::SceneObject& root = world.CreateObject("hit burst", parent);
        auto& burst = root.Add<host::ParticleEffect>();
        burst.duration = look.hitFxDuration;
        burst.looping = false;
        burst.playOnEnable = true;
        burst.color = look.hitFxColor;
        world.Destroy(root, std::max(kBurstCopyLife, look.hitFxDuration));
        return root;
      });
}

}  // namespace

host::TemplateRef ProjectileTemplate(const ProjectileKind& kind) {
  host::TemplateRef hit = HitBurstTemplate(kind.name, *kind.look);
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
