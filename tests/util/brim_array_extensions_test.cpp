/*
 * Exercises the array helpers that remove an element, shuffle, and filter out disabled behaviours.
 * RemoveAt, Random and RemoveDisable hand back a new array and leave their argument alone, while
 * RandomSelf reorders its argument and returns a reference to it. The shuffle tests start from
 * Iota's ascending values, so sorting a result and comparing it with the start shows that nothing
 * was lost or doubled.
 */
#include "util/brim_array_extensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "host/log.h"
#include "host/world.h"
#include "support/host/recorder.h"

namespace {

using shardkeep::BrimArrayExtensions;
using Strings = std::vector<std::string>;

TEST(RemoveAt, DropsTheElementAtTheIndex) {
  const Strings abc = {"a", "b", "c"};
  const std::vector<std::pair<int, Strings>> cases = {
      {0, {"b", "c"}}, {1, {"a", "c"}}, {2, {"a", "b"}}};
  for (const auto& [index, expected] : cases) {
    SCOPED_TRACE(index);
    EXPECT_EQ(BrimArrayExtensions::RemoveAt(abc, index), expected);
  }
  EXPECT_EQ(abc, (Strings{"a", "b", "c"}));
  EXPECT_TRUE(BrimArrayExtensions::RemoveAt(Strings{"only"}, 0).empty());
}

// Valid indices run from 0 to size - 1: for three elements 3 is already outside, and an empty
// array has no valid index, not even 0. The call still returns an array equal to its input, so
// callers see the mistake only in the log.
TEST(RemoveAt, AnIndexOutsideIsReportedAndChangesNothing) {
  const std::vector<std::pair<Strings, int>> cases = {
      {{"a", "b", "c"}, 3}, {{"a", "b", "c"}, -1}, {{}, 0}};
  for (const auto& [array, index] : cases) {
    SCOPED_TRACE(index);
    host::LogCapture log;
    EXPECT_EQ(BrimArrayExtensions::RemoveAt(array, index), array);
    EXPECT_TRUE(log.ContainsError("index " + std::to_string(index) + " is outside"));
  }
}

std::vector<int> Iota(int count) {
  std::vector<int> values(static_cast<std::size_t>(count));
  std::iota(values.begin(), values.end(), 0);
  return values;
}

TEST(Shuffle, RandomLeavesItsInputAndKeepsEveryElement) {
  const std::vector<int> input = Iota(20);
  std::vector<int> shuffled = BrimArrayExtensions::Random(input);
  EXPECT_EQ(input, Iota(20));
  EXPECT_NE(shuffled, input);  // 1 in 20! to fail by chance
  std::sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, input);
}

TEST(Shuffle, RandomSelfShufflesInPlaceWithAFreshGeneratorEachTime) {
  std::vector<int> first = Iota(20);
  // Both vectors start in the same order, so two generators with equal seeds would produce equal
  // results and fail the comparison below.
  std::vector<int> second = Iota(20);
  // Comparing addresses shows that the result is the argument itself and not a shuffled copy.
  EXPECT_EQ(&BrimArrayExtensions::RandomSelf(first), &first);
  BrimArrayExtensions::RandomSelf(second);
  EXPECT_NE(first, second);  // two calls never share a seed
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, Iota(20));
}

TEST(Shuffle, ShortArraysComeBackAsTheyWere) {
  std::vector<std::string> one = {"x"};
  EXPECT_EQ(BrimArrayExtensions::RandomSelf(one), Strings{"x"});
  std::vector<std::string> none;
  EXPECT_TRUE(BrimArrayExtensions::RandomSelf(none).empty());
  EXPECT_TRUE(BrimArrayExtensions::Random(none).empty());
}

TEST(Shuffle, EveryOrderIsEquallyLikely) {
  // An off-by-one in the swap range skews these counts (or never yields some orders).
  host::Random random(1234);
  std::map<std::vector<int>, int> seen;
  const int rounds = 6000;
  for (int i = 0; i < rounds; ++i) {
    std::vector<int> values = Iota(3);
    // The overload taking a generator makes the run repeatable, and the returned order serves
    // directly as the map key.
    ++seen[BrimArrayExtensions::RandomSelf(values, random)];
  }
  ASSERT_EQ(seen.size(), 6u);
  // Three values have 3! = 6 orders, so 6000 rounds should give about 1000 of each. The standard
  // deviation is near 29, which puts the tolerance of 150 at about five deviations.
  for (const auto& [order, count] : seen) EXPECT_NEAR(count, rounds / 6, 150);
}

TEST(RemoveDisable, KeepsEnabledBehavioursInOrder) {
  host::World world;
  host::SceneObject& object = world.CreateObject("holder");
  auto* a = &object.Add<testing_support::Host>();
  auto* b = &object.Add<testing_support::Host>();
  auto* c = &object.Add<testing_support::Host>();
  auto* d = &object.Add<testing_support::Host>();
  b->SetEnabled(false);
  object.SetActive(false);  // an enabled behaviour on an inactive object still counts

  // The null entry sits between live ones to show that it is dropped like the disabled b, without
  // disturbing the order of the rest.
  const std::vector<testing_support::Host*> all = {a, b, nullptr, c, d};
  EXPECT_EQ(BrimArrayExtensions::RemoveDisable(all),
            (std::vector<testing_support::Host*>{a, c, d}));
  EXPECT_EQ(all.size(), 5u);
}

}  // namespace
