#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "host/navigation.h"

namespace host {

namespace {

// Remaining distance at which the agent counts as there; steps are clamped so it gets there.
constexpr float kArrived = 1e-3f;

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }
float FlatDistance(Vec3 a, Vec3 b) { return glm::length(Flat(b - a)); }

}  // namespace

NavAgent::~NavAgent() {
  if (navigation_) navigation_->Unregister(*this);
}

void NavAgent::OnEnabled() {
  Navigation::Of(GetWorld()).Register(*this);
  polygon_ = 0;  // look again: the object may have moved while the agent slept
  lastPosition_ = GetTransform().Position();
}

void NavAgent::OnDisabled() {
  if (navigation_) navigation_->Unregister(*this);
  ResetPath();
}

bool NavAgent::SetDestination(Vec3 target) {
  destination_ = target;
  if (!IsActiveAndEnabled()) return false;
  const Vec3 position = GetTransform().Position();
  const bool found = Navigation::Of(GetWorld()).CalculatePath(position, target, areaMask, path_);
  BeginPath(position);
  return found;
}

bool NavAgent::SetPath(const NavPath& path) {
  if (!path.IsValid() || !IsActiveAndEnabled()) return false;
  const Vec3 position = GetTransform().Position();
  // A path that starts somewhere else (a unit handed the road it took from its spawn after it
  // wandered off) is joined from where the agent stands: walking back to its first corner in a
  // straight line would run into whatever lies between.
  if (FlatDistance(position, path.corners.front()) > std::max(radius, 0.5f) &&
      Navigation::Of(GetWorld()).CalculatePath(position, path.corners.back(), areaMask, path_) &&
      path_.IsValid()) {
    destination_ = path_.corners.back();
    BeginPath(position);
    return true;
  }
  path_.status = path.status;
  path_.corners.assign(path.corners.begin(), path.corners.end());
  destination_ = path_.corners.back();
  BeginPath(position);
  return true;
}

void NavAgent::BeginPath(Vec3 position) {
  arrived_ = false;
  nextCorner_ = 0;
  // A path that starts where the agent stands is already under way; velocity carries over so
  // frequent replanning does not stutter.
  if (path_.corners.size() > 1 &&
      FlatDistance(position, path_.corners[0]) <= std::max(radius, 0.5f))
    nextCorner_ = 1;
}

void NavAgent::ResetPath() {
  path_.Clear();
  nextCorner_ = 0;
  arrived_ = false;
  velocity_ = kVecZero;
}

bool NavAgent::CalculatePath(Vec3 target, NavPath& out) const {
  if (!IsActiveAndEnabled()) {
    out.Clear();
    return false;
  }
  return Navigation::Of(GetWorld()).CalculatePath(GetTransform().Position(), target, areaMask, out);
}

float NavAgent::RemainingDistance() const {
  return HasPath() ? RemainingFrom(GetTransform().Position()) : 0.0f;
}

float NavAgent::RemainingFrom(Vec3 position) const {
  const auto& corners = path_.corners;
  if (nextCorner_ >= corners.size()) return 0;
  float total = FlatDistance(position, corners[nextCorner_]);
  for (std::size_t i = nextCorner_ + 1; i < corners.size(); ++i)
    total += Distance(corners[i - 1], corners[i]);
  return total;
}

bool NavAgent::Relocate(Navigation& navigation, Vec3 position, Vec3& onMesh) {
  generation_ = navigation.MeshGeneration();
  lastPosition_ = position;
  onMesh = position;
  polygon_ = navigation.FindPolygon(position, areaMask, onMesh);
  return polygon_ != 0;
}

void NavAgent::SkipReachedCorners(Vec3 position, float reach) {
  const auto& corners = path_.corners;
  while (nextCorner_ + 1 < corners.size()) {
    const Vec3 corner = corners[nextCorner_];
    bool done = FlatDistance(position, corner) <= reach;
    // Overshooting a corner (too fast to turn) must not send the agent back to it.
    if (!done && nextCorner_ > 0)
      done = glm::dot(Flat(corner - position), Flat(corner - corners[nextCorner_ - 1])) <= 0;
    if (!done) break;
    ++nextCorner_;
  }
}

namespace {
constexpr float kStopInside = 0.04f;
}  // namespace

void NavAgent::Step(Navigation& navigation, float dt, Vec3 push) {
  Transform& transform = GetTransform();
  const Vec3 position = transform.Position();
  Vec3 from = position;
  // Someone else (a pool, a spawner, a knock-back) may have moved the object since last frame.
  if (polygon_ == 0 || generation_ != navigation.MeshGeneration() ||
      SquaredDistance(position, lastPosition_) > 1e-8f) {
    if (!Relocate(navigation, position, from)) {
      velocity_ = kVecZero;
      return;
    }
  }
  if (!HasPath() || isStopped || arrived_) {
    velocity_ = kVecZero;
    return;
  }

  // A little inside the stopping distance: the surface sits up to a cell above the ground it was
  // baked from, and callers measure range in 3D, so stopping right at the edge would leave a unit
  // standing just out of its own reach.
  const float stopAt = std::max(0.0f, stoppingDistance - kStopInside);
  SkipReachedCorners(from, std::max(0.05f, glm::length(velocity_) * dt));
  const float left = RemainingFrom(from) - stopAt;
  if (left <= kArrived) {
    arrived_ = true;
    velocity_ = kVecZero;
    return;
  }

  const Vec3 toCorner = Flat(path_.corners[nextCorner_] - from);
  const float cornerDistance = glm::length(toCorner);
  const Vec3 direction = cornerDistance > 1e-6f ? toCorner / cornerDistance : kVecZero;
  // Brakes so that, at full deceleration, it comes to rest right at the stopping distance.
  const float accel = std::max(0.0f, acceleration);
  const float desiredSpeed = std::min(std::max(0.0f, speed), std::sqrt(2 * accel * left));
  Vec3 planar = Flat(velocity_);
  Vec3 change = direction * desiredSpeed - planar;
  const float maxChange = accel * dt;
  const float changeLength = glm::length(change);
  if (changeLength > maxChange) change *= maxChange / changeLength;
  planar += change;

  Vec3 step = planar * dt;
  const float stepLength = glm::length(step);
  if (stepLength > left) step *= left / stepLength;
  step += Flat(push);
  const Vec3 moved = navigation.MoveAlongSurface(polygon_, from, from + step, areaMask);
  transform.SetPosition(moved);
  lastPosition_ = transform.Position();
  velocity_ = (moved - from) / dt;
  TurnTowards(planar, dt);

  if (RemainingFrom(moved) - stopAt <= kArrived) {
    arrived_ = true;
    velocity_ = kVecZero;
  }
}

void NavAgent::TurnTowards(Vec3 direction, float dt) {
  direction = Flat(direction);
  if (angularSpeed <= 0 || glm::length(direction) < 1e-3f) return;
  Transform& transform = GetTransform();
  const float wanted = std::atan2(direction.x, direction.z);
  const Vec3 forward = Flat(transform.Forward());
  const float current = glm::length(forward) > 1e-4f ? std::atan2(forward.x, forward.z) : wanted;
  float turn = std::remainder(wanted - current, 2 * glm::pi<float>());
  const float maxTurn = glm::radians(angularSpeed) * dt;
  turn = std::clamp(turn, -maxTurn, maxTurn);
  transform.SetRotation(glm::angleAxis(current + turn, kVecUp));
}

}  // namespace host
