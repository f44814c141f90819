/*
 * Loads a projectile kind by reading one file twice, once for its tuning settings and once for its
 * name and look.
 */
#include "content/projectile_kind.h"

#include "content/kind_checks.h"
#include "host/assets.h"

namespace shardkeep::content {

ProjectileLook ProjectileLook::FromJson(const host::FieldReader& in) {
  ProjectileLook look;
  look.shape = in.GetOneOf<Shape>("shape", {{"box", Shape::Box},
                                            {"cylinder", Shape::Cylinder},
                                            {"cone", Shape::Cone},
                                            {"sphere", Shape::Sphere}});
  look.size = in.Get<host::Vec3>("size", look.size);
  // The negated test also refuses NaN, and it covers the default size when the field is missing.
  if (!(look.size.x > 0 && look.size.y > 0 && look.size.z > 0))
    in.Fail("size", "must be above 0 on every axis");
  look.color = in.Get<host::Color>("color");
  // The look's own initial duration serves as the fallback when hitFx gives none.
  look.hitFx = EffectLook::Read(in.Object("hitFx"), look.hitFx.duration);
  return look;
}

ProjectileKind LoadProjectileKind(host::Assets& assets, std::string_view path) {
  ProjectileKind kind;
  kind.file = std::string(path);
  kind.settings = assets.Load<ProjectileSettings>(path);
  const KindFile in(assets, path);
  kind.name = in.Get<std::string>("name");
  if (kind.name.empty()) in.Fail("name", "must not be empty: it names the shot's copies");
  // Held by shared pointer to const, so copies of the kind, such as the one ProjectileTemplate
  // captures, share one unchanging look.
  kind.look = std::make_shared<const ProjectileLook>(ProjectileLook::FromJson(in.Object("look")));
  return kind;
}

}  // namespace shardkeep::content
