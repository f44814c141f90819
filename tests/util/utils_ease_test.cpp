/*
 * Checks the easing curves of powers two to five through relations that hold for each family, then
 * pins a few exact values. Every curve runs from 0 to 1.
 */
#include "util/utils_ease.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shardkeep::UtilsEase;
using EaseFn = float (*)(float);

// Groups the three variants of one power so that the same checks can loop over them.
struct Family {
  const char* name;
  EaseFn in, out, inOut;
};

const std::vector<Family> kFamilies = {
    {"Quad", UtilsEase::InQuad, UtilsEase::OutQuad, UtilsEase::InOutQuad},
    {"Cubic", UtilsEase::InCubic, UtilsEase::OutCubic, UtilsEase::InOutCubic},
    {"Quart", UtilsEase::InQuart, UtilsEase::OutQuart, UtilsEase::InOutQuart},
    {"Quint", UtilsEase::InQuint, UtilsEase::OutQuint, UtilsEase::InOutQuint},
};

TEST(Ease, EndsAndMiddle) {
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.name);
    for (EaseFn ease : {f.in, f.out, f.inOut}) {
      EXPECT_FLOAT_EQ(ease(0), 0);
      EXPECT_FLOAT_EQ(ease(1), 1);
    }
    EXPECT_FLOAT_EQ(f.inOut(0.5f), 0.5f);
    EXPECT_NEAR(f.inOut(0.4999f), 0.5f, 1e-3f);  // no jump where the halves meet
  }
}

TEST(Ease, OutMirrorsInAndInOutIsSymmetric) {
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.name);
    for (int i = 0; i <= 20; ++i) {
      const float t = i / 20.0f;
      SCOPED_TRACE(t);
      // The out curve is the in curve turned half round about the centre.
      EXPECT_NEAR(f.out(t), 1 - f.in(1 - t), 1e-5f);
      EXPECT_NEAR(f.inOut(t) + f.inOut(1 - t), 1, 1e-5f);
      // Only the first half is compared with the in curve; the symmetry check above settles the
      // second.
      if (t < 0.5f) {
        EXPECT_NEAR(f.inOut(t), f.in(2 * t) / 2, 1e-5f);
      }
    }
  }
}

TEST(Ease, PowersAtAQuarter) {
  // Worked at 0.25: OutQuad is 1 - 0.75² = 0.4375, and InOutQuint is 0.5⁵ / 2 = 0.015625.
  const std::vector<std::pair<EaseFn, float>> cases = {
      {UtilsEase::InQuad, 0.0625f},     {UtilsEase::InCubic, 0.015625f},
      {UtilsEase::InQuart, 0.00390625f}, {UtilsEase::InQuint, 0.0009765625f},
      {UtilsEase::OutQuad, 0.4375f},     {UtilsEase::OutCubic, 0.578125f},
      {UtilsEase::InOutQuad, 0.125f},    {UtilsEase::InOutQuint, 0.015625f},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(cases[i].first(0.25f), cases[i].second);
  }
}

}  // namespace
