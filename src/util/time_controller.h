#pragma once

#include "host/scene.h"

namespace shardkeep {

// Debug keys for the game speed, read every frame while held: A slows down by `difference`,
// S speeds up by it, D puts the speed back to 1. A step that would go below 0 is skipped.
class TimeController : public host::Behaviour {
 public:
  float difference = 0.01f;

 protected:
  void OnFrame() override;

 private:
  void Step(float delta);
};

}  // namespace shardkeep
