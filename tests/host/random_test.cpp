/*
 * Pins down what callers may rely on from the generator: one seed always gives one sequence,
 * bounds hold for int and float ranges, and a fork leaves its parent alone. Each test builds its
 * own generators from fixed seeds, except the last, so a failure repeats on the next run. Draws()
 * turns a generator's output into a plain vector, which lets whole sequences be compared at once.
 */
#include "host/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <set>
#include <type_traits>
#include <vector>

namespace host {
namespace {

// Mixed calls, so the int and float paths both take part in a sequence.
std::vector<double> Draws(Random& random, int count) {
  std::vector<double> out;
  for (int i = 0; i < count; ++i) {
    // Ints and floats both convert to double without loss, so comparing two such vectors is an
    // exact comparison of the drawn values. One pass adds three entries, so a count of 200 gives
    // 600.
    out.push_back(random.Range(-50, 50));
    out.push_back(random.Range(-2.f, 3.f));
    out.push_back(random.Value());
  }
  return out;
}

TEST(RandomTest, SameSeedGivesSameSequence) {
  Random a(1234), b(1234), other(1235);
  const auto expected = Draws(a, 200);
  EXPECT_EQ(Draws(b, 200), expected);
  EXPECT_NE(Draws(other, 200), expected);

  // By now a has moved 200 rounds on, so a match can only come from resetting the state.
  a.Seed(1234);
  EXPECT_EQ(Draws(a, 200), expected) << "Seed() must restart the sequence";
}

TEST(RandomTest, SequenceIsPinnedAcrossPlatforms) {
  // Recorded once from this implementation (same at -O0 and -O2). A platform, compiler or
  // refactor that yields other numbers would break seeded levels and replays.
  Random random(42);
  // All checks here share one generator, so their order is part of the recording: adding or
  // removing a draw shifts the values expected after it.
  EXPECT_EQ(random.NextBits(), 0x15780b2e0c2ec716ull);
  EXPECT_EQ(random.NextBits(), 0x6104d9866d113a7eull);
  EXPECT_EQ(random.NextBits(), 0xae17533239e499a1ull);
  EXPECT_EQ(random.Range(0, 1000), 193);
  // Hex literals spell the exact binary value, so EXPECT_EQ needs no tolerance.
  EXPECT_EQ(random.Range(0.f, 1.f), 0x1.fbcdb8p-1f);
  EXPECT_EQ(random.Value(), 0x1.8a1b4ap-1f);
  EXPECT_EQ(random.Range(-5, 5), -1);
  EXPECT_EQ(random.Range(-100.f, 100.f), 0x1.1801bap+6f);
}

TEST(RandomTest, IntRangeExcludesMaxAndReachesEveryValue) {
  struct Case {
    int min, maxExclusive;
  };
  // The widths are 6, 5, 1 and 10. With 2000 draws, missing one of at most ten values is
  // practically impossible.
  for (const Case c : {Case{0, 6}, Case{-3, 2}, Case{7, 8}, Case{-1000000, -999990}}) {
    SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.maxExclusive << ")");
    Random random(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int value = random.Range(c.min, c.maxExclusive);
      ASSERT_GE(value, c.min);
      ASSERT_LT(value, c.maxExclusive);
      seen.insert(value);
    }
    // Values already proved in bounds plus a full count mean that none was skipped: [-3, 2) must
    // give the five values -3 to 1.
    EXPECT_EQ(static_cast<int>(seen.size()), c.maxExclusive - c.min);
  }
}

TEST(RandomTest, IntRangeSpanningAllIntsDoesNotOverflow) {
  Random random(9);
  bool negative = false, positive = false;
  for (int i = 0; i < 1000; ++i) {
    // The width here is 2^32 - 1, which does not fit in a 32-bit int, so max - min must not be
    // computed in int.
    const int value = random.Range(INT_MIN, INT_MAX);
    ASSERT_LT(value, INT_MAX);
    negative |= value < 0;
    positive |= value > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, IntRangeIsRoughlyUniform) {
  // A biased mapping (e.g. a plain modulo of too few bits) shows up as lopsided counts.
  Random random(11);
  constexpr int kBuckets = 10, kDraws = 100000;
  int counts[kBuckets] = {};
  for (int i = 0; i < kDraws; ++i) ++counts[random.Range(0, kBuckets)];
  // The expected count is 10000 per bucket, with 1000 allowed either way.
  for (int count : counts) EXPECT_NEAR(count, kDraws / kBuckets, kDraws / kBuckets / 10);
}

TEST(RandomTest, FloatRangeIncludesBothBounds) {
  struct Case {
    float min, max;
  };
  // Chosen for rounding trouble: 0.1 and 0.3 have no exact float form, 1e-40 is subnormal, and max
  // - min of the last pair overflows to infinity in float.
  const Case cases[] = {{0.f, 1.f},      {-1.f, 1.f},     {0.1f, 0.3f},
                        {-1e30f, 1e30f}, {1e-40f, 2e-40f}, {-std::numeric_limits<float>::max(),
                                                            std::numeric_limits<float>::max()}};
  for (const Case c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << "]");
    // Random draws would hardly ever land on the ends, so the mapping is fed the lowest and
    // highest bit patterns directly.
    EXPECT_EQ(Random::MapToRange(0, c.min, c.max), c.min);
    EXPECT_EQ(Random::MapToRange(~uint64_t{0}, c.min, c.max), c.max);
    Random random(3);
    for (int i = 0; i < 2000; ++i) {
      const float value = random.Range(c.min, c.max);
      ASSERT_GE(value, c.min);
      ASSERT_LE(value, c.max);
    }
  }
  Random random(5);
  for (int i = 0; i < 2000; ++i) {
    const float value = random.Value();
    ASSERT_GE(value, 0.f);
    ASSERT_LE(value, 1.f);
  }
}

TEST(RandomTest, EmptyOrReversedRangeReturnsMin) {
  Random random(1);
  EXPECT_EQ(random.Range(5, 5), 5);
  // Reversed bounds are not swapped: the first argument comes back.
  EXPECT_EQ(random.Range(5, -3), 5);
  EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
  EXPECT_EQ(random.Range(2.5f, -1.f), 2.5f);
}

TEST(RandomTest, OverloadsPickedByArgumentType) {
  Random random(1);
  static_assert(std::is_same_v<decltype(random.Range(0, 100)), int>);
  static_assert(std::is_same_v<decltype(random.Range(0.f, 1.f)), float>);
  // Fractions prove the float overload ran rather than a truncating int one.
  bool fractional = false;
  for (int i = 0; i < 100; ++i) {
    const float value = random.Range(0.f, 2.f);
    fractional |= value != static_cast<float>(static_cast<int>(value));
  }
  EXPECT_TRUE(fractional);
}

TEST(RandomTest, AForkLeavesItsParentsSequenceAndFollowsItsState) {
  Random parent(77), untouched(77);
  Random fork = parent.Fork(1);
  const auto forkDraws = Draws(fork, 50);
  // The fork has already drawn here, so this also shows that using a fork does not move its
  // parent.
  EXPECT_EQ(Draws(parent, 50), Draws(untouched, 50)) << "forking must not advance the parent";
  EXPECT_NE(forkDraws, Draws(untouched, 50)) << "nor copy its sequence";

  // The same state and stream give the same fork; another stream or state, another one.
  Random again(77);
  Random sameFork = again.Fork(1);
  EXPECT_EQ(Draws(sameFork, 50), forkDraws);
  // Forking left the state of again unchanged, so only the stream number differs from the fork
  // above; NextBits() below then changes the state instead.
  Random otherStream = again.Fork(2);
  EXPECT_NE(Draws(otherStream, 50), forkDraws);
  again.NextBits();
  Random laterState = again.Fork(1);
  EXPECT_NE(Draws(laterState, 50), forkDraws);
}

TEST(RandomTest, ClockSeededInstancesDiffer) {
  Random a, b;
  EXPECT_NE(a.NextBits(), b.NextBits());
}

}  // namespace
}  // namespace host
