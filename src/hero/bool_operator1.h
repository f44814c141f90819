#pragma once

#include <string>

#include "host/animation.h"

namespace shardkeep {

// Holds an animator bool at a value for as long as its state plays, and keeps the "combo" and
// "roll" triggers from piling up meanwhile.
class BoolOperator1 : public host::StateBehaviour {
 public:
  std::string boolName;
  bool status = false;

  void OnStateUpdate(host::Animator& animator) override;
};

}  // namespace shardkeep
