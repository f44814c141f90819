#include "towers/tower_data.h"

#include <sstream>
#include <string>

namespace shardkeep {

namespace {

// "64", "2.25": as the designer wrote it.
std::string Number(float value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

TowerData TowerData::FromJson(const host::FieldReader& in) {
  TowerData data;
  // The key that finds the tower's template: an empty one could match nothing.
  data.name = in.Get<std::string>("name");
  if (data.name.empty()) in.Fail("name", "must name the tower's template, got an empty string");
  data.id = in.Get<int>("id", 0);
  data.upgrade = in.Get("upgrade", "");
  data.nameG = in.Get("nameG", "");
  data.icon = in.Get("icon", "");
  data.color = in.Get<host::Color>("color", host::Color{1, 1, 1, 1});
  data.cost = in.Get<int>("cost");
  if (data.cost < 0) in.Fail("cost", "must be 0 or more, got " + std::to_string(data.cost));
  data.health = in.Get<int>("health");
  if (data.health < 1) in.Fail("health", "must be at least 1, got " + std::to_string(data.health));
  data.damages = in.Get<int>("damages");
  if (data.damages < 0)
    in.Fail("damages", "must be 0 or more, got " + std::to_string(data.damages));
  data.range = in.Get<float>("range");
  // A range of 0 only reaches an enemy standing exactly on the tower: it would never shoot.
  if (data.range <= 0) in.Fail("range", "must be above 0, got " + std::to_string(data.range));
  data.innerRange = in.Get<float>("innerRange", 0.0f);
  if (data.innerRange < 0)
    in.Fail("innerRange", "must be 0 or more, got " + std::to_string(data.innerRange));
  // Targets are chosen between the two: an inner range as wide as the range leaves no room.
  if (data.innerRange >= data.range)
    in.Fail("innerRange", "must be below range (" + Number(data.range) + "), got " +
                              Number(data.innerRange) + ": the tower would never shoot");
  // The action that frees the next shot is attached after the cooldown starts, and a count of
  // 0 ends inside its start: the tower would never shoot again.
  data.attackSpeed = in.Get<float>("attackSpeed");
  if (data.attackSpeed <= 0)
    in.Fail("attackSpeed", "must be above 0, got " + std::to_string(data.attackSpeed));
  data.lookSpeed = in.Get<float>("lookSpeed", 0.0f);
  return data;
}

}  // namespace shardkeep
