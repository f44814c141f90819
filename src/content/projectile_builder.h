#pragma once

#include "content/projectile_kind.h"
#include "host/template.h"

namespace shardkeep::content {

// The template of one projectile kind, as a tower's FireProjectile copies it:
//   root (named after the kind): Projectile or MortarProjectile with the file's tuning
//     Body: the shot's primitive, laid along the flight direction
// plus the template of its impact burst, shared by every copy.
host::TemplateRef ProjectileTemplate(const ProjectileKind& kind);

}  // namespace shardkeep::content
