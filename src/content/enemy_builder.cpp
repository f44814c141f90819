#include "content/enemy_builder.h"

#include <memory>
#include <string>
#include <utility>

#include "content/enemy_models.h"
#include "content/particle_effects.h"
#include "content/unit_root.h"
#include "content/world_canvas.h"
#include "enemies/enemy.h"
#include "enemies/enemy_animation.h"
#include "enemies/enemy_brain.h"
#include "enemies/enemy_fx.h"
#include "enemies/enemy_states.h"
#include "enemies/floating_text.h"
#include "host/animation.h"
#include "host/navigation.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/ui.h"
#include "host/world.h"

namespace shardkeep::content {

namespace {

// A burst is a one-off: its copy takes itself away once the effect is long gone (the enemy
// drops the effect itself after a second).
constexpr float kDeathBurstCopyLife = 2.5f;

host::TemplateRef DamageNumberTemplate(const std::string& kindName, const DamageNumberLook& look) {
  return std::make_shared<host::Template>(
      kindName + " damage number",
      [look](host::World& world, host::Transform* parent) -> host::SceneObject& {
        host::SceneObject& root = world.CreateObject("damage number", parent);
        auto& text = root.Add<host::Text3D>();
        text.fontSize = look.fontSize;
        text.color = look.color;
        auto& floating = root.Add<FloatingText>();
        floating.LifeTime = look.lifeTime;
        floating.FadeEnd = look.fadeEnd;
        floating.TextColor = look.color;
        return root;
      });
}

host::Slider& HealthBar(host::SceneObject& root, const EnemyLook& look) {
  host::SceneObject& object = WorldCanvas(root, "HealthBar", look.barHeight, look.barSize);
  auto& bar = object.Add<host::Slider>();
  bar.fillColor = look.barFill;
  return bar;
}

struct Parts {
  EnemyKind kind;
  host::TemplateRef damageNumber;
  host::TemplateRef deathBurst;
};

host::SceneObject& BuildEnemy(const Parts& parts, host::World& world, host::Transform* parent) {
  const EnemyKind& kind = parts.kind;
  const EnemyKindRecord& record = *kind.record;
  const EnemyLook& look = record.look;

  // The enemy finds its agent and animator at creation, the brain its enemy and the effects
  // their enemy: all of them are in place before the batch lets any creation step run.
  host::SceneObject& root =
      AddUnitRoot<Enemy, EnemyBrain>(world, kind.tag(), &EnemyLayer, kind, parent).root;
  EnemyFx& fx = root.Add<EnemyFx>();

  auto& agent = root.Add<host::NavAgent>();
  agent.speed = record.agent.speed;
  agent.acceleration = record.agent.acceleration;
  agent.angularSpeed = record.agent.angularSpeed;
  agent.radius = record.agent.radius;
  agent.height = record.agent.height;
  agent.areaMask = record.agent.areaMask;

  // On the root itself: the hero's weapon looks for the Enemy on the collider's own object.
  auto& collider = root.Add<host::CapsuleCollider>();
  collider.SetRadius(look.colliderRadius);
  collider.SetHeight(look.colliderHeight);
  collider.SetCenter({0, look.colliderHeight / 2, 0});

  host::SceneObject& model = BuildEnemyModel(root, look);
  model.Add<host::Animator>(kind.animator);
  model.Add<EnemyAnimation>();

  fx._hitFx = host::Ref<host::ParticleEffect>(AddEffect(root, "HitFx", look.hitFx));
  fx._spawnFx = host::Ref<host::ParticleEffect>(AddEffect(root, "SpawnFx", look.spawnFx));
  fx._slider = host::Ref<host::Slider>(HealthBar(root, look));
  fx._floatingText = parts.damageNumber;
  fx._deathFx = parts.deathBurst;
  return root;
}

}  // namespace

int EnemyLayer(host::World& world) { return host::Layers::Register(world, "Enemy"); }

host::TemplateRef EnemyTemplate(const EnemyKind& kind) {
  auto parts = std::make_shared<const Parts>(Parts{
      kind, DamageNumberTemplate(kind.tag(), kind.record->look.damageNumber),
      BurstTemplate(kind.tag() + " death burst", "death burst", kind.record->look.deathFx,
                    kDeathBurstCopyLife)});
  return host::TemplateFrom(kind.tag(), std::move(parts), &BuildEnemy);
}

}  // namespace shardkeep::content
