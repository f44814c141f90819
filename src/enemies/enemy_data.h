#pragma once

#include <string>

#include "host/json.h"

namespace shardkeep {

// The numbers of one enemy kind. Ranges are squared distances.
struct EnemyData {
  int id = 0;
  std::string icon;
  std::string name;
  bool isFlying = false;
  float speed = 0;  // descriptive: the nav agent's own speed moves the enemy
  int health = 1;
  int damages = 0;
  float attackRange = 0;
  float attackSpeed = 0;  // seconds after an attack ends before the next may start
  float aggroRange = 0;
  float deaggroRange = 0;
  float deaggroTimer = 0;

  static EnemyData FromJson(const host::FieldReader& in);
};

}  // namespace shardkeep
