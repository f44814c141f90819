/*
 * Reads a tower record from JSON, checks that its numbers arrive in TowerData, then changes one
 * field at a time and expects a refusal whose message names the file and the field.
 */
#include "towers/tower_data.h"

#include <gtest/gtest.h>

#include <string>

#include "host/json.h"
#include "support/host/refusal.h"

namespace shardkeep {
namespace {

TEST(TowerDataRanges, RangeAndAttackSpeedMustBeAboveZero) {
  const host::Json good = host::ParseJson(R"({"name": "mortar", "cost": 80, "health": 200,
      "damages": 30, "range": 64, "innerRange": 9, "attackSpeed": 2})", "mortar");
  const TowerData data = host::ReadRecord<TowerData>(good, "mortar.json");
  EXPECT_FLOAT_EQ(data.range, 64);
  EXPECT_FLOAT_EQ(data.innerRange, 9);
  EXPECT_FLOAT_EQ(data.attackSpeed, 2);

  // nullptr ends in the missing-field message and a string in the wrong-type one; the numbers get
  // as far as the range check, where 0 itself is refused.
  const testing_support::ChangedField cases[] = {
      {"range", 0, "towers/mortar.json: range: must be above 0, got 0"},
      {"range", -4, "towers/mortar.json: range: must be above 0, got -4"},
      {"range", nullptr, "towers/mortar.json: range: missing required field"},
      {"range", "far", "towers/mortar.json: range: expected a number"},
      {"attackSpeed", 0, "towers/mortar.json: attackSpeed: must be above 0, got 0"},
      {"attackSpeed", -0.5, "towers/mortar.json: attackSpeed: must be above 0, got -0.5"},
  };
  for (const auto& change : cases)
    testing_support::ExpectRecordRefused<TowerData>(good, "towers/mortar.json", change);
}

}  // namespace
}  // namespace shardkeep
