#pragma once

namespace host {

// Shapes of a tween's progress over time.
enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// What a tween uses when nobody chose: starts quick, settles gently.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress at t, which is clamped to [0, 1]. Exactly 0 at 0 and 1 at 1, so a tween lands
// on its end value; Back and Elastic leave [0, 1] in between.
float EaseValue(Ease ease, float t);

}  // namespace host
