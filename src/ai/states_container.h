#pragma once

#include <string>
#include <vector>

#include "host/json.h"

namespace shardkeep {

// Data asset listing the state classes a brain creates, by registered name, in creation order:
//   {"states": ["ETarget", "EAttack", "EReceiveDamage", "EDeath"]}
struct StatesContainer {
  std::vector<std::string> states;

  static StatesContainer FromJson(const host::FieldReader& in);
};

}  // namespace shardkeep
