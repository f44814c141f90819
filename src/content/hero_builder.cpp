/*
 * Turns the hero's loaded settings into a template whose copies are complete hero objects.
 * HeroTemplate packs the assets and a ready death burst into one shared, constant Parts, and
 * BuildHero reads that for each copy it makes. BuildHero adds the components to the root first,
 * then the child objects, and wires the two together through Ref fields as it goes. The layer
 * comes last, because it has to reach every child made before it.
 */
#include "content/hero_builder.h"

#include <memory>
#include <optional>
#include <string>

#include "content/hero_models.h"
#include "content/particle_effects.h"
#include "content/primitives.h"
#include "content/world_canvas.h"
#include "hero/character.h"
#include "hero/character_animation_event.h"
#include "hero/character_animator.h"
#include "hero/character_fx.h"
#include "hero/look_cam.h"
#include "hero/sword_relay.h"
#include "host/animation.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/ui.h"
#include "host/world.h"
#include "towers/tower_placer.h"

namespace shardkeep::content {

namespace {

// Shared by all copies and never changed after HeroTemplate fills it. The death burst is kept here
// so that it is built once, not once for each hero.
struct Parts {
  HeroAssets hero;
  host::TemplateRef deathBurst;
};

host::SceneObject& BuildHero(const Parts& parts, host::World& world, host::Transform* parent) {
  const HeroAssets& hero = parts.hero;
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
  // The centre sits half the height up, so the capsule's lower end touches the hero's origin: a
  // height of 1.8 puts the centre at 0.9 and the capsule from 0 to 1.8.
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
  // As a child of the root, the anchor keeps this distance ahead along the hero's own z axis
  // however the hero moves or turns.
  anchor.GetTransform().SetLocalPosition({0, 0, TowerPlacer::DISTANCE});
  placer._placer = host::Ref<host::Transform>(anchor.GetTransform());
  // Starts from no layer and adds each named one, so the mask holds exactly the layers listed in
  // the settings. With the default list that is "Default" alone.
  placer._mask = host::LayerMask::None();
  for (const std::string& name : s.placerGround)
    placer._mask =
        placer._mask | host::LayerMask::Of(host::Layers::Register(root.GetWorld(), name));
  // Both materials are made anew on every build, so a change to one hero's placement colours does
  // not reach another copy.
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

  host::SceneObject* sword = BuildHeroModel(root, s).sword;
  auto& swordBox = sword->Add<host::BoxCollider>();
  swordBox.SetTrigger(true);
  swordBox.SetSize(s.swordSize);
  // Uses the same offset as the blade in BuildHeroModel, so change both together. The 0.03 is half
  // the hilt's 0.06 thickness: a 0.9 blade gets its centre at 0.48 and covers 0.03 to 0.93,
  // starting where the hilt ends.
  swordBox.SetCenter({0, s.swordSize.y * 0.5f + 0.03f, 0});
  swordBox.SetEnabled(false);  // only the clip events open a hit window
  sword->Add<SwordRelay>();
  events._swordCollider = host::Ref<host::Collider>(swordBox);
  // The slash lands at index 0 and the spin at index 1, so swapping these two lines changes which
  // effect a position in the list means.
  events._fxPart.emplace_back(AddEffect(root, "SlashFx", s.slashFx));
  events._fxPart.emplace_back(AddEffect(root, "SpinFx", s.spinFx));

  fx._jumpFx = host::Ref<host::ParticleEffect>(AddEffect(root, "JumpFx", s.jumpFx));
  fx._isGroundFx = host::Ref<host::ParticleEffect>(AddEffect(root, "LandFx", s.landFx));
  fx._dashFxStart =
      host::Ref<host::ParticleEffect>(AddEffect(root, "DashStartFx", s.dashStartFx));
  fx._dashFxEnd = host::Ref<host::ParticleEffect>(AddEffect(root, "DashEndFx", s.dashEndFx));
  // This one is a template, unlike the effects above, which are children of the hero and share its
  // lifetime.
  fx._deathFx = parts.deathBurst;
  fx._distanceDot = s.distanceDot;

  host::SceneObject& health = WorldCanvas(root, "Health", s.barHeight, s.barSize);
  auto& bar = health.Add<host::Slider>();
  bar.fillColor = s.barFill;
  health.Add<LookCam>();
  host::SceneObject& number = health.CreateChild("Number");
  number.Add<host::RectLayout>().SetStretch();
  auto& text = number.Add<host::Text>();
  // The text size equals the bar's height, 18 by default, so the number follows when the bar is
  // resized.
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

  // Must stay after the last child is made: an object added below this line would not get the
  // hero's layer.
  root.SetLayerRecursively(HeroLayer(root.GetWorld()));
  return root;
}

}  // namespace

// Parts holds its own copy of the HeroAssets, with shared pointers to the settings and animator,
// so the caller need not keep `hero` alive for later copies.
host::TemplateRef HeroTemplate(const HeroAssets& hero) {
  // The hero's effects take the copy away (CharacterFx).
  auto deathBurst =
      BurstTemplate("hero death burst", "hero death burst", hero.settings->deathFx, std::nullopt);
  return host::TemplateFrom("Hero", std::make_shared<const Parts>(Parts{hero, deathBurst}),
                            &BuildHero);
}

// BuildHero asks here too, so the layer's name is written in one place and other callers get the
// layer the hero is really on.
int HeroLayer(host::World& world) { return host::Layers::Register(world, "Player"); }

}  // namespace shardkeep::content
