/*
 * Checks Curve, a value over time made of keys joined by cubic Hermite segments. A key lists time,
 * value, incoming tangent and outgoing tangent, and the last two are zero when left out. The first
 * tests build curves in code and compare Evaluate with values worked out by hand, inside the keys
 * and beyond them under the wrap modes. The later ones read curves from JSON and check that bad
 * data is reported with the path of the field.
 */
#include "host/curve.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

constexpr float kTolerance = 1e-4f;

TEST(CurveTest, HermiteSegmentsFollowValuesAndTangentsPerSecond) {
  // A two-second segment: tangents are slopes per second, so they must be scaled by the span.
  const Curve curve({{0, 0, 0, 2}, {2, 1, -1, 0}});
  EXPECT_NEAR(curve.Evaluate(0), 0, kTolerance);
  EXPECT_NEAR(curve.Evaluate(2), 1, kTolerance);
  // The time is a quarter of the span, so the basis gives 0.140625 * 2 * 2 from the first tangent,
  // 0.15625 * 1 from the end value and -0.046875 * 2 * -1 from the last tangent: 0.5625 + 0.15625
  // + 0.09375 = 0.8125.
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.8125f, kTolerance);  // worked by hand from the basis
  const float h = 1e-3f;
  // The slope is measured over a short step, in which the curve already bends a little, so the
  // tolerance is wider than kTolerance.
  EXPECT_NEAR((curve.Evaluate(h) - curve.Evaluate(0)) / h, 2, 1e-2f);
  EXPECT_NEAR((curve.Evaluate(2) - curve.Evaluate(2 - h)) / h, -1, 1e-2f);

  // Flat tangents give the smooth step between the values.
  const Curve flat({{0, 0}, {1, 1}});
  // With zero tangents the value is 3u^2 - 2u^3, which at 0.25 is 0.1875 - 0.03125.
  EXPECT_NEAR(flat.Evaluate(0.25f), 0.15625f, kTolerance);
  EXPECT_NEAR(flat.Evaluate(0.5f), 0.5f, kTolerance);

  // Three keys: each segment uses its own pair.
  const Curve hill({{0, 0}, {1, 4}, {3, 0}});
  EXPECT_NEAR(hill.Evaluate(1), 4, kTolerance);
  // Halfway through the segment from 1 to 3, so halfway between 4 and 0.
  EXPECT_NEAR(hill.Evaluate(2), 2, kTolerance);
  EXPECT_NEAR(hill.Evaluate(0.5f), 2, kTolerance);
}

TEST(CurveTest, KeysAreSortedAndEqualTimesMakeAStep) {
  const Curve shuffled({{2, 20}, {0, 0}, {1, 10}});
  ASSERT_EQ(shuffled.Keys().size(), 3u);
  EXPECT_EQ(shuffled.Keys()[0].time, 0);
  EXPECT_EQ(shuffled.Keys()[2].time, 2);
  EXPECT_NEAR(shuffled.Evaluate(1), 10, kTolerance);

  // The two keys at time 1 must keep their given order when sorted, or the step would run the
  // other way. At exactly 1 the later key wins.
  const Curve step({{0, 0}, {1, 0}, {1, 5}, {2, 5}});
  EXPECT_NEAR(step.Evaluate(0.999f), 0, 1e-3f);
  EXPECT_EQ(step.Evaluate(1), 5);
  EXPECT_EQ(step.Evaluate(1.5f), 5);
}

TEST(CurveTest, FewerThanTwoKeysAreConstantWhateverTheWrap) {
  const Curve none;
  // The tangents of 3 and the Linear wrap would give a slope outside the key, but a single key
  // ignores both.
  const Curve one({{1, 7, 3, 3}}, CurveWrap::Linear, CurveWrap::Linear);
  for (float t : {-10.f, 0.f, 1.f, 2.5f, 100.f}) {
    EXPECT_EQ(none.Evaluate(t), 0) << t;
    EXPECT_EQ(one.Evaluate(t), 7) << t;
    EXPECT_EQ(Curve::Constant(-2).Evaluate(t), -2) << t;
  }
}

TEST(CurveTest, LinearHelperIsAStraightLine) {
  // The slope is (20 - 10) / (3 - 1) = 5 per second, set as the tangents so that the cubic becomes
  // a line.
  Curve line = Curve::Linear(1, 10, 3, 20);
  for (float t : {1.f, 1.5f, 2.f, 2.9f, 3.f})
    EXPECT_NEAR(line.Evaluate(t), 10 + 5 * (t - 1), kTolerance);
  EXPECT_EQ(line.Evaluate(0), 10);  // clamped by default
  EXPECT_EQ(line.Evaluate(9), 20);
  line.SetPreWrap(CurveWrap::Linear);
  line.SetPostWrap(CurveWrap::Linear);
  // Extending the line gives 10 + 5 * (-2) = 0 here and 10 + 5 * 4 = 30 below.
  EXPECT_NEAR(line.Evaluate(-1), 0, kTolerance);
  EXPECT_NEAR(line.Evaluate(5), 30, kTolerance);
}

struct WrapCase {
  CurveWrap wrap;
  float time;
  float expected;
};

