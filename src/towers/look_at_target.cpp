/*
 * Keeps a pivot turned towards a transform, either at once or after a timed turn. Target stores
 * the final target, or a pending one with a timer and the starting rotation. OnAfterFrame does the
 * turning: it blends while a turn runs, makes the pending target the final one when time is up,
 * and then faces the final target exactly.
 */
#include "towers/look_at_target.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/log.h"
#include "host/world.h"

namespace shardkeep {

namespace {

constexpr float kTooShort = 1e-5f;

float WrapDegrees(float angle) {
  float wrapped = std::fmod(angle, 360.0f);
  if (wrapped < 0) wrapped += 360.0f;
  // -1e-6 wraps to 360 in float arithmetic; that is still the angle 0.
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

// Component-wise blend, then back to unit length.
host::Quat Nlerp(const host::Quat& from, const host::Quat& to, float t) {
  return glm::normalize(from * (1.0f - t) + to * t);
}

}  // namespace

void LookAtTarget::Target(host::Transform& toTarget, float time,
                          const std::function<void()>& onComplete) {
  if (!onComplete)
    host::Log::Error("pivot '" + Owner().Name() + "' was given a turn with no completion action");
  if (time <= 0) {
    target = host::Ref<host::Transform>(toTarget);
    if (onComplete) onComplete();
    return;
  }
  _tmpTarget = host::Ref<host::Transform>(toTarget);
  _timer = _maxTimer = time;
  // The turn starts from wherever the pivot faces now.
  _from = GetTransform().Rotation();
  _onComplete = onComplete;
}

// Clearing the pending target also stops a running turn, whose completion action is then not run.
// The pivot stays as it is.
void LookAtTarget::Reset() {
  target.Reset();
  _tmpTarget.Reset();
}

void LookAtTarget::OnAfterFrame() {
  host::Transform& self = GetTransform();
  if (!target && _tmpTarget && _timer > 0) {
    _timer -= GetWorld().GetTime().Delta();
    // The timer counts down, so this is the share of the turn already done: 1.5 of 2 seconds left
    // gives 0.25. The clamp catches the last frame, where the timer may drop below zero.
    const float t = std::clamp(std::fabs(_timer / _maxTimer - 1.0f), 0.0f, 1.0f);
    self.SetRotation(Nlerp(_from, CalculateLookAt(*_tmpTarget), t));
    if (_timer <= 0) {
      target = _tmpTarget;
      _tmpTarget.Reset();
      _timer = 0;
      // Moved out first: the action may start a new turn.
      std::function<void()> done = std::move(_onComplete);
      _onComplete = nullptr;
      if (done) done();
    }
  }
  if (host::Transform* facing = target.Get()) self.SetRotation(CalculateLookAt(*facing));
}

host::Quat LookAtTarget::CalculateLookAt(const host::Transform& toTarget) const {
  host::Vec3 dir = toTarget.Position() - GetTransform().Position();
  const float length = glm::length(dir);
  // At zero distance the division would give NaN, which would spread into the rotation.
  dir = length > kTooShort ? dir / length : host::kVecZero;
  const host::Vec3 euler = host::ToEulerDegrees(host::LookRotation(dir, host::kVecUp));
  // Angles are wrapped before they are multiplied, which matters for factors other than 0 and 1:
  // -10 degrees becomes 350, and a factor of 0.5 makes it 175, not -5.
  const host::Vec3 filtered =
      Filter(host::Vec3(WrapDegrees(euler.x), WrapDegrees(euler.y), WrapDegrees(euler.z)));
  return host::EulerDegrees(filtered.x, filtered.y, filtered.z);
}

host::Vec3 LookAtTarget::Filter(const host::Vec3& toFilter) const {
  return toFilter * filterRotation;
}

}  // namespace shardkeep
