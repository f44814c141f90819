/*
 * Checks that a states record read from JSON keeps its names as strings in file order, repeats
 * included, and accepts an empty list. A missing or mistyped list, or one wrong element, must
 * raise an AssetError carrying the file name and the field.
 */
#include "ai/states_container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/json.h"

namespace {

using shardkeep::StatesContainer;

StatesContainer Read(const char* text) {
  return host::ReadRecord<StatesContainer>(host::ParseJson(text, "brain.json"), "brain.json");
}

TEST(StatesContainerTest, ReadsTheStateNamesInOrder) {
  EXPECT_EQ(Read(R"({"states": ["ETarget", "EAttack", "ETarget"]})").states,
            (std::vector<std::string>{"ETarget", "EAttack", "ETarget"}));
  EXPECT_TRUE(Read(R"({"states": []})").states.empty());
}

TEST(StatesContainerTest, ABrokenListNamesTheFileAndTheField) {
  struct Case {
    const char* text;
    const char* field;
  };
  // A misspelt key is reported under the name that was wanted, "states"; a bad element adds its
  // zero-based index, so the 3 in second place gives "states[1]".
  for (const Case& c :
       {Case{R"({"state": ["ETarget"]})", "states"}, Case{R"({"states": "ETarget"})", "states"},
        Case{R"({"states": ["ETarget", 3]})", "states[1]"}}) {
    try {
      Read(c.text);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const host::AssetError& error) {
      EXPECT_EQ(error.File(), "brain.json") << c.text;
      EXPECT_EQ(error.Field(), c.field) << c.text;
    }
  }
}

}  // namespace
