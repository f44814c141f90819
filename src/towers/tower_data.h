#pragma once

#include <string>

#include "host/json.h"
#include "host/math.h"

namespace shardkeep {

// The numbers of one tower kind; the asset's name is the tower key. Ranges are squared.
struct TowerData {
  std::string name;  // the key: the template of the same name is this tower
  int id = 0;
  std::string upgrade;  // key of the upgraded form; carried, read by nothing
  std::string nameG;
  std::string icon;
  host::Color color;
  int cost = 0;
  int health = 1;
  int damages = 0;
  float range = 0;
  float innerRange = 0;
  float attackSpeed = 1;
  float lookSpeed = 0;

  // Whether a squared distance lies in the ring the tower shoots into: innerRange <= d² <=
  // range, both inclusive. Choosing a target and shooting it both ask this, so they never
  // disagree about an enemy on a bound.
  bool InRing(float squaredDistance) const {
    return innerRange <= squaredDistance && squaredDistance <= range;
  }

  static TowerData FromJson(const host::FieldReader& in);
};

}  // namespace shardkeep
