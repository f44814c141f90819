#pragma once

#include "host/scene.h"

namespace shardkeep {
class Crystal;
}

namespace shardkeep::content {

struct CrystalLook {
  int maxHealth = 500;
  const char* label = "Crystal";
};

// The crystal of a level: an effect point, a faceted body with its idle glow, a health bar
// that shows after the first hit and a label until then, and a shattering death effect.
Crystal& BuildCrystal(host::World& world, host::Transform* parent, const CrystalLook& look);

}  // namespace shardkeep::content
