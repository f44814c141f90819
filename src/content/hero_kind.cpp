/*
 * Reads the hero's file into checked settings and loads the animator controller that those
 * settings name. FromJson starts from the defaults in HeroSettings, overwrites them field by field
 * and stops at the first value out of range. LoadHero then takes the controller's path from the
 * finished settings and has CheckAnimator compare the controller with what the hero's code relies
 * on. Code that builds a hero from the result can therefore use the values without testing them
 * again.
 */
#include "content/hero_kind.h"

#include <variant>

#include "content/field_checks.h"
#include "content/kind_checks.h"
#include "host/animation.h"
#include "host/assets.h"

namespace shardkeep::content {

namespace {

// Parameters the hero's code sets and clip events it answers: a controller without them
// would leave the hero frozen or its sword dead without a word.
void CheckAnimator(const host::AnimatorController& controller, const host::FieldReader& in) {
  using K = host::AnimatorParameterKind;
  // The kind is listed beside each name because it matters as much: "Run" is a float, the other
  // eight are triggers.
  RequireParameters(controller, in, "animator",
                    {{"Run", K::Float},
                     {"JumpStart", K::Trigger},
                     {"JumpEnd", K::Trigger},
                     {"Attack", K::Trigger},
                     {"Reset", K::Trigger},
                     {"DashStart", K::Trigger},
                     {"DashEnd", K::Trigger},
                     {"UltiStart", K::Trigger},
                     {"UltiEnd", K::Trigger}});
  // Gathered over all states together, so the event that switches the sword on may sit in one
  // state and the one that switches it off in another.
  bool swordOn = false, swordOff = false;
  for (const auto& state : controller.States()) {
    for (const auto& event : state.events) {
      if (event.operation == "EnableSwordCollider") {
        // Has to come before the std::get below, which would throw std::bad_variant_access on
        // another type, without naming the state at fault.
        if (!std::holds_alternative<bool>(event.argument))
          in.Fail("animator", controller.Source() + ": state \"" + state.name +
                                  "\": EnableSwordCollider takes true or false");
        (std::get<bool>(event.argument) ? swordOn : swordOff) = true;
      } else if (event.operation == "TriggerAnimPlayFx" &&
                 !std::holds_alternative<int>(event.argument)) {
        // Only a wrong argument type is refused here. A controller without any TriggerAnimPlayFx
        // event still passes, unlike one without the sword events.
        in.Fail("animator", controller.Source() + ": state \"" + state.name +
                                "\": TriggerAnimPlayFx takes an effect number");
      }
    }
  }
  // Both directions are needed because the sword's box starts disabled. With only "true" events
  // swordOff stays false and the file is refused: the first swing would open the box and no clip
  // event would close it.
  if (!swordOn || !swordOff)
    in.Fail("animator", controller.Source() +
                            " needs clip events that switch the sword on and off "
                            "(EnableSwordCollider true and false)");
}

}  // namespace

// Fields read with a second argument offer the struct's default as a fallback. The curves, the
// animator path and the four body colours have none to offer, so the hero file has to supply them.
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

  // Only the path is kept here. LoadHero loads the controller itself once the settings are
  // complete.
  s.animator = in.Get<std::string>("animator");

  const host::FieldReader body = in.Object("body");
  s.mass = Positive(body, "mass", s.mass);
  s.drag = NotNegative(body, "drag", s.drag);
  // NotNegative guards the lower end and this line the upper, so both 0 and 1 are accepted while
  // 1.2 is refused.
  if (s.drag > 1) body.Fail("drag", "is a share of the speed lost per second: 0 to 1");
  ReadCapsule(body.Object("capsule"), s.capsuleRadius, s.capsuleHeight);

  const host::FieldReader look = in.Object("look");
  s.body = look.Get<host::Color>("body");
  s.trim = look.Get<host::Color>("trim");
  s.skin = look.Get<host::Color>("skin");
  s.blade = look.Get<host::Color>("blade");
  s.swordSize = look.Get<host::Vec3>("sword", s.swordSize);
  // Written as a negated "all above 0" so that a NaN fails as well. The size shapes both the
  // trigger box and the visible blade, and a zero side would leave them flat.
  if (!(s.swordSize.x > 0 && s.swordSize.y > 0 && s.swordSize.z > 0))
    look.Fail("sword", "must be above 0 every way");

  const host::FieldReader guide = in.Object("guide");
  s.distanceDot = Positive(guide, "distanceDot", s.distanceDot);
  s.guideWidth = Positive(guide, "width", s.guideWidth);
  s.guideColor = guide.Get<host::Color>("color", s.guideColor);
  s.markerColor = guide.Get<host::Color>("marker", s.markerColor);

  ReadHealthBar(in.Object("healthBar"), s.barHeight, s.barSize, s.barFill);

  const host::FieldReader placer = in.Object("placer");
  // A list in the file replaces the default rather than adding to it: ["Ground"] alone means that
  // "Default" no longer counts as a place to build.
  s.placerGround = placer.Get<std::vector<std::string>>("ground", s.placerGround);
  // The fallback already holds one name, so only a list written as empty in the file ends up here.
  if (s.placerGround.empty()) placer.Fail("ground", "names no layer: no tower could be placed");
  for (const std::string& name : s.placerGround)
    if (name.empty()) placer.Fail("ground", "has an empty layer name");
  s.placeValid = placer.Get<host::Color>("valid", s.placeValid);
  s.placeInvalid = placer.Get<host::Color>("invalid", s.placeInvalid);

  const host::FieldReader fx = in.Object("fx");
  const float brief = 0.5f;  // what a hero effect plays for unless it says
  s.jumpFx = EffectLook::Read(fx.Object("jump"), brief);
  s.landFx = EffectLook::Read(fx.Object("land"), brief);
  s.dashStartFx = EffectLook::Read(fx.Object("dashStart"), brief);
  s.dashEndFx = EffectLook::Read(fx.Object("dashEnd"), brief);
  s.deathFx = EffectLook::Read(fx.Object("death"), brief);
  s.slashFx = EffectLook::Read(fx.Object("slash"), brief);
  s.spinFx = EffectLook::Read(fx.Object("spin"), brief);
  return s;
}

// The settings must load first, since they hold the controller's path. The second reader on the
// same file lets a faulty controller be reported against the hero file's "animator" field.
// BuildGame calls this just for the checks and drops the result.
HeroAssets LoadHero(host::Assets& assets, std::string_view path) {
  HeroAssets hero;
  hero.file = std::string(path);
  hero.settings = assets.Load<HeroSettings>(path);
  const KindFile in(assets, path);
  hero.animator = LoadAnimator(assets, in, hero.settings->animator, &CheckAnimator);
  return hero;
}

}  // namespace shardkeep::content
