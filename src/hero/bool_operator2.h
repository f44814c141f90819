#pragma once

#include <string>

#include "host/animation.h"

namespace shardkeep {

// Holds an animator bool at the opposite of `status` from the moment its state is entered.
class BoolOperator2 : public host::StateBehaviour {
 public:
  std::string boolName;
  bool status = false;

  void OnStateEnter(host::Animator& animator) override;
  void OnStateUpdate(host::Animator& animator) override;
};

}  // namespace shardkeep
