#pragma once

#include "core/brim_behaviour.h"

namespace shardkeep {

// The camera rig; the registry's CAM.
class Cam : public BrimBehaviour {};

}  // namespace shardkeep
