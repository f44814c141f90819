#pragma once

#include <string>

#include "host/animation.h"

namespace shardkeep {

// Counts the game time spent in its state into an animator float, back to 0 on leaving.
class ResetTimer : public host::StateBehaviour {
 public:
  std::string timerName;
  float time = 0;

  void OnStateUpdate(host::Animator& animator) override;
  void OnStateExit(host::Animator& animator) override;
};

}  // namespace shardkeep
