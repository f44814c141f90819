/*
 * Converts vectors to bare JSON arrays and back, and checks that text which cannot be read as the
 * asked element type gives an empty vector and one logged error.
 */
#include "loading/json_utility_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/log.h"

namespace shardkeep {
namespace {

TEST(JsonUtilityArray, WritesABareCompactArray) {
  EXPECT_EQ(JsonUtilityArray::ToJson(std::vector<int>{}), "[]");
  EXPECT_EQ(JsonUtilityArray::ToJson(std::vector<int>{1, 2, 3}), "[1,2,3]");
  EXPECT_EQ(JsonUtilityArray::ToJson(std::vector<std::string>{"a", "b"}), R"(["a","b"])");
}

TEST(JsonUtilityArray, ReadsABareArray) {
  EXPECT_TRUE(JsonUtilityArray::FromJson<int>("[]").empty());
  EXPECT_EQ(JsonUtilityArray::FromJson<int>(" [4, 5] "), (std::vector<int>{4, 5}));
}

TEST(JsonUtilityArray, RoundTripGivesAnEqualArray) {
  const std::vector<std::string> names = {"Map1", "quote \" and, comma", ""};
  EXPECT_EQ(JsonUtilityArray::FromJson<std::string>(JsonUtilityArray::ToJson(names)), names);
  // All three values are exact in binary floating point, so plain equality can hold after the trip
  // through text.
  const std::vector<float> speeds = {0.5f, -2.25f, 1e6f};
  EXPECT_EQ(JsonUtilityArray::FromJson<float>(JsonUtilityArray::ToJson(speeds)), speeds);
}

TEST(JsonUtilityArray, BrokenTextIsReportedAndGivesAnEmptyArray) {
  // An unclosed array, an object, an element of the wrong type and no text at all: the log tells
  // these from a genuine empty array, since the result does not.
  for (const char* text : {"[1, 2", "{\"a\": 1}", "[\"one\"]", ""}) {
    SCOPED_TRACE(text);
    host::LogCapture log;
    EXPECT_TRUE(JsonUtilityArray::FromJson<int>(text).empty());
    EXPECT_EQ(log.Errors().size(), 1u);
  }
}

}  // namespace
}  // namespace shardkeep
