/*
 * Reads wave sets from JSON text and checks both the values that arrive and the errors that refuse
 * a bad set. Read parses the text and turns it into a WaveSet, and a fault at either step is
 * reported under the same file name. The refusals are a table of faulty second waves, each with
 * the field path and the message expected in the AssetError.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/json.h"
#include "waves/wave_set.h"

namespace shardkeep {
namespace {

// Serves as the name that errors carry; the text itself comes from each test.
const std::string kFile = "assets/waves/map1.json";

WaveSet Read(const std::string& text) {
  return host::ReadRecord<WaveSet>(host::ParseJson(text, kFile), kFile);
}

TEST(WaveSetReading, ReadsWavesInOrderWithTheirBands) {
  const WaveSet set = Read(R"({"waves": [
    {"amount": 4, "enemies": [{"prefabTag": "Goblin", "max": 60, "min": 0},
                              {"prefabTag": "Orc", "max": 100, "min": 60.5}]},
    {"amount": 1, "enemies": [{"prefabTag": "Troll", "max": 100.5, "min": -3}]}]})");
  // Accepted although nothing covers the values between 60 and 60.5, since no whole roll falls
  // there. Bands may also reach past the rolls, as the last one does from -3 to 100.5.
  ASSERT_EQ(set.waves.size(), 2u);
  EXPECT_EQ(set.waves[0].amount, 4);
  ASSERT_EQ(set.waves[0].enemies.size(), 2u);
  EXPECT_EQ(set.waves[0].enemies[1].prefabTag, "Orc");
  EXPECT_FLOAT_EQ(set.waves[0].enemies[1].min, 60.5f);
  EXPECT_FLOAT_EQ(set.waves[0].enemies[1].max, 100);
  EXPECT_EQ(set.waves[1].enemies[0].prefabTag, "Troll");
}

// The first wave is always fine; the second carries the fault.
TEST(WaveSetReading, RefusesWavesThatCouldNeverEnd) {
  struct Case {
    const char* secondWave;
    const char* field;
    const char* problem;
  };
  // The message names the lowest roll that no band holds. Bands 0 to 60 and 62 to 100 leave 61, a
  // band starting at 1 leaves 0, and one ending at 99.9 leaves 100. In the rows about amounts,
  // tags and the missing field the rest of the wave is sound, so just one fault can be reported.
  const Case cases[] = {
      {R"({"amount": 2, "enemies": [{"prefabTag": "a", "max": 60, "min": 0},
                                    {"prefabTag": "b", "max": 100, "min": 62}]})",
       "waves[1].enemies", "roll 61 is covered by no enemy table"},
      // Bands are inclusive floats over integer rolls: 60.5 to 60.9 misses 61 too.
      {R"({"amount": 2, "enemies": [{"prefabTag": "a", "max": 60.9, "min": 0},
                                    {"prefabTag": "b", "max": 100, "min": 61.1}]})",
       "waves[1].enemies", "roll 61 is covered by no enemy table"},
      {R"({"amount": 2, "enemies": [{"prefabTag": "a", "max": 100, "min": 1}]})",
       "waves[1].enemies", "roll 0 is covered by no enemy table"},
      {R"({"amount": 2, "enemies": [{"prefabTag": "a", "max": 99.9, "min": 0}]})",
       "waves[1].enemies", "roll 100 is covered by no enemy table"},
      // min above max covers nothing.
      {R"({"amount": 2, "enemies": [{"prefabTag": "a", "max": 0, "min": 100}]})",
       "waves[1].enemies", "roll 0 is covered by no enemy table"},
      {R"({"amount": 2, "enemies": []})", "waves[1].enemies",
       "roll 0 is covered by no enemy table"},
      {R"({"amount": 0, "enemies": [{"prefabTag": "a", "max": 100, "min": 0}]})",
       "waves[1].amount", "must be at least 1, got 0"},
      {R"({"amount": -2, "enemies": [{"prefabTag": "a", "max": 100, "min": 0}]})",
       "waves[1].amount", "must be at least 1, got -2"},
      {R"({"amount": 2, "enemies": [{"prefabTag": "a", "max": 50, "min": 0},
                                    {"prefabTag": "", "max": 100, "min": 51}]})",
       "waves[1].enemies[1].prefabTag", "must name a pool tag, got an empty string"},
      {R"({"amount": 2, "enemies": [{"prefabTag": "a", "min": 0}]})",
       "waves[1].enemies[0].max", "missing required field"},
  };
  for (const Case& c : cases) {
    // Puts the sound first wave and the row's wave into one document; the suffix closes the list
    // and the object.
    const std::string text = std::string(R"({"waves": [
      {"amount": 1, "enemies": [{"prefabTag": "a", "max": 100, "min": 0}]}, )") +
                             c.secondWave + "]}";
    try {
      Read(text);
      // Reached only if nothing was thrown. It records the failure without ending the test, so the
      // remaining rows still run.
      ADD_FAILURE() << "accepted: " << c.secondWave;
    } catch (const host::AssetError& error) {
      EXPECT_EQ(error.File(), kFile);
      EXPECT_EQ(error.Field(), c.field) << c.secondWave;
      EXPECT_EQ(error.Problem(), c.problem) << c.secondWave;
      // The full text must name the file as well, for a reader who sees only what() and not the
      // separate parts.
      EXPECT_NE(std::string(error.what()).find(kFile), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace shardkeep
