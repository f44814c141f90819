/*
 * Builds keyframe curves from code or JSON and gives their value at a time. The factories end in
 * the keyed constructor, which sorts, so evaluation can rely on keys in time order. Evaluate
 * settles short curves and times outside the keys, folding the time back into the keyed span where
 * the wrap mode repeats; EvaluateInside then finds the segment and blends its two keys.
 */
#include "host/curve.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace host {

namespace {

// In [0, period) also for negative offsets.
double PositiveRemainder(double offset, double period) {
  // fmod keeps the sign of the offset: -0.25 with a period of 1 stays -0.25, and adding the period
  // makes it 0.75.
  double r = std::fmod(offset, period);
  if (r < 0) r += period;
  return r;
}

CurveWrap ReadWrap(const FieldReader& in, std::string_view name) {
  if (!in.Has(name)) return CurveWrap::Clamp;
  return in.GetOneOf<CurveWrap>(name, {{"clamp", CurveWrap::Clamp},
                                       {"loop", CurveWrap::Loop},
                                       {"pingPong", CurveWrap::PingPong},
                                       {"linear", CurveWrap::Linear}});
}

}  // namespace

Curve::Curve(std::vector<Keyframe> keys, CurveWrap preWrap, CurveWrap postWrap)
    : keys_(std::move(keys)), preWrap_(preWrap), postWrap_(postWrap) {
  // The sort must be stable: at a step, the order of the two equal-time keys decides which value
  // ends the earlier segment and which starts the later one.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

Curve Curve::Constant(float value) { return Curve({Keyframe{0, value, 0, 0}}); }

Curve Curve::Linear(float time0, float value0, float time1, float value1) {
  // Equal times would divide by zero in the slope, so the line collapses to its second value.
  if (time0 == time1) return Constant(value1);
  const float slope = (value1 - value0) / (time1 - time0);
  return Curve({Keyframe{time0, value0, slope, slope}, Keyframe{time1, value1, slope, slope}},
               CurveWrap::Clamp, CurveWrap::Clamp);
}

Curve Curve::FromJson(const FieldReader& in) {
  const auto rows = in.Get<std::vector<std::vector<float>>>("keys", {});
  std::vector<Keyframe> keys;
  keys.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const std::string where = json_detail::IndexPath(in.FieldPath("keys"), i);
    if (row.size() != 2 && row.size() != 4)
      throw AssetError(in.File(), where,
                       "expected [time, value] or [time, value, inTangent, outTangent], got " +
                           std::to_string(row.size()) + " numbers");
    // Only a smaller time is refused; an equal one passes because it makes a step.
    if (!keys.empty() && row[0] < keys.back().time)
      throw AssetError(in.File(), where, "key times must not go backwards");
    Keyframe key{row[0], row[1], 0, 0};
    if (row.size() == 4) {
      key.inTangent = row[2];
      key.outTangent = row[3];
    }
    keys.push_back(key);
  }
  return Curve(std::move(keys), ReadWrap(in, "preWrap"), ReadWrap(in, "postWrap"));
}

float Curve::EvaluateInside(float time) const {
  // The segment whose end is the first key after `time`; at a step, the later key wins.
  auto after = std::upper_bound(keys_.begin(), keys_.end(), time,
                                [](float t, const Keyframe& key) { return t < key.time; });
  if (after == keys_.begin()) return keys_.front().value;
  if (after == keys_.end()) return keys_.back().value;
  const Keyframe& a = *(after - 1);
  const Keyframe& b = *after;
  // upper_bound gives a.time <= time < b.time, so the span is above zero even next to a step.
  const float span = b.time - a.time;
  const float s = (time - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Cubic Hermite basis; tangents are per second, so they scale with the segment's span.
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Keys [0, 0, 0, 2] and [0.5, 1] at time 0.25: s is 0.5, h10 is 0.125 and h01 is 0.5, so the
  // result is 0.125 * 0.5 * 2 + 0.5 * 1 = 0.625.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

float Curve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (keys_.size() == 1) return keys_.front().value;
  const Keyframe& first = keys_.front();
  const Keyframe& last = keys_.back();
  if (time >= first.time && time <= last.time) return EvaluateInside(time);

  const bool before = time < first.time;
  const CurveWrap wrap = before ? preWrap_ : postWrap_;
  const double span = static_cast<double>(last.time) - first.time;
  // With every key at one time there is nothing to repeat, and a zero period would make fmod
  // return NaN.
  if (span <= 0) return before ? first.value : last.value;
  const double offset = static_cast<double>(time) - first.time;
  switch (wrap) {
    case CurveWrap::Clamp:
      return before ? first.value : last.value;
    case CurveWrap::Linear:
      return before ? first.value + first.inTangent * (time - first.time)
                    : last.value + last.outTangent * (time - last.time);
    case CurveWrap::Loop:
      // For keys from 0 to 1, time 2.25 reads the curve at 0.25. Time 2 reads the first key, while
      // time 1 was answered above with the last.
      return EvaluateInside(static_cast<float>(first.time + PositiveRemainder(offset, span)));
    case CurveWrap::PingPong: {
      double u = PositiveRemainder(offset, 2 * span);
      // For keys from 0 to 1 the period is 2: time 1.25 folds back to 0.75, and time -0.25 becomes
      // 1.75 and then 0.25.
      if (u > span) u = 2 * span - u;
      return EvaluateInside(static_cast<float>(first.time + u));
    }
  }
  return last.value;
}

}  // namespace host
