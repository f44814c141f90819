#include "enemies/enemy_data.h"

#include <string>

namespace shardkeep {

namespace {

float NonNegative(const host::FieldReader& in, const char* field) {
  const float value = in.Get<float>(field);
  if (value < 0) in.Fail(field, "must be 0 or more, got " + std::to_string(value));
  return value;
}

}  // namespace

EnemyData EnemyData::FromJson(const host::FieldReader& in) {
  EnemyData data;
  data.id = in.Get<int>("id", 0);
  data.icon = in.Get("icon", "");
  data.name = in.Get("name", "");
  data.isFlying = in.Get<bool>("isFlying", false);
  data.speed = in.Get<float>("speed", 0.0f);
  data.health = in.Get<int>("health");
  // An enemy spawned with no health would die on its first hit without ever being alive.
  if (data.health < 1) in.Fail("health", "must be at least 1, got " + std::to_string(data.health));
  data.damages = in.Get<int>("damages");
  if (data.damages < 0)
    in.Fail("damages", "must be 0 or more, got " + std::to_string(data.damages));
  // Ranges are squared distances: a negative one can never be met and hides a typo.
  data.attackRange = NonNegative(in, "attackRange");
  data.attackSpeed = NonNegative(in, "attackSpeed");
  data.aggroRange = NonNegative(in, "aggroRange");
  data.deaggroRange = NonNegative(in, "deaggroRange");
  data.deaggroTimer = NonNegative(in, "deaggroTimer");
  return data;
}

}  // namespace shardkeep
