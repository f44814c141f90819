#include "content/hero_builder.h"
#include "content/field_checks.h"

#include <memory>
#include <string>

#include "content/primitives.h"
#include "hero/character.h"
#include "hero/character_animation_event.h"
#include "hero/character_animator.h"
#include "hero/character_fx.h"
#include "hero/look_cam.h"
#include "hero/sword_relay.h"
#include "host/animation.h"
#include "host/assets.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/ui.h"
#include "host/world.h"
#include "towers/tower_placer.h"

namespace shardkeep::content {

namespace {

// Parameters the hero's code sets and clip events it answers: a controller without them
// would leave the hero frozen or its sword dead without a word.
void CheckAnimator(const host::AnimatorController& controller, const host::FieldReader& in) {
  struct Needed {
    const char* name;
    host::AnimatorParameterKind kind;
  };
  using K = host::AnimatorParameterKind;
  const Needed needed[] = {{"Run", K::Float},       {"JumpStart", K::Trigger},
                           {"JumpEnd", K::Trigger},  {"Attack", K::Trigger},
                           {"Reset", K::Trigger},    {"DashStart", K::Trigger},
                           {"DashEnd", K::Trigger},  {"UltiStart", K::Trigger},
                           {"UltiEnd", K::Trigger}};
  for (const Needed& n : needed) {
    const int index = controller.FindParameter(n.name);
    if (index < 0 || controller.Parameters()[index].kind != n.kind)
      in.Fail("animator", controller.Source() + " needs the " +
                              (n.kind == K::Float ? "float" : "trigger") + " parameter \"" +
                              n.name + "\"");
  }
  bool swordOn = false, swordOff = false;
  for (const auto& state : controller.States()) {
    for (const auto& event : state.events) {
      if (event.operation == "EnableSwordCollider") {
        if (!std::holds_alternative<bool>(event.argument))
          in.Fail("animator", controller.Source() + ": state \"" + state.name +
                                  "\": EnableSwordCollider takes true or false");
        (std::get<bool>(event.argument) ? swordOn : swordOff) = true;
      } else if (event.operation == "TriggerAnimPlayFx" &&
                 !std::holds_alternative<int>(event.argument)) {
        in.Fail("animator", controller.Source() + ": state \"" + state.name +
                                "\": TriggerAnimPlayFx takes an effect number");
      }
    }
  }
  if (!swordOn || !swordOff)
    in.Fail("animator", controller.Source() +
                            " needs clip events that switch the sword on and off "
                            "(EnableSwordCollider true and false)");
}

host::ParticleEffect& Effect(host::SceneObject& root, const char* name,
                             const HeroEffectLook& look) {
  host::SceneObject& object = root.CreateChild(name);
  object.GetTransform().SetLocalPosition({0, look.height, 0});
  auto& effect = object.Add<host::ParticleEffect>();
  effect.duration = look.duration;
  effect.looping = false;
  effect.playOnEnable = false;  // played by the hero's events, never by becoming active
  effect.color = look.color;
  return effect;
}

host::TemplateRef DeathBurstTemplate(const HeroEffectLook& look) {
  return std::make_shared<host::Template>(
      "hero death burst",
      [look](host::World& world, host::Transform* parent) -> host::SceneObject& {
        host::SceneObject& root = world.CreateObject("hero death burst", parent);
        auto& burst = root.Add<host::ParticleEffect>();
        burst.duration = look.duration;
        burst.looping = false;
        burst.playOnEnable = true;
        burst.color = look.color;
        return root;
      });
}

// A squat knight: legs, torso with head and arms, and a sword in the right hand. The parts the
// animator poses are named as the controller's paths expect.
host::SceneObject& BuildModel(host::SceneObject& root, const HeroSettings& s,
                              host::SceneObject*& sword) {
  host::SceneObject& model = root.CreateChild("Model");
  AddPart(model, "LegL", Shape::Box, {-0.15f, 0.45f, 0}, {0.2f, 0.9f, 0.25f}, s.trim);
  AddPart(model, "LegR", Shape::Box, {0.15f, 0.45f, 0}, {0.2f, 0.9f, 0.25f}, s.trim);

  // Joints are plain objects so that posing one never scales what hangs below it.
  host::SceneObject& body = model.CreateChild("Body");
  body.GetTransform().SetLocalPosition({0, 0.9f, 0});
  AddPart(body, "Torso", Shape::Box, {0, 0.35f, 0}, {0.6f, 0.7f, 0.35f}, s.body);
  AddPart(body, "Head", Shape::Sphere, {0, 0.9f, 0}, {0.38f, 0.38f, 0.38f}, s.skin);

  host::SceneObject& armL = body.CreateChild("ArmL");
  armL.GetTransform().SetLocalPosition({-0.4f, 0.65f, 0});
  AddPart(armL, "Sleeve", Shape::Box, {0, -0.3f, 0}, {0.18f, 0.6f, 0.18f}, s.body);
  host::SceneObject& armR = body.CreateChild("ArmR");
  armR.GetTransform().SetLocalPosition({0.4f, 0.65f, 0});
  AddPart(armR, "Sleeve", Shape::Box, {0, -0.3f, 0}, {0.18f, 0.6f, 0.18f}, s.body);

  // The sword points forward out of the fist; its trigger box covers the blade.
  host::SceneObject& blade = armR.CreateChild("Sword");
  blade.GetTransform().SetLocalPosition({0, -0.6f, 0});
  blade.GetTransform().SetLocalRotation(host::EulerDegrees(90, 0, 0));
  AddPart(blade, "Hilt", Shape::Box, {0, 0, 0}, {0.28f, 0.06f, 0.08f}, s.trim);
  AddPart(blade, "Blade", Shape::Box, {0, s.swordSize.y * 0.5f + 0.03f, 0},
          {s.swordSize.x * 0.6f, s.swordSize.y, s.swordSize.z * 0.3f}, s.blade);
  sword = &blade;
  return model;
}

host::SceneObject& BuildHero(const HeroAssets& hero, const host::TemplateRef& deathBurst,
                             host::World& world, host::Transform* parent) {
  const HeroSettings& s = *hero.settings;
  host::SceneObject& root = world.CreateObject("Hero", parent);

  // Copies are made inside a batch, so every component below is in place before any creation
  // step runs: the hero takes its body, capsule and placer at creation, the presentation the hero.
  auto& body = root.Add<host::RigidBody>();
  body.SetMass(s.mass);
  body.SetDrag(s.drag);
  // The hero turns by code only; contacts must never tip it over.
  body.SetFrozenRotation({true, true, true});
  auto& capsule = root.Add<host::CapsuleCollider>();
  capsule.SetRadius(s.capsuleRadius);
  capsule.SetHeight(s.capsuleHeight);
  capsule.SetCenter({0, s.capsuleHeight * 0.5f, 0});

  Character& character = root.Add<Character>();
  character.SetMaxHealth(s.maxHealth);
  character._moveSpeed = s.moveSpeed;
  character._rotateSpeed = s.rotateSpeed;
  character._jumpForce = s.jumpForce;
  character._jumpTime = s.jumpTime;
  character._fallTime = s.fallTime;
  character._dashTime = s.dashTime;
  character._dashCooldown = s.dashCooldown;
  character._dashForce = s.dashForce;
  character._ultiTime = s.ultiTime;
  character._ultiCooldown = s.ultiCooldown;
  character._jumpCurve = s.jumpCurve;
  character._fallCurve = s.fallCurve;
  character._dashCurve = s.dashCurve;

  auto& placer = root.Add<TowerPlacer>();
  host::SceneObject& anchor = root.CreateChild("PlacerAnchor");
  anchor.GetTransform().SetLocalPosition({0, 0, TowerPlacer::DISTANCE});
  placer._placer = host::Ref<host::Transform>(anchor.GetTransform());
  placer._mask = host::LayerMask::None();
  for (const std::string& name : s.placerGround)
    placer._mask =
        placer._mask | host::LayerMask::Of(host::Layers::Register(root.GetWorld(), name));
  placer._materialValid = std::make_shared<host::Material>();
  placer._materialValid->name = "placement valid";
  placer._materialValid->color = s.placeValid;
  placer._materialInvalid = std::make_shared<host::Material>();
  placer._materialInvalid->name = "placement invalid";
  placer._materialInvalid->color = s.placeInvalid;

  root.Add<host::Animator>(hero.animator);
  root.Add<CharacterAnimator>();
  auto& events = root.Add<CharacterAnimationEvent>();
  auto& fx = root.Add<CharacterFx>();

  host::SceneObject* sword = nullptr;
  BuildModel(root, s, sword);
  auto& swordBox = sword->Add<host::BoxCollider>();
  swordBox.SetTrigger(true);
  swordBox.SetSize(s.swordSize);
  swordBox.SetCenter({0, s.swordSize.y * 0.5f + 0.03f, 0});
  swordBox.SetEnabled(false);  // only the clip events open a hit window
  sword->Add<SwordRelay>();
  events._swordCollider = host::Ref<host::Collider>(swordBox);
  events._fxPart.emplace_back(Effect(root, "SlashFx", s.slashFx));
  events._fxPart.emplace_back(Effect(root, "SpinFx", s.spinFx));

  fx._jumpFx = host::Ref<host::ParticleEffect>(Effect(root, "JumpFx", s.jumpFx));
  fx._isGroundFx = host::Ref<host::ParticleEffect>(Effect(root, "LandFx", s.landFx));
  fx._dashFxStart = host::Ref<host::ParticleEffect>(Effect(root, "DashStartFx", s.dashStartFx));
  fx._dashFxEnd = host::Ref<host::ParticleEffect>(Effect(root, "DashEndFx", s.dashEndFx));
  fx._deathFx = deathBurst;
  fx._distanceDot = s.distanceDot;

  host::SceneObject& health = root.CreateChild("Health");
  health.GetTransform().SetLocalPosition({0, s.barHeight, 0});
  auto& layout = health.Add<host::RectLayout>();
  layout.inWorld = true;
  layout.SetFixed({0.5f, 0.5f}, s.barSize);
  auto& bar = health.Add<host::Slider>();
  bar.fillColor = s.barFill;
  health.Add<LookCam>();
  host::SceneObject& number = health.CreateChild("Number");
  number.Add<host::RectLayout>().SetStretch();
  auto& text = number.Add<host::Text>();
  text.fontSize = s.barSize.y;
  fx._slider = host::Ref<host::Slider>(bar);
  fx._textHealth = host::Ref<host::Text>(text);

  host::SceneObject& guide = root.CreateChild("Guide");
  auto& line = guide.Add<host::LineStrip>();
  line.width = s.guideWidth;
  line.color = s.guideColor;

  host::SceneObject& marker = AddPart(root, "Marker", Shape::Cylinder, {0, 0, 0},
                                      {0.7f, 0.02f, 0.7f}, s.markerColor);
  fx._previewMove = host::Ref<host::SceneObject>(marker);

  root.SetLayerRecursively(HeroLayer(root.GetWorld()));
  return root;
}

}  // namespace

HeroEffectLook HeroEffectLook::FromJson(const host::FieldReader& in) {
  HeroEffectLook e;
  e.height = NotNegative(in, "height", e.height);
  e.duration = Positive(in, "duration", e.duration);
  e.color = in.Get<host::Color>("color");
  return e;
}

HeroSettings HeroSettings::FromJson(const host::FieldReader& in) {
  HeroSettings s;
  s.maxHealth = in.Get<int>("maxHealth", s.maxHealth);
  if (s.maxHealth <= 0) in.Fail("maxHealth", "must be above 0");
  s.moveSpeed = Positive(in, "moveSpeed", s.moveSpeed);
  s.rotateSpeed = Positive(in, "rotateSpeed", s.rotateSpeed);
  s.jumpForce = NotNegative(in, "jumpForce", s.jumpForce);
  s.jumpTime = Positive(in, "jumpTime", s.jumpTime);
  s.fallTime = Positive(in, "fallTime", s.fallTime);
  s.dashTime = Positive(in, "dashTime", s.dashTime);
  s.dashCooldown = NotNegative(in, "dashCooldown", s.dashCooldown);
  s.dashForce = NotNegative(in, "dashForce", s.dashForce);
  s.ultiTime = Positive(in, "ultiTime", s.ultiTime);
  s.ultiCooldown = NotNegative(in, "ultiCooldown", s.ultiCooldown);
  s.jumpCurve = in.Get<host::Curve>("jumpCurve");
  s.fallCurve = in.Get<host::Curve>("fallCurve");
  s.dashCurve = in.Get<host::Curve>("dashCurve");
  // A jump ends only on ground: a curve that never turns downwards would never bring it back.
  if (!(s.jumpCurve.Evaluate(s.jumpCurve.EndTime() + 1) < 0))
    in.Fail("jumpCurve", "must end below 0, or the hero never comes down from a jump");

  s.animator = in.Get<std::string>("animator");

  const host::FieldReader body = in.Object("body");
  s.mass = Positive(body, "mass", s.mass);
  s.drag = NotNegative(body, "drag", s.drag);
  if (s.drag > 1) body.Fail("drag", "is a share of the speed lost per second: 0 to 1");
  const host::FieldReader capsule = body.Object("capsule");
  s.capsuleRadius = Positive(capsule, "radius", s.capsuleRadius);
  s.capsuleHeight = Positive(capsule, "height", s.capsuleHeight);
  if (s.capsuleHeight < 2 * s.capsuleRadius)
    capsule.Fail("height", "must be at least twice the radius: the caps are part of it");

  const host::FieldReader look = in.Object("look");
  s.body = look.Get<host::Color>("body");
  s.trim = look.Get<host::Color>("trim");
  s.skin = look.Get<host::Color>("skin");
  s.blade = look.Get<host::Color>("blade");
  s.swordSize = look.Get<host::Vec3>("sword", s.swordSize);
  if (!(s.swordSize.x > 0 && s.swordSize.y > 0 && s.swordSize.z > 0))
    look.Fail("sword", "must be above 0 every way");

  const host::FieldReader guide = in.Object("guide");
  s.distanceDot = Positive(guide, "distanceDot", s.distanceDot);
  s.guideWidth = Positive(guide, "width", s.guideWidth);
  s.guideColor = guide.Get<host::Color>("color", s.guideColor);
  s.markerColor = guide.Get<host::Color>("marker", s.markerColor);

  const host::FieldReader bar = in.Object("healthBar");
  s.barHeight = Positive(bar, "height", s.barHeight);
  s.barSize = bar.Get<host::Vec2>("size", s.barSize);
  if (!(s.barSize.x > 0 && s.barSize.y > 0)) bar.Fail("size", "must be above 0 both ways");
  s.barFill = bar.Get<host::Color>("fill", s.barFill);

  const host::FieldReader placer = in.Object("placer");
  s.placerGround = placer.Get<std::vector<std::string>>("ground", s.placerGround);
  if (s.placerGround.empty()) placer.Fail("ground", "names no layer: no tower could be placed");
  for (const std::string& name : s.placerGround)
    if (name.empty()) placer.Fail("ground", "has an empty layer name");
  s.placeValid = placer.Get<host::Color>("valid", s.placeValid);
  s.placeInvalid = placer.Get<host::Color>("invalid", s.placeInvalid);

  const host::FieldReader fx = in.Object("fx");
  s.jumpFx = HeroEffectLook::FromJson(fx.Object("jump"));
  s.landFx = HeroEffectLook::FromJson(fx.Object("land"));
  s.dashStartFx = HeroEffectLook::FromJson(fx.Object("dashStart"));
  s.dashEndFx = HeroEffectLook::FromJson(fx.Object("dashEnd"));
  s.deathFx = HeroEffectLook::FromJson(fx.Object("death"));
  s.slashFx = HeroEffectLook::FromJson(fx.Object("slash"));
  s.spinFx = HeroEffectLook::FromJson(fx.Object("spin"));
  return s;
}

HeroAssets LoadHero(host::Assets& assets, std::string_view path) {
  HeroAssets hero;
  hero.file = std::string(path);
  hero.settings = assets.Load<HeroSettings>(path);
  const auto document = assets.LoadJson(path);
  const host::FieldReader in(*document, assets.DisplayName(path));
  if (!assets.Exists(hero.settings->animator))
    in.Fail("animator", "no asset \"" + hero.settings->animator + "\"");
  hero.animator = assets.Load<host::AnimatorController>(hero.settings->animator);
  CheckAnimator(*hero.animator, in);
  return hero;
}

host::TemplateRef HeroTemplate(const HeroAssets& hero) {
  auto deathBurst = DeathBurstTemplate(hero.settings->deathFx);
  return std::make_shared<host::Template>(
      "Hero",
      [hero, deathBurst](host::World& world, host::Transform* parent) -> host::SceneObject& {
        return BuildHero(hero, deathBurst, world, parent);
      });
}

int HeroLayer(host::World& world) { return host::Layers::Register(world, "Player"); }

}  // namespace shardkeep::content
