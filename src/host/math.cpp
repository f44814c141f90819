/*
 * Converts between Euler angles, directions and quaternions, and measures distances.
 * ToEulerDegrees reads its angles from the matrix that EulerDegrees' multiplication order
 * produces, so the two must change together.
 */
#include "host/math.h"

#include <cmath>

namespace host {

Quat EulerDegrees(float x, float y, float z) {
  Quat qx = glm::angleAxis(glm::radians(x), kVecRight);
  Quat qy = glm::angleAxis(glm::radians(y), kVecUp);
  Quat qz = glm::angleAxis(glm::radians(z), kVecForward);
  return qy * qx * qz;
}

Vec3 ToEulerDegrees(const Quat& q) {
  // Inverse of EulerDegrees (Y * X * Z order).
  Mat4 m = glm::mat4_cast(q);
  float x, y, z;
  float sx = -m[2][1];
  // Rounding can push the sine just past 1, where asin gives NaN.
  sx = std::fmax(-1.0f, std::fmin(1.0f, sx));
  x = std::asin(sx);
  // Beyond about 89.2 degrees of pitch, yaw and roll turn about nearly the same axis, so yaw takes
  // the whole turn and roll becomes 0.
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return Vec3(glm::degrees(x), glm::degrees(y), glm::degrees(z));
}

Quat LookRotation(const Vec3& direction, const Vec3& up) {
  float len = glm::length(direction);
  if (len < 1e-6f) return QuatIdentity();
  Vec3 f = direction / len;
  Vec3 u = up;
  // An `up` parallel to the direction would make the cross product zero.
  if (std::fabs(glm::dot(f, glm::normalize(u))) > 0.9999f) u = std::fabs(f.y) > 0.9f ? kVecForward : kVecUp;
  Vec3 r = glm::normalize(glm::cross(u, f));
  Vec3 realUp = glm::cross(f, r);
  glm::mat3 basis(r, realUp, f);
  return glm::normalize(glm::quat_cast(basis));
}

float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
float SquaredDistance(const Vec3& a, const Vec3& b) {
  Vec3 d = a - b;
  return glm::dot(d, d);
}

bool IsFinite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace host