TEST(CurveTest, WrapModesOutsideTheKeys) {
  // Keys at 1 and 3 whose inner tangents make the span a straight line 10 + 5 (t - 1), so the
  // expected values are easy to read; the outer tangents (-2 before, 3 after) only matter to
  // Linear.
  const std::vector<Keyframe> keys{{1, 10, -2, 5}, {3, 20, 5, 3}};
  // The span is 2 long. Loop shifts by whole spans: 0.5 becomes 2.5, giving 17.5. PingPong mirrors
  // at the ends: 0.5 becomes 1.5, giving 12.5, and 7 lands on the last key. Linear follows the
  // outer tangent: at 0 it is 10 - 2 * (0 - 1) = 12. Loop at exactly 3 stays at 20 and does not
  // jump back to the first key.
  const WrapCase cases[] = {
      // at the ends every mode gives the key
      {CurveWrap::Clamp, 1, 10}, {CurveWrap::Loop, 1, 10}, {CurveWrap::PingPong, 1, 10},
      {CurveWrap::Linear, 1, 10}, {CurveWrap::Clamp, 3, 20}, {CurveWrap::Loop, 3, 20},
      {CurveWrap::PingPong, 3, 20}, {CurveWrap::Linear, 3, 20},
      // before the first key
      {CurveWrap::Clamp, 0, 10}, {CurveWrap::Clamp, -50, 10},
      {CurveWrap::Loop, 0.5f, 17.5f}, {CurveWrap::Loop, -2.5f, 12.5f},
      {CurveWrap::PingPong, 0.5f, 12.5f}, {CurveWrap::PingPong, -1.5f, 17.5f},
      {CurveWrap::Linear, 0, 12}, {CurveWrap::Linear, -1, 14},
      // after the last key
      {CurveWrap::Clamp, 4, 20}, {CurveWrap::Clamp, 100, 20},
      {CurveWrap::Loop, 3.5f, 12.5f}, {CurveWrap::Loop, 5.5f, 12.5f},
      {CurveWrap::PingPong, 3.5f, 17.5f}, {CurveWrap::PingPong, 5.5f, 12.5f},
      {CurveWrap::PingPong, 7, 20}, {CurveWrap::Linear, 4, 23}, {CurveWrap::Linear, 5, 26},
  };
  for (const WrapCase& c : cases) {
    const Curve curve(keys, c.wrap, c.wrap);
    EXPECT_NEAR(curve.Evaluate(c.time), c.expected, kTolerance)
        << "wrap " << static_cast<int>(c.wrap) << " at t=" << c.time;
  }
  // Each side follows its own mode.
  const Curve mixed(keys, CurveWrap::Clamp, CurveWrap::Loop);
  EXPECT_NEAR(mixed.Evaluate(0.5f), 10, kTolerance);
  EXPECT_NEAR(mixed.Evaluate(3.5f), 12.5f, kTolerance);
}

// The file name goes to both steps, so an error from parsing or from reading a field can name the
// file.
Curve Parse(const std::string& text) {
  return ReadRecord<Curve>(ParseJson(text, "curves.json"), "curves.json");
}

TEST(CurveTest, ReadsDesignerData) {
  const Curve curve = Parse(
      R"({"keys": [[0, 0, 0, 2], [2, 1, -1, 0]], "preWrap": "linear", "postWrap": "pingPong"})");
  EXPECT_EQ(curve.Keys(), (std::vector<Keyframe>{{0, 0, 0, 2}, {2, 1, -1, 0}}));
  EXPECT_EQ(curve.PreWrap(), CurveWrap::Linear);
  EXPECT_EQ(curve.PostWrap(), CurveWrap::PingPong);
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.8125f, kTolerance);

  const Curve plain = Parse(R"({"keys": [[0, 1], [1, 3]]})");
  // A key of two numbers gets zero tangents; a key of four sets both.
  EXPECT_EQ(plain.Keys()[1], (Keyframe{1, 3, 0, 0}));
  EXPECT_EQ(plain.PreWrap(), CurveWrap::Clamp);
  EXPECT_EQ(plain.PostWrap(), CurveWrap::Clamp);
  EXPECT_TRUE(Parse("{}").Keys().empty());

  // As a field of a bigger record, errors carry the whole path.
  const Json doc = ParseJson(R"({"speed": {"keys": [[0, 1], [1, 2, 3]]}})", "towers.json");
  try {
    FieldReader(doc, "towers.json").Get<Curve>("speed");
    FAIL() << "expected an AssetError";
  } catch (const AssetError& error) {
    EXPECT_EQ(error.File(), "towers.json");
    EXPECT_EQ(error.Field(), "speed.keys[1]");
  }
}

// Field must match exactly, while problem is a part of the message. Keys going back in time are
// refused in data, although the constructor sorts them. For an unknown wrap name the message must
// mention pingPong, one of the accepted names.
TEST(CurveTest, BadDataNamesTheField) {
  const struct {
    const char* json;
    const char* field;
    const char* problem;
  } cases[] = {
      {R"({"keys": [[0, 1, 2]]})", "keys[0]", "got 3 numbers"},
      {R"({"keys": [[0, 1], [2, 1], [1, 0]]})", "keys[2]", "backwards"},
      {R"({"keys": [[0, "one"]]})", "keys[0][1]", "expected a number"},
      {R"({"keys": 3})", "keys", "expected an array"},
      {R"({"keys": [], "postWrap": "bounce"})", "postWrap", "\"pingPong\""},
      {R"({"preWrap": 1})", "preWrap", "expected a string"},
  };
  for (const auto& c : cases) {
    try {
      Parse(c.json);
      // ADD_FAILURE lets the remaining rows run, where FAIL would leave the test.
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const AssetError& error) {
      EXPECT_EQ(error.Field(), c.field) << c.json;
      EXPECT_NE(error.Problem().find(c.problem), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace host
