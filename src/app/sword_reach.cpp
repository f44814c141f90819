#include "app/sword_reach.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "hero/character.h"
#include "hero/sword_relay.h"
#include "host/animation.h"
#include "host/physics.h"
#include "host/scene.h"

namespace app {

namespace {

constexpr std::string_view kSwordSwitch = "EnableSwordCollider";  // the hero's clip event
constexpr std::string_view kAttackTrigger = "Attack";  // what the hero's animator sets on a swing
constexpr float kSampleEvery = 1.0f / 120;  // clip seconds; finer than any frame the game runs

// A pose track's value: linear between keys, held beyond them, as the animator plays it.
host::Vec3 Sample(const std::vector<host::PoseKey>& keys, float time) {
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                [](float t, const host::PoseKey& key) { return t < key.time; });
  const host::PoseKey& a = *(after - 1);
  const host::PoseKey& b = *after;
  return glm::mix(a.value, b.value, (time - a.time) / (b.time - a.time));
}

// The state the attack trigger leads to.
const host::AnimatorState* SwingState(const host::AnimatorController& controller) {
  const int trigger = controller.FindParameter(kAttackTrigger);
  if (trigger < 0) return nullptr;
  for (const host::AnimatorTransition& transition : controller.Transitions())
    for (const host::TransitionCondition& condition : transition.conditions)
      if (condition.parameter == trigger && condition.test == host::ConditionTest::TriggerSet)
        return &controller.States()[static_cast<std::size_t>(transition.to)];
  return nullptr;
}

struct Window {
  float on = 0, off = 0;
};

// From the event that switches the sword on to the one that switches it off (or the clip's end).
std::optional<Window> HitWindow(const host::AnimatorState& state) {
  std::optional<Window> window;
  for (const host::ClipEvent& event : state.events) {
    if (event.operation != kSwordSwitch || !std::holds_alternative<bool>(event.argument)) continue;
    const bool on = std::get<bool>(event.argument);
    if (on && !window) window = Window{event.time, state.length};
    else if (!on && window && event.time >= window->on) {
      window->off = event.time;
      break;
    }
  }
  return window;
}

// One link between the sword and the hero: a part and its path below the hero ("Model/Body").
struct Link {
  const host::Transform* part;
  std::string path;
};

// A link's local pose at `time` of the swing: the tracks the swing state has for it, its own
// values where it has none.
host::Vec3 PoseOf(const Link& link, const host::AnimatorState& swing, float time,
                  host::Quat& rotation, host::Vec3& scale) {
  host::Vec3 position = link.part->LocalPosition();
  rotation = link.part->LocalRotation();
  scale = link.part->LocalScale();
  for (const host::PoseTrack& track : swing.pose) {
    if (track.path != link.path) continue;
    if (!track.position.empty()) position = Sample(track.position, time);
    if (!track.rotation.empty()) {
      const host::Vec3 euler = Sample(track.rotation, time);
      rotation = host::EulerDegrees(euler.x, euler.y, euler.z);
    }
    if (!track.scale.empty()) scale = Sample(track.scale, time);
  }
  return position;
}

float Cross(host::Vec2 o, host::Vec2 a, host::Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise convex hull (monotone chain).
std::vector<host::Vec2> Hull(std::vector<host::Vec2> points) {
  std::sort(points.begin(), points.end(), [](host::Vec2 a, host::Vec2 b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  std::vector<host::Vec2> hull(2 * points.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  for (std::size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
    hull[k++] = points[i - 1];
  }
  hull.resize(k > 1 ? k - 1 : k);
  return hull;
}

float DistanceToSegment(host::Vec2 p, host::Vec2 a, host::Vec2 b) {
  const host::Vec2 ab = b - a;
  const float length2 = glm::dot(ab, ab);
  const float t = length2 > 0 ? std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

// 0 inside; else the distance to the outline.
float DistanceToOutline(host::Vec2 p, const std::vector<host::Vec2>& outline) {
  if (outline.size() == 1) return glm::length(p - outline[0]);
  bool inside = outline.size() >= 3;
  float nearest = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const host::Vec2 a = outline[i];
    const host::Vec2 b = outline[(i + 1) % outline.size()];
    if (Cross(a, b, p) < 0) inside = false;
    nearest = std::min(nearest, DistanceToSegment(p, a, b));
  }
  return inside ? 0.0f : nearest;
}

}  // namespace

SwordReach SwordReach::Of(const shardkeep::Character& hero) {
  SwordReach reach;
  const host::SceneObject& root = hero.Owner();
  const auto* relay = root.GetInChildren<shardkeep::SwordRelay>(true);
  const auto* box = relay ? relay->Owner().Get<host::BoxCollider>() : nullptr;
  const auto* animator = root.Get<host::Animator>();
  if (!box || !animator || !animator->Controller()) return reach;
  const host::AnimatorState* swing = SwingState(*animator->Controller());
  const std::optional<Window> window = swing ? HitWindow(*swing) : std::nullopt;
  if (!window) return reach;

  // The links from the sword up to, not including, the hero's own object (the animator's).
  std::vector<Link> links;
  for (const host::Transform* part = &box->GetTransform(); part && part != &root.GetTransform();
       part = part->Parent())
    links.push_back({part, {}});
  for (std::size_t i = links.size(); i-- > 0;)
    links[i].path = (i + 1 < links.size() ? links[i + 1].path + "/" : std::string()) +
                    links[i].part->Owner().Name();

  const host::Vec3 half = box->Size() * 0.5f;
  for (float time = window->on;; time += kSampleEvery) {
    time = std::min(time, window->off);
    std::vector<host::Vec2> corners;
    for (int corner = 0; corner < 8; ++corner) {
      host::Vec3 p = box->Center() + host::Vec3((corner & 1) ? half.x : -half.x,
                                                (corner & 2) ? half.y : -half.y,
                                                (corner & 4) ? half.z : -half.z);
      for (const Link& link : links) {
        host::Quat rotation;
        host::Vec3 scale;
        const host::Vec3 position = PoseOf(link, *swing, time, rotation, scale);
        p = position + rotation * (scale * p);
      }
      corners.push_back({p.x, p.z});
      reach.farthest_ = std::max(reach.farthest_, glm::length(corners.back()));
    }
    reach.outlines_.push_back(Hull(std::move(corners)));
    if (time >= window->off) break;
  }
  return reach;
}

bool SwordReach::Reaches(const host::Transform& hero, const host::Vec3& point,
                         float radius) const {
  // Position and turn only: the outlines are in the hero's frame at full size.
  const host::Vec3 local = glm::inverse(hero.Rotation()) * (point - hero.Position());
  const host::Vec2 ground{local.x, local.z};
  for (const std::vector<host::Vec2>& outline : outlines_)
    if (DistanceToOutline(ground, outline) <= radius) return true;
  return false;
}

float BodyRadius(const host::Transform& body) {
  const host::Vec3 scale = body.LossyScale();
  const float spread = std::max(std::abs(scale.x), std::abs(scale.z));
  if (const auto* capsule = body.Owner().Get<host::CapsuleCollider>())
    return capsule->Radius() * spread;
  if (const auto* collider = body.Owner().Get<host::Collider>()) {
    const host::Vec3 size = collider->LocalBounds().Size();
    return 0.5f * std::min(size.x * std::abs(scale.x), size.z * std::abs(scale.z));
  }
  return 0;
}

}  // namespace app
