#pragma once

#include "core/brim_behaviour.h"
#include "host/object.h"

namespace shardkeep {

class Character;

// The placement front-end; the registry's PLAYER. Its Character is the hero of the loaded map.
class Player : public BrimBehaviour {
 public:
  host::Ref<shardkeep::Character> Character;
};

}  // namespace shardkeep
