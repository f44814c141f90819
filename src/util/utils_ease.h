/*
 * Polynomial easing curves of degree two to five, without state and usable in constant
 * expressions. Each Out form is its In form turned round, 1 - In(1 - t), and each InOut form joins
 * a half-size In to a half-size Out at the value 0.5.
 */
#pragma once

namespace shardkeep {

// Easing polynomials of t, normally in 0..1 (0 at t = 0, 1 at t = 1). The InOut forms switch
// halves at t = 0.5. Values outside 0..1 are not clamped.
struct UtilsEase {
  static constexpr float InQuad(float t) { return t * t; }
  static constexpr float OutQuad(float t) { return t * (2 - t); }
  static constexpr float InOutQuad(float t) {
    // The second half equals 1 - 2 * (1 - t)^2: t = 0.75 gives 2.5 * 0.75 - 1 = 0.875.
    return t < 0.5f ? 2 * t * t : (4 - 2 * t) * t - 1;
  }

  static constexpr float InCubic(float t) { return t * t * t; }
  static constexpr float OutCubic(float t) { return Cube(t - 1) + 1; }
  static constexpr float InOutCubic(float t) {
    // The second half equals 1 + 4 * (t - 1)^3: t = 0.75 gives 1 - 0.0625 = 0.9375.
    return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
  }

  static constexpr float InQuart(float t) { return t * t * t * t; }
  static constexpr float OutQuart(float t) { return 1 - Square(Square(t - 1)); }
  static constexpr float InOutQuart(float t) {
    return t < 0.5f ? 8 * t * t * t * t : 1 - 8 * Square(Square(t - 1));
  }

  static constexpr float InQuint(float t) { return t * t * t * t * t; }
  // An odd power keeps the minus sign of t - 1, so this adds where OutQuart has to subtract.
  static constexpr float OutQuint(float t) { return 1 + Fifth(t - 1); }
  static constexpr float InOutQuint(float t) {
    return t < 0.5f ? 16 * t * t * t * t * t : 1 + 16 * Fifth(t - 1);
  }

 private:
  static constexpr float Square(float x) { return x * x; }
  static constexpr float Cube(float x) { return x * x * x; }
  static constexpr float Fifth(float x) { return x * x * x * x * x; }
};

}  // namespace shardkeep
