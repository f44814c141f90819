/*
 * Puts a level's crystal together from primitive shapes, a glow and a small canvas, then links the
 * bar, the label and the death effect to the Crystal component. One batch spans the build, so the
 * component can be added last and still have its fields filled before its creation step. The death
 * effect is a shared template, not a child of the crystal.
 */
#include "content/crystal_builder.h"

#include <memory>

#include "content/primitives.h"
#include "content/world_canvas.h"
#include "core/crystal.h"
#include "host/render.h"
#include "host/template.h"
#include "host/ui.h"
#include "host/world.h"

namespace shardkeep::content {

namespace {

const host::Color kCrystalBlue{0.35f, 0.75f, 1.0f, 1.0f};
const host::Color kCrystalDeep{0.15f, 0.4f, 0.9f, 1.0f};
const host::Color kPlinth{0.45f, 0.42f, 0.4f, 1.0f};

// Made on the first call and shared by every crystal after that, which works because the lambda
// captures nothing from a crystal's look.
host::TemplateRef ShatterEffect() {
  static host::TemplateRef shatter = std::make_shared<host::Template>(
      "crystal shatter", [](host::World& world, host::Transform* parent) -> host::SceneObject& {
        host::SceneObject& root = world.CreateObject("crystal shatter", parent);
        auto& burst = root.Add<host::ParticleEffect>();
        burst.duration = 1.4f;
        burst.looping = false;
        burst.playOnEnable = true;
        burst.color = kCrystalBlue;
        return root;
      });
  return shatter;
}

}  // namespace

Crystal& BuildCrystal(host::World& world, host::Transform* parent, const CrystalLook& look) {
  host::World::Batch batch(world);
  host::SceneObject& root = world.CreateObject("Crystal", parent);

  // The order of the first two children matters: effect point, then the part hidden at death.
  host::SceneObject& fxPoint = root.CreateChild("fx point");
  fxPoint.GetTransform().SetLocalPosition({0, 1.2f, 0});
  host::SceneObject& body = root.CreateChild("body");
  AddPart(body, "upper", Shape::Cone, {0, 1.6f, 0}, {0.9f, 1.4f, 0.9f}, kCrystalBlue);
  // The half turn flips this cone against the upper one, giving the gem its two points.
  AddPart(body, "lower", Shape::Cone, {0, 0.9f, 0}, {0.9f, 0.6f, 0.9f}, kCrystalDeep,
          host::EulerDegrees(180, 0, 0));
  auto& glow = body.Add<host::ParticleEffect>();
  glow.looping = true;
  glow.playOnEnable = true;
  glow.color = kCrystalBlue;
  // Hangs from the root, not the body, so it stays standing when the body is hidden at death.
  AddPart(root, "plinth", Shape::Cylinder, {0, 0.15f, 0}, {1.6f, 0.3f, 1.6f}, kPlinth);

  host::SceneObject& hud = WorldCanvas(root, "health", 3.2f, {220, 36});
  host::SceneObject& barObject = hud.CreateChild("bar");
  auto& bar = barObject.Add<host::Slider>();
  bar.Layout()->SetStretch();
  // Starts hidden because the label fills the same canvas area.
  barObject.SetActive(false);
  host::SceneObject& labelObject = hud.CreateChild("label");
  auto& label = labelObject.Add<host::Text>();
  label.Layout()->SetStretch();
  label.text = look.label;

  Crystal& crystal = root.Add<Crystal>();
  crystal.maxHealth = look.maxHealth;
  crystal._slider = host::Ref<host::Slider>(bar);
  crystal._Text = host::Ref<host::Text>(label);
  crystal._fxDeath = ShatterEffect();
  return crystal;
}

}  // namespace shardkeep::content
