#pragma once

// Vectors and rotations of the engine and the game: three floats in world units, quaternions.
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace host {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Vec3 kVecZero{0, 0, 0};
inline constexpr Vec3 kVecOne{1, 1, 1};
inline constexpr Vec3 kVecUp{0, 1, 0};
inline constexpr Vec3 kVecForward{0, 0, 1};
inline constexpr Vec3 kVecRight{1, 0, 0};

inline Quat QuatIdentity() { return Quat(1, 0, 0, 0); }

// Rotation from Euler angles in degrees, applied about Z, then X, then Y (yaw last), so that
// designers' "pitch -90 about X" reads the way they expect.
Quat EulerDegrees(float x, float y, float z);
Vec3 ToEulerDegrees(const Quat& q);

// Rotation whose forward (+Z) looks along `direction` with `up` kept as upright as possible.
Quat LookRotation(const Vec3& direction, const Vec3& up = kVecUp);

float Distance(const Vec3& a, const Vec3& b);
float SquaredDistance(const Vec3& a, const Vec3& b);
// No component is NaN or infinite.
bool IsFinite(const Vec3& v);

}  // namespace host
