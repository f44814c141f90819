#include "waves/wave_set.h"

#include <string>

namespace shardkeep {

namespace {

constexpr int kLowestRoll = 0;
constexpr int kHighestRoll = 100;

bool Covers(const EnemyTable& table, int roll) {
  const float value = static_cast<float>(roll);
  return table.min <= value && value <= table.max;
}

}  // namespace

EnemyTable EnemyTable::FromJson(const host::FieldReader& in) {
  EnemyTable table;
  table.prefabTag = in.Get<std::string>("prefabTag");
  if (table.prefabTag.empty()) in.Fail("prefabTag", "must name a pool tag, got an empty string");
  table.max = in.Get<float>("max");
  table.min = in.Get<float>("min");
  return table;
}

Wave Wave::FromJson(const host::FieldReader& in) {
  Wave wave;
  wave.enemies = in.Get<std::vector<EnemyTable>>("enemies");
  wave.amount = in.Get<int>("amount");
  if (wave.amount < 1)
    in.Fail("amount", "must be at least 1, got " + std::to_string(wave.amount));
  // A roll outside every band hands out nothing while still counting, so the wave could never
  // reach its death count.
  for (int roll = kLowestRoll; roll <= kHighestRoll; ++roll) {
    bool covered = false;
    for (const EnemyTable& table : wave.enemies) covered = covered || Covers(table, roll);
    if (!covered)
      in.Fail("enemies", "roll " + std::to_string(roll) + " is covered by no enemy table");
  }
  return wave;
}

WaveSet WaveSet::FromJson(const host::FieldReader& in) {
  WaveSet set;
  set.waves = in.Get<std::vector<Wave>>("waves");
  // The level is won after its last wave: with none there is no first wave to start.
  if (set.waves.empty()) in.Fail("waves", "needs at least one wave: the level could never be won");
  return set;
}

}  // namespace shardkeep
