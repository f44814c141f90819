#pragma once

#include "core/brim_behaviour.h"

namespace shardkeep {

// Turns its object's front towards the game camera every frame (labels, health bars).
class LookCam : public BrimBehaviour {
 protected:
  void OnAfterFrame() override;
};

}  // namespace shardkeep
