#pragma once

#include "core/brim_behaviour.h"

namespace shardkeep {

// A screen, shown and hidden by activating its own scene object.
class AMenu : public BrimBehaviour {
 public:
  virtual void Display();
  virtual void Hide();
};

}  // namespace shardkeep
