#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "host/navigation.h"

namespace host {

namespace {

// Remaining distance at which the agent counts as there; steps are clamped so it gets there.
constexpr float kArrived = 1e-3f;
// Coming this much nearer its destination counts as progress; without any for kStallSeconds it
// plans again (pressed against a wall, or stuck behind one after being shoved round its end).
constexpr float kProgress = 0.1f;
constexpr float kStallSeconds = 0.5f;
// How hard stepping aside from an oncoming agent steers, against the walk along the path.
constexpr float kSidestepGain = 2.0f;

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

// push + t * walk with the largest t in [0, 1] that keeps it within maxStep: the push (already
// no longer than maxStep) keeps agents apart, so it is the walk that gives way.
Vec3 WithinSpeed(Vec3 push, Vec3 walk, float maxStep) {
  const Vec3 whole = push + walk;
  if (glm::dot(whole, whole) <= maxStep * maxStep) return whole;
  const float pushLength = glm::length(push);
  if (pushLength >= maxStep) return pushLength > 0 ? push * (maxStep / pushLength) : push;
  // |push + t walk| = maxStep: a t^2 + b t + c = 0 with c < 0, so one root is positive.
  const float a = glm::dot(walk, walk);
  const float b = 2 * glm::dot(push, walk);
  const float c = pushLength * pushLength - maxStep * maxStep;
  const float t = (-b + std::sqrt(std::max(0.0f, b * b - 4 * a * c))) / (2 * a);
  return push + walk * std::clamp(t, 0.0f, 1.0f);
}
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
  Navigation& navigation = Navigation::Of(GetWorld());
  // A path that starts somewhere else (a unit handed the road it took from its spawn after it
  // wandered off) is joined from where the agent stands: walking back to its first corner in a
  // straight line would run into whatever lies between. So is one planned before obstacles
  // were placed or removed: it may run through a tower.
  const bool stale = path.meshGeneration != 0 && path.meshGeneration != navigation.MeshGeneration();
  if ((stale || FlatDistance(position, path.corners.front()) > std::max(radius, 0.5f)) &&
      navigation.CalculatePath(position, path.corners.back(), areaMask, path_) &&
      path_.IsValid()) {
    destination_ = path_.corners.back();
    BeginPath(position);
    return true;
  }
  path_.status = path.status;
  path_.corners.assign(path.corners.begin(), path.corners.end());
  path_.endsInsideObstacle = path.endsInsideObstacle;
  path_.meshGeneration = path.meshGeneration;
  path_.target = path.target;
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
  // Progress is measured on the new path, but the time without any goes on: an agent that gets
  // a fresh path every few frames and never comes nearer is stalled all the same.
  closest_ = RemainingFrom(position);
}

void NavAgent::Replan(Navigation& navigation, Vec3 position) {
  NavPath& fresh = navigation.replan_;
  stalledFor_ = 0;
  if (!navigation.CalculatePath(position, destination_, areaMask, fresh) || !fresh.IsValid()) {
    closest_ = RemainingFrom(position);
    return;
  }
  std::swap(path_, fresh);
  BeginPath(position);
}

void NavAgent::WatchProgress(Navigation& navigation, Vec3 position, float remaining, float left,
                             float dt) {
  if (remaining < closest_ - kProgress || left < 2 * kProgress) {
    closest_ = std::min(closest_, remaining);
    stalledFor_ = 0;
    return;
  }
  stalledFor_ += dt;
  if (stalledFor_ >= kStallSeconds) Replan(navigation, position);
}

void NavAgent::ResetPath() {
  path_.Clear();
  nextCorner_ = 0;
  arrived_ = false;
  velocity_ = steering_ = kVecZero;
  stalledFor_ = 0;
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

void NavAgent::Step(Navigation& navigation, float dt, Vec3 push, Vec3 sidestep) {
  Transform& transform = GetTransform();
  const Vec3 position = transform.Position();
  Vec3 from = position;
  // Someone else (a pool, a spawner, a knock-back) may have moved the object since last frame;
  // or it stands in an obstacle it walked into and now walks elsewhere.
  const bool leavesObstacle = offMesh_ && IsWalking() && !OnFinalLegIntoObstacle();
  if (polygon_ == 0 || generation_ != navigation.MeshGeneration() ||
      SquaredDistance(position, lastPosition_) > 1e-8f || leavesObstacle) {
    if (leavesObstacle) offMesh_ = false;
    if (!Relocate(navigation, position, from)) {
      velocity_ = steering_ = kVecZero;
      return;
    }
  }
  if (!HasPath() || isStopped || arrived_) {
    velocity_ = steering_ = kVecZero;
    stalledFor_ = 0;
    return;
  }
  // Obstacles placed or removed: the path may run through one, or a shorter way may be open.
  if (path_.meshGeneration != 0 && path_.meshGeneration != navigation.MeshGeneration()) {
    Replan(navigation, from);
    path_.meshGeneration = navigation.MeshGeneration();  // once, even if nothing was found
  }

  // A little inside the stopping distance: the surface sits up to a cell above the ground it was
  // baked from, and callers measure range in 3D, so stopping right at the edge would leave a unit
  // standing just out of its own reach.
  const float stopAt = std::max(0.0f, stoppingDistance - kStopInside);
  SkipReachedCorners(from, std::max(0.05f, glm::length(steering_) * dt));
  const float left = LeftToWalk(from, RemainingFrom(from), stopAt);
  if (left <= kArrived) {
    arrived_ = true;
    velocity_ = steering_ = kVecZero;
    return;
  }

  const Vec3 toCorner = Flat(path_.corners[nextCorner_] - from);
  const float cornerDistance = glm::length(toCorner);
  const Vec3 direction = cornerDistance > 1e-6f ? toCorner / cornerDistance : kVecZero;
  // Brakes so that, at full deceleration, it comes to rest right at the stopping distance.
  const float accel = std::max(0.0f, acceleration);
  const float topSpeed = std::max(0.0f, speed);
  const float desiredSpeed = std::min(topSpeed, std::sqrt(2 * accel * left));
  // Only its own walk carries over: a push is this frame's, or shoves would pile up into speed.
  Vec3 planar = Flat(steering_);
  Vec3 desired = direction * desiredSpeed + Flat(sidestep) * (topSpeed * kSidestepGain);
  const float desiredLength = glm::length(desired);
  if (desiredLength > topSpeed) desired *= topSpeed / desiredLength;
  Vec3 change = desired - planar;
  const float maxChange = accel * dt;
  const float changeLength = glm::length(change);
  if (changeLength > maxChange) change *= maxChange / changeLength;
  planar += change;
  const float planarSpeed = glm::length(planar);
  if (planarSpeed > topSpeed) planar *= topSpeed / planarSpeed;  // speed lowered on the way

  Vec3 walk = planar * dt;
  const float walkLength = glm::length(walk);
  if (walkLength > left) walk *= left / walkLength;
  const float maxStep = topSpeed * dt;
  const Vec3 step = WithinSpeed(Flat(push), walk, maxStep);
  Vec3 moved;
  if (OnFinalLegIntoObstacle()) {
    // The mesh ends at the obstacle's edge; what it goes for stands inside.
    moved = from + step;
    Vec3 onMesh{0, 0, 0};
    offMesh_ = navigation.FindPolygon(moved, areaMask, onMesh) == 0 ||
               SquaredDistance(Flat(onMesh), Flat(moved)) > 1e-6f;
    if (!offMesh_) moved = navigation.MoveAlongSurface(polygon_, from, moved, areaMask);
  } else {
    const std::uint64_t startPolygon = polygon_;
    moved = navigation.MoveAlongSurface(polygon_, from, from + step, areaMask);
    // Sliding round a convex corner of the mesh can land a little farther than the step.
    const float slid = glm::length(Flat(moved - from));
    if (slid > maxStep * 1.0001f) {
      polygon_ = startPolygon;
      const Vec3 shorter = from + Flat(moved - from) * (maxStep / slid);
      moved = navigation.MoveAlongSurface(polygon_, from, shorter, areaMask);
      if (glm::length(Flat(moved - from)) > maxStep * 1.0001f) {
        polygon_ = startPolygon;
        moved = from;
      }
    }
  }
  transform.SetPosition(moved);
  lastPosition_ = transform.Position();
  velocity_ = Flat(moved - from) / dt;
  steering_ = planar;
  TurnTowards(planar, dt);

  const float remaining = RemainingFrom(moved);
  const float stillLeft = LeftToWalk(moved, remaining, stopAt);
  if (stillLeft <= kArrived) {
    arrived_ = true;
    velocity_ = steering_ = kVecZero;
    return;
  }
  WatchProgress(navigation, moved, remaining, stillLeft, dt);
}

float NavAgent::LeftToWalk(Vec3 position, float remaining, float stopAt) const {
  // On the last leg the stopping distance is measured to the target itself, as those who
  // asked for it measure their reach: one standing just off the mesh (against a wall) may be
  // in reach before the mesh ends, and the mesh's end is as far as it goes.
  if (path_.target && nextCorner_ + 1 == path_.corners.size() && !path_.endsInsideObstacle)
    return std::min(remaining, Distance(position, *path_.target) - stopAt);
  return remaining - stopAt;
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
