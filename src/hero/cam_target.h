#pragma once

#include "core/brim_behaviour.h"

namespace shardkeep {

// The point the camera rig follows: under the hero, on the ground plane, so jumps and falls
// never bob the view.
class CamTarget : public BrimBehaviour {
 protected:
  void OnAfterFrame() override;
};

}  // namespace shardkeep
