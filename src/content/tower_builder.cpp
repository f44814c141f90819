/*
 * Makes the template from which towers of one kind are copied. TowerTemplate packs the kind with
 * its projectile and death burst templates into a shared Parts and hands it to TemplateFrom
 * together with BuildTower. BuildTower sets up the root with its gameplay components, then the
 * model, the range rings and the health bar, and links them through host::Ref fields. The rings,
 * bar and collider hang on the root, outside the scaled model, so where scale matters to them it
 * is applied by hand.
 */
#include "content/tower_builder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "content/particle_effects.h"
#include "content/projectile_builder.h"
#include "content/tower_models.h"
#include "content/unit_root.h"
#include "content/world_canvas.h"
#include "host/animation.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/ui.h"
#include "host/world.h"
#include "towers/fire_projectile.h"
#include "towers/look_at_target.h"
#include "towers/tower.h"
#include "towers/tower_animations.h"
#include "towers/tower_brain.h"
#include "towers/tower_fx.h"
#include "towers/tower_ui.h"

namespace shardkeep::content {

namespace {

constexpr float kBurstCopyLife = 2.5f;
constexpr float kRingHeight = 0.05f;  // just above the ground, so it never flickers into it
constexpr float kRingAlpha = 0.35f;
const host::Vec3 kTurnOnlyAboutUp{0, 1, 0};
const host::Color kBarBack{0.1f, 0.1f, 0.1f, 0.85f};
const host::Color kClear{0, 0, 0, 0};

// Makes a flat square image in world space, with size in the rectangle's own pixels. Both range
// rings come from here and differ only in name and size.
host::RectLayout& Ring(host::SceneObject& root, const char* name, float size,
                       const TowerKind& kind) {
  host::SceneObject& object = root.CreateChild(name);
  object.GetTransform().SetLocalPosition({0, kRingHeight, 0});
  object.GetTransform().SetLocalRotation(host::EulerDegrees(90, 0, 0));  // flat on the ground
  auto& layout = object.Add<host::RectLayout>();
  layout.inWorld = true;
  layout.SetFixed({0.5f, 0.5f}, {size, size});
  auto& image = object.Add<host::Image>();
  image.sprite = kind.record->look.ringSprite;
  image.color = kind.data->color;
  // Replaces the alpha of the kind's colour, so the ring stays see-through even when that colour
  // is opaque.
  image.color.a = kRingAlpha;
  image.catchesPointer = false;
  return layout;
}

// Builds three nested objects: the canvas with the animator and TowerUI, the slider that holds the
// value, and the image that shows it. barHeight is multiplied by the scale because the canvas is a
// child of the root: a height of 3 at scale 1.5 puts the bar at 4.5.
TowerUI& HealthBar(host::SceneObject& root, const TowerKind& kind) {
  const TowerLook& look = kind.record->look;
  host::SceneObject& canvas =
      WorldCanvas(root, "HealthBar", look.barHeight * look.scale, look.barSize);
  canvas.Add<host::Animator>(kind.barAnimator);

  host::SceneObject& barObject = canvas.CreateChild("Bar");
  auto& bar = barObject.Add<host::Slider>();
  bar.Layout()->SetStretch();
  bar.backColor = kBarBack;
  bar.fillColor = kClear;  // the fill image draws the value, so that it can flash
  // The slider holds a share of full health rather than points, and starts full.
  bar.SetMin(0);
  bar.SetMax(1);
  bar.SetValue(1);

  host::SceneObject& fillObject = barObject.CreateChild("Fill");
  auto& fill = fillObject.Add<host::Image>();
  fill.Layout()->SetStretch();
  fill.color = look.barFill;
  fill.fillKind = host::FillKind::Horizontal;
  fill.catchesPointer = false;
  host::Ref<host::Image> fillRef(fill);
  host::Ref<host::Slider> barRef(bar);
  // The handler captures references rather than pointers and tests both, since either object may
  // be gone when a change arrives. It reads the slider's normalized value instead of the argument,
  // so the fill stays within 0 to 1 even if the slider's range is changed.
  bar.onChanged.Add(fill, [fillRef, barRef](float) {
    if (fillRef && barRef) fillRef->SetFill(barRef->Normalized());
  });

  auto& ui = canvas.Add<TowerUI>();
  ui.canvas = host::Ref<host::Transform>(canvas.GetTransform());
  ui.sHealth = barRef;
  ui.iFill = fillRef;
  return ui;
}

// All that BuildTower needs to make a copy. The kind is held by value, so the template does not
// depend on the TowerKind passed to TowerTemplate staying alive.
struct Parts {
  TowerKind kind;
  host::TemplateRef projectile;
  host::TemplateRef deathBurst;
};

host::SceneObject& BuildTower(const Parts& parts, host::World& world, host::Transform* parent) {
  const TowerKind& kind = parts.kind;
  const TowerLook& look = kind.record->look;

  // The tower finds its model's animator, pivots and renderers at creation, the brain its tower
  // and the relays theirs: all of them are in place before the batch lets any creation run.
  const auto start = AddUnitRoot<Tower, TowerBrain>(world, kind.name(), &TowerLayer, kind, parent);
  host::SceneObject& root = start.root;
  Tower& tower = start.unit;
  FireProjectile& fire = root.Add<FireProjectile>();
  fire._projectile = parts.projectile;
  TowerFx& fx = root.Add<TowerFx>();
  fx.fxDeath = parts.deathBurst;

  auto& collider = root.Add<host::BoxCollider>();
  // The collider sits on the unscaled root, so its size takes the scale here, and its centre is
  // raised by half the height to rest the box on the ground. A size of 1 x 2 x 1 at scale 1.5
  // gives 1.5 x 3 x 1.5 with the centre at y 1.5.
  const host::Vec3 size = look.colliderSize * look.scale;
  collider.SetSize(size);
  collider.SetCenter({0, size.y / 2, 0});
  collider.SetEnabled(false);

  const TowerModelParts model = BuildTowerModel(root, look);
  model.model->Add<host::Animator>(kind.animator);
  model.model->Add<TowerAnimations>();
  // Only the turret turns, while the base stays still. The barrel and fire point are below it, so
  // the muzzle flash and the shot's origin follow the aim.
  model.turret->Add<LookAtTarget>().filterRotation = kTurnOnlyAboutUp;
  tower.root = host::Ref<host::Transform>(model.model->GetTransform());

  auto& flash = AddParticles(*model.firePoint, look.muzzleFx, false);
  fire._firepoint = host::Ref<host::Transform>(model.firePoint->GetTransform());
  fire._fxFire = host::Ref<host::ParticleEffect>(flash);

  tower.visualAttackRange =
      host::Ref<host::RectLayout>(Ring(root, "RangeRing", OuterRingSize(kind.data->range), kind));
  tower.visualAttackInnerRange = host::Ref<host::RectLayout>(
      Ring(root, "InnerRangeRing", InnerRingSize(kind.data->innerRange), kind));
  HealthBar(root, kind);
  return root;
}

}  // namespace

int TowerLayer(host::World& world) { return host::Layers::Register(world, "Tower"); }

// The range is a squared distance, so the root brings it back to a length: 25 gives 200 x 5 =
// 1000. A negative range counts as 0, which avoids the NaN a negative root would give.
float OuterRingSize(float range) { return 200 * std::sqrt(std::max(range, 0.0f)); }
float InnerRingSize(float innerRange) { return 900 * std::sqrt(std::max(innerRange, 0.0f)); }

host::TemplateRef TowerTemplate(const TowerKind& kind) {
  auto parts = std::make_shared<const Parts>(
      Parts{kind, ProjectileTemplate(kind.projectile),
            BurstTemplate(kind.name() + " death burst", "tower death burst",
                          kind.record->look.deathFx, kBurstCopyLife)});
  // The name is taken from kind and not from parts, because parts is moved away in the same call
  // and the order in which arguments are evaluated is not fixed.
  return host::TemplateFrom(kind.name(), std::move(parts), &BuildTower);
}

std::vector<host::TemplateRef> TowerTemplates(const std::vector<TowerKind>& kinds) {
  std::vector<host::TemplateRef> templates;
  templates.reserve(kinds.size());
  for (const TowerKind& kind : kinds) templates.push_back(TowerTemplate(kind));
  return templates;
}

}  // namespace shardkeep::content
