#pragma once

#include "core/brim_behaviour.h"
#include "host/template.h"

namespace shardkeep {

// Leaves the death effect where the tower stood once its death shrink is over.
class TowerFx : public BrimBehaviour {
 public:
  static constexpr float FX_HEIGHT = 0.5f;

  host::TemplateRef fxDeath;

  void OnDeath();

 protected:
  void OnFirstFrame() override;
};

}  // namespace shardkeep
