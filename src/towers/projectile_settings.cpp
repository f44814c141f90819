#include "towers/projectile_settings.h"

#include <string>

#include "host/scene.h"
#include "towers/mortar_projectile.h"
#include "towers/projectile.h"

namespace shardkeep {

namespace {

std::string Number(float value) { return std::to_string(value); }

}  // namespace

ProjectileSettings ProjectileSettings::FromJson(const host::FieldReader& in) {
  ProjectileSettings settings;
  settings.kind = in.GetOneOf<Kind>("kind", {{"straight", Kind::Straight},
                                              {"mortar", Kind::Mortar}});
  const bool mortar = settings.kind == Kind::Mortar;

  // The straight kind moves speed units a second; the mortar divides its squared distance by
  // speed to get its flight time. Neither can fly with 0.
  settings.speed = in.Get<float>("speed");
  if (settings.speed <= 0)
    in.Fail("speed", std::string(mortar ? "a mortar's flight time is divided by it, " : "") +
                         "must be above 0, got " + Number(settings.speed));

  settings.destructionDistance = in.Get<float>("destructionDistance");
  if (settings.destructionDistance < 0)
    in.Fail("destructionDistance",
            "must be 0 or more (a squared distance), got " + Number(settings.destructionDistance));

  if (!mortar) {
    // Its only way out when the target is never reached.
    settings.destructionTime = in.Get<float>("destructionTime");
    if (settings.destructionTime <= 0)
      in.Fail("destructionTime", "must be above 0, got " + Number(settings.destructionTime));
    return settings;
  }

  settings.explosionRadius = in.Get<float>("explosionRadius");
  if (settings.explosionRadius < 0)
    in.Fail("explosionRadius", "must be 0 or more, got " + Number(settings.explosionRadius));
  settings.multiplier = in.Get<float>("multiplier", 1.0f);
  settings.curve = in.Get<host::Curve>("curve");
  // The shell rests at the curve's end height above its landing point once its time is up; if
  // that is outside the arrival distance it never lands and, having no lifetime, never goes.
  const float endHeight = settings.curve.Evaluate(1) * settings.multiplier;
  if (endHeight * endHeight > settings.destructionDistance)
    in.Fail("curve", "ends " + Number(endHeight) + " units above the landing point (times " +
                         "multiplier), outside destructionDistance: the shell would never land");
  return settings;
}

Projectile& ProjectileSettings::AddTo(host::SceneObject& object) const {
  if (kind == Kind::Mortar) {
    auto& shell = object.Add<MortarProjectile>();
    shell.destructionTime = destructionTime;  // carried; a shell has no lifetime
    shell.speed = speed;
    shell.destructionDistance = destructionDistance;
    shell.explosionRadius = explosionRadius;
    shell.multiplier = multiplier;
    shell.curve = curve;
    return shell;
  }
  auto& shot = object.Add<Projectile>();
  shot.destructionTime = destructionTime;
  shot.speed = speed;
  shot.destructionDistance = destructionDistance;
  return shot;
}

}  // namespace shardkeep
