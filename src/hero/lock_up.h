#pragma once

#include "core/brim_behaviour.h"

namespace shardkeep {

// Pins its object's up axis to world forward whatever its parent does, so a flat element
// carried by a turning unit keeps lying the same way under the top-down camera.
class LockUp : public BrimBehaviour {
 protected:
  void OnAfterFrame() override;
};

}  // namespace shardkeep
