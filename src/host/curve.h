#pragma once

// Designer curves: keyframes with tangents, smooth between keys, and a rule for each side of
// what happens outside the keys.
//
// In data a curve is an object:
//   {"keys": [[0, 0, 0, 2], [0.5, 1], [1, 0, -2, 0]], "preWrap": "clamp", "postWrap": "loop"}
// Each key is [time, value] (flat tangents) or [time, value, inTangent, outTangent]; tangents
// are slopes in value per second. Keys must be in time order; two keys at the same time make a
// step. "preWrap" and "postWrap" are each one of "clamp" (default), "loop", "pingPong" and
// "linear"; "keys" may be missing or empty for a curve that is always 0.
#include <vector>

#include "host/json.h"

namespace host {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key
  float outTangent = 0;  // slope leaving the key
  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// What a curve does before its first key (pre) or after its last (post).
enum class CurveWrap {
  Clamp,     // holds the end value
  Loop,      // repeats the keyed span
  PingPong,  // repeats it, every other time backwards
  Linear,    // carries on along the end key's outer tangent (first key's in, last key's out)
};

class Curve {
 public:
  Curve() = default;  // always 0
  // Keys are put in time order (keys at equal times keep the order given).
  explicit Curve(std::vector<Keyframe> keys, CurveWrap preWrap = CurveWrap::Clamp,
                 CurveWrap postWrap = CurveWrap::Clamp);

  static Curve Constant(float value);
  // A straight line through the two points; with Linear wraps it goes on forever.
  static Curve Linear(float time0, float value0, float time1, float value1);

  static Curve FromJson(const FieldReader& in);

  // With no key it is 0 and with one key that key's value, whatever the wrap modes.
  float Evaluate(float time) const;

  const std::vector<Keyframe>& Keys() const { return keys_; }
  CurveWrap PreWrap() const { return preWrap_; }
  CurveWrap PostWrap() const { return postWrap_; }
  void SetPreWrap(CurveWrap wrap) { preWrap_ = wrap; }
  void SetPostWrap(CurveWrap wrap) { postWrap_ = wrap; }
  float StartTime() const { return keys_.empty() ? 0 : keys_.front().time; }
  float EndTime() const { return keys_.empty() ? 0 : keys_.back().time; }
  float Duration() const { return EndTime() - StartTime(); }

 private:
  // Inside [StartTime, EndTime].
  float EvaluateInside(float time) const;

  std::vector<Keyframe> keys_;
  CurveWrap preWrap_ = CurveWrap::Clamp;
  CurveWrap postWrap_ = CurveWrap::Clamp;
};

}  // namespace host
