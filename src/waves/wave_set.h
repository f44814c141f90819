#pragma once

#include <string>
#include <vector>

#include "host/json.h"

namespace shardkeep {

// One enemy kind of a wave and its band of the 0..100 roll.
struct EnemyTable {
  std::string prefabTag;
  float max = 0;  // highest roll, inclusive
  float min = 0;  // lowest roll, inclusive

  static EnemyTable FromJson(const host::FieldReader& in);
};

struct Wave {
  std::vector<EnemyTable> enemies;
  int amount = 0;  // enemies produced, and deaths that end the wave

  static Wave FromJson(const host::FieldReader& in);
};

// The waves of a level, in playing order. Loading refuses a set without waves and a wave whose
// bands leave a roll of 0..100 uncovered: such a level could never be won.
struct WaveSet {
  std::vector<Wave> waves;

  static WaveSet FromJson(const host::FieldReader& in);
};

}  // namespace shardkeep
