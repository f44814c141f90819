#include "towers/tower_data.h"

#include <gtest/gtest.h>

#include <string>

#include "host/json.h"

namespace shardkeep {
namespace {

TEST(TowerDataRanges, RangeAndAttackSpeedMustBeAboveZero) {
  const host::Json good = host::ParseJson(R"({"name": "mortar", "cost": 80, "health": 200,
      "damages": 30, "range": 64, "innerRange": 9, "attackSpeed": 2})", "mortar");
  const TowerData data = host::ReadRecord<TowerData>(good, "mortar.json");
  EXPECT_FLOAT_EQ(data.range, 64);
  EXPECT_FLOAT_EQ(data.innerRange, 9);
  EXPECT_FLOAT_EQ(data.attackSpeed, 2);

  struct Case {
    const char* field;
    host::Json value;  // null removes the field
    std::string message;
  };
  const Case cases[] = {
      {"range", 0, "towers/mortar.json: range: must be above 0, got 0"},
      {"range", -4, "towers/mortar.json: range: must be above 0, got -4"},
      {"range", nullptr, "towers/mortar.json: range: missing required field"},
      {"range", "far", "towers/mortar.json: range: expected a number"},
      {"attackSpeed", 0, "towers/mortar.json: attackSpeed: must be above 0, got 0"},
      {"attackSpeed", -0.5, "towers/mortar.json: attackSpeed: must be above 0, got -0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    host::Json broken = good;
    if (c.value.IsNull())
      broken.Erase(c.field);
    else
      broken[c.field] = c.value;
    try {
      host::ReadRecord<TowerData>(broken, "towers/mortar.json");
      ADD_FAILURE() << "accepted";
    } catch (const host::AssetError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      EXPECT_EQ(error.Field(), c.field);
    }
  }
}

}  // namespace
}  // namespace shardkeep
